/*
 * Reads, lists, creates, copies and replaces files and folders, with error text that names the
 * path and the system error. Replacing follows one pattern: write a temporary file in the target's
 * own folder, then rename it over the target, so readers see the old content or the new and never
 * a mixture. Where the caller asks for no links, folders are opened without following any, and
 * later steps work relative to the opened folder. Errno is saved before any cleanup call that
 * might change it.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>

#include "platform/linux/fs_linux.h"

namespace vantry::platform {

namespace {

// Empty names vanish, so /a//b/ gives a and b. The names . and .. are kept for the caller to deal
// with.
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        if (j > i) out.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

}  // namespace

namespace linux_fs {

// Opens `path` without following a link in any of its names, so a link swapped in after the
// scope check cannot redirect the call: openat2 where the kernel has it, else one name at a
// time with O_NOFOLLOW.
int open_no_links(const std::string& path, int flags, unsigned mode) {
    open_how how{};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    // openat2 rejects a nonzero mode when no file is to be created.
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_NO_SYMLINKS;
    long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    // Only a kernel without the call leads to the slower way. Any other error, such as ELOOP for a
    // link in the path, is the final answer.
    if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
    // The walk below starts at the root, so it can serve absolute paths only.
    if (path.empty() || path[0] != '/') return errno = EINVAL, -1;
    auto names = split(path);
    if (names.empty()) return ::open("/", flags | O_CLOEXEC | O_NOFOLLOW, mode);
    int dir = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (size_t i = 0; dir >= 0 && i + 1 < names.size(); ++i) {
        // O_PATH needs no read permission on the folder. A link met here is not a directory, so
        // O_DIRECTORY makes the open fail.
        int next = ::openat(dir, names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Closing the previous folder may change errno, and the caller needs the one from openat.
        int e = errno;
        ::close(dir);
        dir = next;
        errno = e;
    }
    if (dir < 0) return -1;
    int fd2 = ::openat(dir, names.back().c_str(), flags | O_CLOEXEC | O_NOFOLLOW, mode);
    int e = errno;
    ::close(dir);
    errno = e;
    return fd2;
}

}  // namespace linux_fs

using linux_fs::open_no_links;

namespace {

// Error 2, for example, reads "No such file or directory (os error 2)".
std::string os_error(int err) { return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")"; }

Err failure(std::string_view what, const std::string& path, int err) {
    return Err{std::string(what) + " " + path + ": " + os_error(err)};
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

int open_maybe_no_links(const std::string& path, int flags, mode_t mode, bool no_links) {
    return no_links ? open_no_links(path, flags, mode) : ::open(path.c_str(), flags | O_CLOEXEC, mode);
}

// The parent of /a/b is /a, and that of /a is /. A name without a slash also gives /, so callers
// need absolute paths.
std::string parent_of(const std::string& p) {
    auto k = p.rfind('/');
    return k == 0 || k == std::string::npos ? "/" : p.substr(0, k);
}

// The root is treated apart so that the result does not begin with two slashes.
std::string join(const std::string& dir, const std::string& name) { return dir == "/" ? "/" + name : dir + "/" + name; }

std::optional<int64_t> ms(const statx_timestamp& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// On false, errno still holds the cause for the caller's message.
bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The suffix only makes clashes unlikely; the exclusive create or the mkdir in the callers settles
// them. The final null of the array is left out, which leaves 62 characters.
std::string random_suffix(size_t n) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device rd;
    std::string s;
    for (size_t i = 0; i < n; ++i) s += kChars[rd() % (sizeof kChars - 1)];
    return s;
}

}  // namespace

// Works through the names one at a time, with `cur` always the resolved part so far. A link's
// target is pushed back onto the pending names, so links inside targets are resolved as well.
// Names that do not exist are kept as they are, so the path of a file yet to be created can be
// resolved too.
std::optional<std::string> resolve_links(const std::string& absolute_path) {
    std::vector<std::string> todo = split(absolute_path);
    // Reversed so that the next name is at the back, where taking and adding are cheap.
    std::reverse(todo.begin(), todo.end());
    std::string cur = "/";
    int links = 0;
    bool missing = false;  // below a missing entry nothing can be a link
    while (!todo.empty()) {
        std::string c = std::move(todo.back());
        todo.pop_back();
        if (c == ".") continue;
        if (c == "..") {
            // The links before this name are already resolved, so .. means the parent of a link's
            // target, as it does for the kernel.
            cur = parent_of(cur);
            struct stat st {};
            // Stepping up can lead back to something that exists. In /a/none/../b the lookup of
            // none fails, but b must be checked again because /a is there.
            missing = ::lstat(cur.c_str(), &st) != 0;
            continue;
        }
        std::string next = join(cur, c);
        struct stat st {};
        // Any failure of lstat counts as missing, a folder without search permission included.
        if (!missing && ::lstat(next.c_str(), &st) != 0) missing = true;
        if (missing || !S_ISLNK(st.st_mode)) {
            cur = std::move(next);
            continue;
        }
        // A cycle of links would otherwise never end; more than 40 in one path gives no result.
        if (++links > 40) return std::nullopt;
        std::string target(PATH_MAX, '\0');
        ssize_t n = ::readlink(next.c_str(), target.data(), target.size());
        if (n < 0) return std::nullopt;
        target.resize(static_cast<size_t>(n));
        // An absolute target starts over at the root. A relative one continues from `cur`, which
        // is still the folder that holds the link.
        if (!target.empty() && target[0] == '/') cur = "/";
        auto parts = split(target);
        // Pushed last name first, so the target's first name comes out next. For /l/x with l
        // pointing to m/n, the pending names are then taken as m, n, x.
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) todo.push_back(*it);
    }
    return cur;
}

// Follows links, so a dangling link does not exist here, nor does a path that cannot be reached
// for lack of permission.
bool path_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Without following, a link is described itself; only then can is_symlink be true.
Result<FileInfo> file_info(const std::string& path, bool follow_links) {
    struct statx sx {};
    int flags = AT_STATX_SYNC_AS_STAT | (follow_links ? 0 : AT_SYMLINK_NOFOLLOW);
    if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return failure("failed to get information about", path, errno);
    FileInfo fi;
    fi.is_file = S_ISREG(sx.stx_mode);
    fi.is_dir = S_ISDIR(sx.stx_mode);
    fi.is_symlink = S_ISLNK(sx.stx_mode);
    fi.size = sx.stx_size;
    // Holds the file type bits as well as the permissions.
    fi.mode = sx.stx_mode;
    // True only if no write bit is set for anybody: 0444 counts, 0464 does not. It does not say
    // whether this user may write.
    fi.readonly = (sx.stx_mode & 0222) == 0;
    // A time is filled in only when the file system reported it; the birth time in particular is
    // often absent.
    if (sx.stx_mask & STATX_MTIME) fi.mtime_ms = ms(sx.stx_mtime);
    if (sx.stx_mask & STATX_ATIME) fi.atime_ms = ms(sx.stx_atime);
    if (sx.stx_mask & STATX_BTIME) fi.birthtime_ms = ms(sx.stx_btime);
    return fi;
}

// Entries come in the order the system returns them, unsorted. A link to a folder is marked as a
// link and not as a folder.
Result<std::vector<DirEntry>> list_dir(const std::string& path) {
    DIR* d = ::opendir(path.c_str());
    if (!d) return failure("failed to read directory", path, errno);
    std::vector<DirEntry> out;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        DirEntry de;
        de.name = name;
        unsigned char t = e->d_type;
        // Some file systems give no type in the listing, so it is looked up. If the entry has
        // vanished by then, it is still listed with all three flags false.
        if (t == DT_UNKNOWN) {
            struct stat st {};
            if (::lstat(join(path, name).c_str(), &st) == 0)
                t = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        de.is_dir = t == DT_DIR;
        de.is_file = t == DT_REG;
        de.is_symlink = t == DT_LNK;
        out.push_back(std::move(de));
    }
    ::closedir(d);
    return out;
}

// Recursive creation accepts folders that exist, the last included; otherwise the parent must
// exist and the last name must be new. The umask narrows the 0777 used for new folders. Paths are
// absolute, since the names are joined again from the root.
Status make_dir(const std::string& path, bool recursive, bool no_links) {
    if (no_links) {
        // Each folder is made inside its parent opened without following links.
        auto names = split(path);
        if (names.empty()) return failure("failed to create directory", path, EEXIST);
        Fd dir{::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)};
        for (size_t i = 0; i < names.size(); ++i) {
            const bool last = i + 1 == names.size();
            // Without recursion the names before the last are only opened, so a missing parent
            // fails at the openat below.
            if (last || recursive) {
                if (::mkdirat(dir.fd, names[i].c_str(), 0777) != 0 && !(errno == EEXIST && (recursive || !last)))
                    return failure("failed to create directory", path, errno);
                if (last && !recursive) return ok_status();
            }
            Fd next{::openat(dir.fd, names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
            // ENOTDIR here means that a file or a link holds the name, which is reported as
            // already existing.
            if (next.fd < 0) return failure("failed to create directory", path, errno == ENOTDIR ? EEXIST : errno);
            // After the swap `next` owns the folder just left, and its destructor closes it at the
            // end of this pass.
            std::swap(dir.fd, next.fd);
        }
        return ok_status();
    }
    if (!recursive) {
        if (::mkdir(path.c_str(), 0777) != 0) return failure("failed to create directory", path, errno);
        return ok_status();
    }
    std::string cur;
    for (auto& part : split(path)) {
        cur += "/" + part;
        // mkdir also reports EEXIST for something that is not a folder; the check after the loop
        // catches that for the last name.
        if (::mkdir(cur.c_str(), 0777) == 0 || errno == EEXIST) continue;
        return failure("failed to create directory", path, errno);
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return failure("failed to create directory", path, EEXIST);
    return ok_status();
}

// Folders made on the way, parents included, get mode 0700. Parents that already exist keep
// theirs.
Status make_private_dir(const std::string& path) {
    if (path.empty() || path[0] != '/') return failure("failed to create directory", path, EINVAL);
    std::string cur;
    for (auto& part : split(path)) {
        cur += "/" + part;
        if (::mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return failure("failed to create directory", path, errno);
    }
    struct stat st {};
    // lstat does not follow a link in the last name, so a link is refused even when it points to a
    // folder.
    if (::lstat(path.c_str(), &st) != 0) return failure("failed to create directory", path, errno);
    if (!S_ISDIR(st.st_mode)) return failure("failed to create directory", path, ENOTDIR);
    // An existing folder of this user that group or others can enter is narrowed, for example from
    // 0755 to 0700.
    if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return failure("failed to create directory", path, errno);
    return ok_status();
}

// Finishes with a rename onto the target's name, so a link standing there is itself replaced and
// the file it points to keeps its content.
Status copy_file(const std::string& from, const std::string& to, bool no_links) {
    // Non-blocking open, then only regular files: a FIFO without a writer would block the open.
    Fd in{open_maybe_no_links(from, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0, no_links)};
    if (in.fd < 0) return failure("failed to open file", from, errno);
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) return failure("failed to read file", from, errno);
    if (!S_ISREG(st.st_mode)) return Err{"failed to copy " + from + ": the source is not a file"};
    // The target's folder, opened once: the copy is made and named in it, so a link swapped in
    // meanwhile changes nothing.
    const std::string name = to.substr(to.find_last_of('/') + 1);
    Fd dir{no_links ? open_no_links(parent_of(to), O_PATH | O_DIRECTORY)
                    : ::open(parent_of(to).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0) return failure("failed to open file", to, errno);
    // Replacing the target would lose the source when both are one file (also through a link).
    struct stat target {};
    // The lookup follows links, and equal device and inode numbers mean one file under two names.
    if (::fstatat(dir.fd, name.c_str(), &target, 0) == 0 && target.st_dev == st.st_dev && target.st_ino == st.st_ino)
        return Err{"failed to copy " + from + " to " + to + ": they are the same file"};
    // Written whole under a temporary name beside the target, then renamed over it: a copy that
    // fails half-way leaves no partial file and an earlier target whole.
    static std::atomic<unsigned> serial{0};
    std::string temp;
    Fd out;
    for (int attempt = 0; attempt < 100 && out.fd < 0; ++attempt) {
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        // The process id separates processes, the serial separates threads and calls, and the
        // clock bits make a clash with a leftover file unlikely.
        temp = ".vantry-copy-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + "-" + std::to_string(stamp & 0xffffff);
        // Only the owner can open the copy until it is complete and gets its final mode.
        out.fd = ::openat(dir.fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // A taken name is worth another try. Any other error, such as a folder without write
        // permission, would only repeat.
        if (out.fd < 0 && errno != EEXIST) break;
    }
    if (out.fd < 0) return failure("failed to open file", to, errno);
    // The errno arrives as an argument, so it is read before the unlink can change it.
    auto abandon = [&](const char* what, const std::string& path, int err) {
        ::unlinkat(dir.fd, temp.c_str(), 0);
        return failure(what, path, err);
    };
    std::string buf(1 << 20, '\0');
    for (;;) {
        ssize_t n = ::read(in.fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return abandon("failed to read file", from, errno);
        if (n == 0) break;
        if (!write_all(out.fd, std::string_view(buf.data(), static_cast<size_t>(n)))) return abandon("failed to write file", to, errno);
    }
    int written = out.fd;
    // Taken out of the guard so that the result of the close can be checked, without a second
    // close in the destructor. Some file systems report a failed write only at that point.
    out.fd = -1;
    // A copy is never a program: the source's read and write bits only.
    if (::fchmod(written, st.st_mode & 0666) != 0) {
        int err = errno;
        ::close(written);
        return abandon("failed to write file", to, err);
    }
    if (::close(written) != 0) return abandon("failed to write file", to, errno);
    if (::renameat(dir.fd, temp.c_str(), dir.fd, name.c_str()) != 0) return abandon("failed to write file", to, errno);
    return ok_status();
}

Result<std::string> read_file(const std::string& path, bool no_links) {
    // Non-blocking open, then only regular files: a FIFO without a writer would block the
    // open or the read for ever, and a device such as /dev/zero never ends.
    Fd in{open_maybe_no_links(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0, no_links)};
    if (in.fd < 0) return failure("failed to open file at path:", path, errno);
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) return failure("failed to read file at path:", path, errno);
    if (!S_ISREG(st.st_mode)) return Err{"failed to read file at path: " + path + ": not a regular file"};
    std::string out;
    char buf[1 << 16];
    // Reads until end of file instead of relying on the reported size, which is 0 for many files
    // under /proc that do have content.
    for (;;) {
        ssize_t n = ::read(in.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failure("failed to read file at path:", path, errno);
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

namespace {

// Writes `data` to a new file beside `name` in the opened folder, flushed, then renames it over
// `name`; on any failure the new file is removed and `name` is left as it was. `path` is for the
// error text.
Status write_beside_then_rename(int dir_fd, const std::string& name, const char* tag, std::string_view data,
                                std::optional<mode_t> mode, const std::string& path) {
    // For a.txt with the tag .vantry-save- the name is .a.txt.vantry-save- followed by six random
    // characters. The leading dot keeps it out of ordinary listings.
    const std::string tmp = "." + name + tag + random_suffix(6);
    {
        // Without a `mode` the finished file keeps these owner-only permissions.
        Fd out{::openat(dir_fd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
        if (out.fd < 0) return failure("failed to open file at path:", path, errno);
        // Each step runs only if the one before succeeded, so errno belongs to the first failure.
        // The flush must precede the rename, or a power loss could leave the name on a file whose
        // data never reached the disk.
        bool ok = write_all(out.fd, data) && (!mode || ::fchmod(out.fd, *mode) == 0) && ::fsync(out.fd) == 0;
        int err = errno;
        if (!ok) {
            ::unlinkat(dir_fd, tmp.c_str(), 0);
            return failure("failed to write file at path:", path, err);
        }
    }
    // Both names are in one folder and so on one file system, which lets the rename happen in a
    // single step.
    if (::renameat(dir_fd, tmp.c_str(), dir_fd, name.c_str()) != 0) {
        int err = errno;
        ::unlinkat(dir_fd, tmp.c_str(), 0);
        return failure("failed to write file at path:", path, err);
    }
    return ok_status();
}

// A whole new file beside the target, flushed, then renamed over it: a failure at any point
// leaves the earlier file as it was. The temporary file and the rename are made relative to the
// folder opened once (without links for the pages), so a link swapped in meanwhile changes nothing.
Status replace_file(const std::string& path, std::string_view data, bool no_links) {
    std::string target = path;
    if (!no_links) {
        // realpath fails when the file does not exist. The path then stays as given, and the
        // fstatat below reports the error.
        if (char* real = ::realpath(path.c_str(), nullptr)) {  // write through a link, as a plain write would
            target = real;
            std::free(real);
        }
    }
    const std::string name = target.substr(target.find_last_of('/') + 1);
    Fd dir{no_links ? open_no_links(parent_of(target), O_PATH | O_DIRECTORY)
                    : ::open(parent_of(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0) return failure("failed to open file at path:", path, errno);
    struct stat st{};
    // The target must exist, since its mode is carried over. When links are not allowed, a link in
    // the last name is seen as such and refused as not regular.
    if (::fstatat(dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return failure("failed to open file at path:", path, errno);
    if (!S_ISREG(st.st_mode)) return Err{"failed to open file at path: " + path + ": not a regular file"};
    // The earlier file's read and write bits; never a program's.
    return write_beside_then_rename(dir.fd, name, ".vantry-write-", data, st.st_mode & 0666, path);
}

}  // namespace

// Without append or create_new the content is replaced as a whole. With either of them the file is
// opened and written directly, so a write that fails there can leave part of the data behind.
Status write_file(const std::string& path, std::string_view data, WriteOptions o) {
    int flags = O_WRONLY | O_CLOEXEC;
    if (!o.append && !o.create_new) {
        // A new file is made exclusively, so nothing that appears meanwhile (a hard link to
        // another file) is written through; one that exists is replaced whole, never truncated.
        if (!o.create) return replace_file(path, data, o.no_links);
        Fd out{open_maybe_no_links(path, flags | O_CREAT | O_EXCL, 0666, o.no_links)};
        // The name was already taken, possibly just now, so the write becomes a replacement. Only
        // this one error leads there.
        if (out.fd < 0 && errno == EEXIST) return replace_file(path, data, o.no_links);
        if (out.fd < 0) return failure("failed to open file at path:", path, errno);
        if (!write_all(out.fd, data)) return failure("failed to write file at path:", path, errno);
        return ok_status();
    }
    // With neither flag, appending needs an existing file. With create_new an existing one is an
    // error, whatever `create` says.
    if (o.create_new) flags |= O_CREAT | O_EXCL;
    else if (o.create) flags |= O_CREAT;
    if (o.append) flags |= O_APPEND;
    Fd out{open_maybe_no_links(path, flags, 0666, o.no_links)};
    if (out.fd < 0) return failure("failed to open file at path:", path, errno);
    struct stat st{};
    // The checks ask the open descriptor and not the path, so they describe the very file that is
    // written to.
    if (::fstat(out.fd, &st) != 0) return failure("failed to open file at path:", path, errno);
    // A hard link is another name of the same file, perhaps one that is never to be changed.
    if (o.append && st.st_nlink > 1) return Err{"failed to open file at path: " + path + ": the file has more than one link"};
    if (!S_ISREG(st.st_mode)) return Err{"failed to open file at path: " + path + ": not a regular file"};
    // A file written to is never a program.
    if ((st.st_mode & 07111) != 0 && ::fchmod(out.fd, st.st_mode & 0666) != 0)
        return failure("failed to write file at path:", path, errno);
    if (!write_all(out.fd, data)) return failure("failed to write file at path:", path, errno);
    return ok_status();
}

// Unlike a plain replacement, the target need not exist, and a link at its path is replaced
// instead of written through. The saved file can be read and written by its owner only.
Status save_file_atomically(const std::string& path, std::string_view data) {
    const std::string dir = parent_of(path);
    Fd d{::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    if (d.fd < 0) return failure("failed to open file at path:", path, errno);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (auto written = write_beside_then_rename(d.fd, name, ".vantry-save-", data, std::nullopt, path); !written)
        return written;
    // A descriptor opened with O_PATH cannot be flushed, so the folder is opened again. Flushing
    // it makes the rename itself last through a power loss. A failure is ignored because the new
    // file is already in place.
    Fd sync{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (sync.fd >= 0) ::fsync(sync.fd);
    return ok_status();
}

// Removes a file or an empty folder. A missing path or any other failure goes unreported.
void remove_quietly(const std::string& path) { (void)::remove(path.c_str()); }

std::string temp_dir() {
    const char* t = std::getenv("TMPDIR");
    // An empty or relative TMPDIR is ignored, so the result is always absolute.
    return t && *t == '/' ? std::string(t) : std::string("/tmp");
}

Result<std::string> make_temp_dir(const std::string& prefix) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string p = join(temp_dir(), prefix + random_suffix(6));
        // mkdir fails on an existing name, so success means that this call made the folder, open
        // to its owner only. A taken name gets a fresh suffix, up to 16 times.
        if (::mkdir(p.c_str(), 0700) == 0) return p;
        if (errno != EEXIST) return failure("failed to create directory", p, errno);
    }
    return Err{"failed to create a temporary directory in " + temp_dir()};
}

// Empty if the link could not be read. The first call fixes the answer for the life of the
// process, so it has to come before the program file is replaced.
std::string executable_path() {
    // Read once: after an update replaced the file, the link names the old one "(deleted)".
    static const std::string path = [] {
        std::string buf(PATH_MAX, '\0');
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n <= 0) return std::string();
        // readlink adds no terminator; its return value is the only mark of where the path ends.
        buf.resize(static_cast<size_t>(n));
        return buf;
    }();
    return path;
}

// Gives the full path of a program in this executable's own folder, so PATH plays no part in which
// one is found.
Result<std::string> program_beside(const std::string& name) {
    std::string self = executable_path();
    if (self.empty()) return Err{"this program's own file is unknown, so " + name + " cannot be found beside it"};
    std::string path = join(parent_of(self), name);
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return failure("cannot find the program", path, errno);
    if (!S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) return Err{"cannot run the program " + path + ": not an executable file"};
    return path;
}

// The callback writes the content to a new file, which takes the target's name only after it is
// filled, given its mode and flushed. On a failure before that, the new file is removed and the
// target stays as it was.
Status replace_file_atomically(const std::string& target, uint32_t mode, const std::function<Status(FileHandle& out)>& fill) {
    std::string dir = parent_of(target);
    if (::access(dir.c_str(), W_OK) != 0)
        return Err{"cannot install the update: the program's folder " + dir + " is not writable (" + os_error(errno) + ")"};
    std::string tmp = target + ".vantry-update-" + random_suffix(6);
    std::error_code ec;
    auto out = FileHandle::open(tmp, FileHandle::Mode::create_new, ec, mode);
    if (!out) return Err{"cannot install the update: " + tmp + ": " + os_error(ec.value())};
    Status filled = fill(*out);
    // The mode is set again because the umask narrowed it at creation: 0755 under a umask of 077
    // starts as 0700. If setting it fails, `ec` keeps that error and the flush is skipped.
    if (filled && !(ec = out->set_mode(mode))) ec = out->sync();
    // Closed before the rename, because Linux refuses to execute a file that is still open for
    // writing.
    out.reset();
    if (!filled || ec) {
        ::unlink(tmp.c_str());
        // The callback's own error goes back unchanged, while errors from the mode or the flush
        // get the text below.
        if (!filled) return filled;
        return Err{"cannot install the update: " + tmp + ": " + os_error(ec.value())};
    }
    // A running program keeps its old file after the rename, so the target can be replaced while
    // it executes.
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return Err{"cannot install the update: " + target + ": " + os_error(err)};
    }
    // Flushes the folder so that the rename is on disk too; as the new file is already in place, a
    // failure here is not reported.
    Fd d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (d.fd >= 0) ::fsync(d.fd);
    return ok_status();
}

}  // namespace vantry::platform
