/*
 * Implements the file system interface on Linux calls and hands out the instance in use. Callers
 * go through fs(), which returns a replacement while a ScopedFs is alive and the single LinuxFs
 * otherwise. Failures come back as values carrying the errno text, so errno has to be read before
 * another call can change it. Copying, comparing, flushing and trashing are passed on to the
 * linux_fs functions, while moves, attributes and folder creation are done here.
 */
#include "platform/linux/fs_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/fs.h"
#include "platform/paths.h"

namespace vantry::platform {

// Keeps the number beside the text: EEXIST gives "File exists (os error 17)" in an English locale.
std::string os_error_text(int code) {
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

// Built on first call and kept until exit, so the returned reference stays valid. Entries carry no
// trailing slash.
const std::vector<std::string>& system_trees() {
    static const std::vector<std::string> trees = {"/bin",  "/boot", "/dev",  "/etc", "/lib",  "/lib32",
                                                   "/lib64", "/libx32", "/opt", "/proc", "/run", "/sbin",
                                                   "/srv",  "/sys",  "/usr",  "/var"};
    return trees;
}

namespace {

Err last_error() { return Err{os_error_text(errno)}; }

// Closes its descriptor on scope exit, which covers the many early returns of rename_no_replace.
// Do not copy one: both copies would close the same number.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// The folder and the last name of an absolute path.
std::optional<std::pair<std::string, std::string>> split_entry(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // "/a/b/" was trimmed to "/a/b" and yields "/a" and "b"; "/b" yields "/" and "b". A bare "/"
    // has no last name and is rejected, as are relative and empty paths.
    auto slash = path.find_last_of('/');
    if (path.empty() || path[0] != '/' || slash == std::string::npos || slash + 1 == path.size()) return std::nullopt;
    std::string name = path.substr(slash + 1);
    if (name == "." || name == "..") return std::nullopt;
    return std::make_pair(slash == 0 ? std::string("/") : path.substr(0, slash), name);
}

// Tells a link or non-folder on the way to the parent (link_met) from other failures, so the
// caller can treat them differently.
RenameResult folder_failure(int e) {
    if (e == ELOOP || e == ENOTDIR) return {Renamed::link_met, os_error_text(e)};
    return {Renamed::not_moved, os_error_text(e)};
}

// is_link can only be true when `st` came from lstat; stat has already followed the link.
// Ownership is judged by the effective user.
Attr attr_of(const struct stat& st) {
    Attr a;
    a.is_dir = S_ISDIR(st.st_mode);
    a.is_file = S_ISREG(st.st_mode);
    a.is_link = S_ISLNK(st.st_mode);
    a.owned = st.st_uid == geteuid();
    a.size = static_cast<uint64_t>(st.st_size);
    a.mtime_sec = st.st_mtim.tv_sec;
    a.mtime_nsec = st.st_mtim.tv_nsec;
    a.device = static_cast<uint64_t>(st.st_dev);
    a.inode = static_cast<uint64_t>(st.st_ino);
    return a;
}

class LinuxFs final : public Fs {
public:
    // Moves an entry without ever replacing the target. The result tells the caller what comes
    // next: exists means the name is taken, needs_copy means a rename cannot do it but a copy may,
    // and not_moved carries the error.
    RenameResult rename_no_replace(const std::string& from, const std::string& to) override {
        auto source = split_entry(from), target = split_entry(to);
        if (!source || !target) return {Renamed::not_moved, os_error_text(EINVAL)};
        // Both folders as they are now, never through a link: one swapped in after the caller's
        // check makes the open fail instead of redirecting the move.
        Fd src{linux_fs::open_no_links(source->first, O_PATH | O_DIRECTORY)};
        if (src.fd < 0) return folder_failure(errno);
        Fd dst{linux_fs::open_no_links(target->first, O_PATH | O_DIRECTORY)};
        if (dst.fd < 0) return folder_failure(errno);
        const char* sname = source->second.c_str();
        const char* tname = target->second.c_str();
        // The kernel checks for the target and renames in one step, so no other process can create
        // the name in between. Names are resolved relative to the two open folders, not by full
        // path again.
        if (renameat2(src.fd, sname, dst.fd, tname, RENAME_NOREPLACE) == 0) return {Renamed::moved, {}};
        int e = errno;
        if (e == EEXIST) return {Renamed::exists, {}};
        if (e == EXDEV) return {Renamed::needs_copy, os_error_text(e)};
        struct stat st;
        // A file system without the flag: a hard link cannot replace either. Folders go on
        // to the caller's verified copy.
        if (e == EINVAL && fstatat(src.fd, sname, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            // Folders cannot be hard linked, so the link and unlink route below is closed to them.
            if (S_ISDIR(st.st_mode)) return {Renamed::needs_copy, os_error_text(e)};
            // Gives the file its second name first and drops the old one after, so it has a name
            // at every moment. Flag 0 links a symbolic link itself, not what it points to.
            if (linkat(src.fd, sname, dst.fd, tname, 0) != 0) {
                int le = errno;
                if (le == EEXIST) return {Renamed::exists, {}};
                return {Renamed::needs_copy, os_error_text(le)};  // no hard links here either
            }
            if (unlinkat(src.fd, sname, 0) == 0) return {Renamed::moved, {}};
            // Kept before the next unlinkat, which may change errno; the caller should see why the
            // old name stayed.
            int ue = errno;
            unlinkat(dst.fd, tname, 0);  // the second name of the same file, never a copy
            return {Renamed::not_moved, os_error_text(ue)};
        }
        return {Renamed::not_moved, os_error_text(e)};
    }

    // Describes the entry itself, so a dangling link succeeds here while attributes(), which
    // follows links, fails on it.
    Result<Attr> own_attributes(const std::string& path) override {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) return last_error();
        return attr_of(st);
    }

    Result<Attr> attributes(const std::string& path) override {
        struct stat st;
        if (stat(path.c_str(), &st) != 0) return last_error();
        return attr_of(st);
    }

    Result<std::string> canonical(const std::string& path) override {
        // With a null buffer realpath allocates the result, which has to be freed here. It fails
        // if a part of the path does not exist.
        char* p = realpath(path.c_str(), nullptr);
        if (!p) return last_error();
        std::string out(p);
        std::free(p);
        return out;
    }

    Result<std::vector<std::string>> list_dir(const std::string& path) override {
        DIR* d = opendir(path.c_str());
        if (!d) return last_error();
        std::vector<std::string> names;
        // Names come in the order the folder yields them, unsorted and without their path.
        while (dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            names.emplace_back(e->d_name);
        }
        closedir(d);
        return names;
    }

    // True means this call made the folder; false means the name was already taken, by a folder or
    // by anything else.
    Result<bool> make_dir_new(const std::string& path) override {
        if (mkdir(path.c_str(), 0777) == 0) return true;
        if (errno == EEXIST) return false;
        return last_error();
    }

    Status make_dirs(const std::string& path) override {
        if (path.empty()) return Err{os_error_text(ENOENT)};
        size_t pos = 0;
        for (;;) {
            // Makes each prefix in turn: "/a/b" tries "/a", then "/a/b", where find returns npos
            // and substr takes the whole path. A doubled or trailing slash only retries a folder
            // that exists.
            size_t next = path.find('/', pos + 1);
            std::string prefix = path.substr(0, next);
            if (!prefix.empty() && prefix != "/" && mkdir(prefix.c_str(), 0777) != 0) {
                int e = errno;
                struct stat st;
                // An existing folder, or a link to one, is fine; a file in the way is an error.
                // The text uses `e`, since stat may have changed errno.
                if (!(e == EEXIST && stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return Err{os_error_text(e)};
            }
            if (next == std::string::npos) return ok_status();
            pos = next;
        }
    }

    Status copy_file(const std::string& from, const std::string& to) override {
        return linux_fs::copy_regular_file(from, to);
    }

    // Leaves the access time alone through UTIME_OMIT, and on a link changes the link's own time.
    Status set_mtime(const std::string& path, int64_t sec, int64_t nsec) override {
        timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = sec;
        times[1].tv_nsec = nsec;
        if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) return last_error();
        return ok_status();
    }

    Status remove_file(const std::string& path) override {
        if (unlink(path.c_str()) != 0) return last_error();
        return ok_status();
    }

    // rmdir refuses a folder that still has entries, so nothing inside can be lost.
    Status remove_empty_dir(const std::string& path) override {
        if (rmdir(path.c_str()) != 0) return last_error();
        return ok_status();
    }

    Status flush(const std::string& path) override { return linux_fs::sync_tree(path); }

    Result<bool> same_bytes(const std::string& a, const std::string& b) override { return linux_fs::same_bytes(a, b); }

    Status trash(const std::string& path) override { return linux_fs::trash_with_gio(path); }

    Status can_trash(const std::string& path) override { return linux_fs::can_trash_with_gio(path); }

    Status remove_own_tree(const std::string& path) override { return linux_fs::remove_own_tree(path); }

    // GLib owns the returned string; the conversion to std::string copies it.
    std::string temp_dir() override { return g_get_tmp_dir(); }

    std::string desktop_dir() override { return platform::desktop_dir(); }
};

// Null means no replacement is installed, and fs() then falls back to system_fs().
std::atomic<Fs*> current{nullptr};

}  // namespace

Fs& system_fs() {
    static LinuxFs instance;
    return instance;
}

Fs& fs() {
    Fs* f = current.load();
    return f ? *f : system_fs();
}

// Only the address is kept, so the replacement must outlive this object, and it applies to all
// threads. Scopes must end in reverse order: with A then B installed, B's end restores A and A's
// end restores null.
ScopedFs::ScopedFs(Fs& replacement) : previous_(current.exchange(&replacement)) {}
ScopedFs::~ScopedFs() { current.store(previous_); }

}  // namespace vantry::platform
