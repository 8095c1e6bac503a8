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

#include "platform/fs.h"
#include "platform/paths.h"

namespace vantry::platform {

std::string os_error_text(int code) {
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

const std::vector<std::string>& system_trees() {
    static const std::vector<std::string> trees = {"/bin",  "/boot", "/dev",  "/etc", "/lib",  "/lib32",
                                                   "/lib64", "/libx32", "/opt", "/proc", "/run", "/sbin",
                                                   "/srv",  "/sys",  "/usr",  "/var"};
    return trees;
}

namespace {

Err last_error() { return Err{os_error_text(errno)}; }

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
    RenameResult rename_no_replace(const std::string& from, const std::string& to) override {
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return {Renamed::moved, {}};
        int e = errno;
        if (e == EEXIST) return {Renamed::exists, {}};
        struct stat st;
        // A file system without the flag: a hard link cannot replace either. Folders go on
        // to the caller's verified copy.
        if (e == EINVAL && lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            if (link(from.c_str(), to.c_str()) != 0) {
                int le = errno;
                if (le == EEXIST) return {Renamed::exists, {}};
                return {Renamed::not_moved, os_error_text(le)};
            }
            if (unlink(from.c_str()) == 0) return {Renamed::moved, {}};
            int ue = errno;
            unlink(to.c_str());  // the second name of the same file, never a copy
            return {Renamed::not_moved, os_error_text(ue)};
        }
        return {Renamed::not_moved, os_error_text(e)};
    }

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
        while (dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            names.emplace_back(e->d_name);
        }
        closedir(d);
        return names;
    }

    Result<bool> make_dir_new(const std::string& path) override {
        if (mkdir(path.c_str(), 0777) == 0) return true;
        if (errno == EEXIST) return false;
        return last_error();
    }

    Status make_dirs(const std::string& path) override {
        if (path.empty()) return Err{os_error_text(ENOENT)};
        size_t pos = 0;
        for (;;) {
            size_t next = path.find('/', pos + 1);
            std::string prefix = path.substr(0, next);
            if (!prefix.empty() && prefix != "/" && mkdir(prefix.c_str(), 0777) != 0) {
                int e = errno;
                struct stat st;
                if (!(e == EEXIST && stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return Err{os_error_text(e)};
            }
            if (next == std::string::npos) return ok_status();
            pos = next;
        }
    }

    Status copy_file(const std::string& from, const std::string& to) override {
        return linux_fs::copy_regular_file(from, to);
    }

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

    Status remove_empty_dir(const std::string& path) override {
        if (rmdir(path.c_str()) != 0) return last_error();
        return ok_status();
    }

    Status flush(const std::string& path) override { return linux_fs::sync_tree(path); }

    Result<bool> same_bytes(const std::string& a, const std::string& b) override { return linux_fs::same_bytes(a, b); }

    Status trash(const std::string& path) override { return linux_fs::trash_with_gio(path); }

    Status can_trash(const std::string& path) override { return linux_fs::can_trash_with_gio(path); }

    Status remove_own_tree(const std::string& path) override { return linux_fs::remove_own_tree(path); }

    std::string temp_dir() override { return g_get_tmp_dir(); }

    std::string desktop_dir() override { return platform::desktop_dir(); }
};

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

ScopedFs::ScopedFs(Fs& replacement) : previous_(current.exchange(&replacement)) {}
ScopedFs::~ScopedFs() { current.store(previous_); }

}  // namespace vantry::platform
