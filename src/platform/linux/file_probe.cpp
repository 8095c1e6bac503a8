// File questions of the auto-sort engine on Linux.
#include "platform/file_probe.h"

#include "platform/dir_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace vantry::platform {

namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool is_number(const char* s) {
    if (!*s) return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9') return false;
    return true;
}

// Some other descriptor of this device and inode among this user's processes.
bool open_by_any_process(dev_t dev, ino_t ino) {
    DirHandle proc(::opendir("/proc"));
    if (!proc) return false;
    const uid_t me = ::geteuid();
    while (auto* e = ::readdir(proc.get())) {
        if (!is_number(e->d_name)) continue;
        std::string base = std::string("/proc/") + e->d_name;
        struct stat owner;
        if (::stat(base.c_str(), &owner) != 0 || owner.st_uid != me) continue;
        std::string fd_dir = base + "/fd";
        DirHandle fds(::opendir(fd_dir.c_str()));
        if (!fds) continue;
        while (auto* f = ::readdir(fds.get())) {
            if (!is_number(f->d_name)) continue;
            struct stat st;
            std::string link = fd_dir + "/" + f->d_name;
            if (::stat(link.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino) return true;
        }
    }
    return false;
}

}  // namespace

bool open_in_any_process(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return true;  // gone meanwhile: the next look drops it
    return open_by_any_process(st.st_dev, st.st_ino);
}

std::optional<FileStat> stat_follow(const std::string& path) {
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return std::nullopt;
    FileStat out{S_ISDIR(sx.stx_mode), static_cast<uint64_t>(sx.stx_size), std::nullopt};
    const auto& t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
    if (sx.stx_mask & (STATX_BTIME | STATX_MTIME)) out.time_ms = int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    return out;
}

bool path_gone(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return false;
    return errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
}

bool listed_as_hidden(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) return false;
    auto folder = DirReader::open(slash == 0 ? "/" : path.substr(0, slash));
    return folder && folder->hidden(path.substr(slash + 1));
}

void make_lease_breaks_harmless() { std::signal(SIGIO, SIG_IGN); }

bool file_in_use(const std::string& path) {
    // Another process opening the file while we hold the lease sends SIGIO, whose default
    // action would end the program.
    make_lease_breaks_harmless();
    // A write lease is refused while any other descriptor of the file is open.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == EWOULDBLOCK || errno == ENOENT) return true;
        return open_in_any_process(path);
    }
    struct stat st;
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        ::close(fd);
        return false;
    }
    int err = errno;
    ::close(fd);
    if (regular && (err == EAGAIN || err == EBUSY)) return true;
    // Leases refused here (not the owner, or a file system without them): look for the file
    // among the open descriptors instead, never counting "cannot tell" as in use.
    return regular ? open_by_any_process(st.st_dev, st.st_ino) : open_in_any_process(path);
}

std::optional<std::vector<std::string>> entry_names(const std::string& folder) {
    DirHandle d(::opendir(folder.c_str()));
    if (!d) return std::nullopt;
    std::vector<std::string> names;
    while (auto* e = ::readdir(d.get())) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        names.emplace_back(n);
    }
    return names;
}

}  // namespace vantry::platform
