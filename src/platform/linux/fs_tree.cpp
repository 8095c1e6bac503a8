#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/fs.h"
#include "platform/linux/fs_linux.h"

namespace vantry::platform::linux_fs {

namespace {

// Deeper folders are left in place rather than holding a descriptor per level.
constexpr size_t kMaxDepth = 256;

struct Frame {
    DIR* dir;
    std::string name;  // this folder's name inside the frame below it
};

bool is_dot(const char* n) { return std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0; }

// Empties the folder open at `fd` (taken over) through descriptors only: every step works
// on the entry itself, so a link is removed and never followed.
void empty_folder(int fd) {
    DIR* top = fdopendir(fd);
    if (!top) {
        close(fd);
        return;
    }
    std::vector<Frame> stack{{top, {}}};
    while (!stack.empty()) {
        DIR* d = stack.back().dir;
        errno = 0;
        dirent* e = readdir(d);
        if (!e) {
            std::string name = stack.back().name;
            closedir(d);
            stack.pop_back();
            if (!stack.empty()) unlinkat(dirfd(stack.back().dir), name.c_str(), AT_REMOVEDIR);
            continue;
        }
        if (is_dot(e->d_name)) continue;
        struct stat st;
        int parent = dirfd(d);
        if (fstatat(parent, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(st.st_mode)) {
            unlinkat(parent, e->d_name, 0);
            continue;
        }
        if (stack.size() >= kMaxDepth) continue;
        int child = openat(parent, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) continue;
        DIR* cd = fdopendir(child);
        if (!cd) {
            close(child);
            continue;
        }
        stack.push_back({cd, e->d_name});
    }
}

}  // namespace

Status remove_own_tree(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || is_dot(name.c_str())) return Err{os_error_text(EINVAL)};
    int pfd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pfd < 0) return Err{os_error_text(errno)};
    struct stat before, opened;
    int fd = -1;
    Status result = ok_status();
    if (fstatat(pfd, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) {
        result = Err{os_error_text(errno)};
    } else if (!S_ISDIR(before.st_mode) || before.st_uid != geteuid()) {
        result = Err{os_error_text(EPERM)};
    } else if ((fd = openat(pfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) < 0) {
        result = Err{os_error_text(errno)};
    } else if (fstat(fd, &opened) != 0 || opened.st_dev != before.st_dev || opened.st_ino != before.st_ino ||
               opened.st_uid != geteuid()) {
        // The name was swapped between the look and the open.
        close(fd);
        result = Err{os_error_text(EPERM)};
    } else {
        empty_folder(fd);
        if (unlinkat(pfd, name.c_str(), AT_REMOVEDIR) != 0) result = Err{os_error_text(errno)};
    }
    close(pfd);
    return result;
}

}  // namespace vantry::platform::linux_fs

namespace vantry::platform::linux_fs {

// Only the copy's own files and folders are written out, never the whole drive's pending data
// of every program (syncfs); the parent is synced too so the copy's name is on the disk.
Status sync_tree(const std::string& path) {
    Status result = ok_status();
    auto sync_fd = [&](int fd) {
        if (fsync(fd) != 0 && result) result = Err{os_error_text(errno)};
    };
    // Folders wait by path, files are synced as they are met: a wide folder holds no descriptors.
    std::vector<std::string> folders{path};
    bool first = true;
    while (!folders.empty()) {
        std::string dir = std::move(folders.back());
        folders.pop_back();
        int fd = open(dir.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0) {
            if (first) return Err{os_error_text(errno)};
            continue;
        }
        first = false;
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
            if (S_ISREG(st.st_mode)) sync_fd(fd);
            close(fd);
            continue;
        }
        int listing = dup(fd);
        DIR* d = listing >= 0 ? fdopendir(listing) : nullptr;
        if (!d && listing >= 0) close(listing);
        while (d) {
            dirent* e = readdir(d);
            if (!e) break;
            if (is_dot(e->d_name)) continue;
            struct stat cst;
            if (fstatat(fd, e->d_name, &cst, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISDIR(cst.st_mode)) {
                folders.push_back(dir + "/" + e->d_name);
            } else if (S_ISREG(cst.st_mode)) {
                int child = openat(fd, e->d_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
                if (child >= 0) {
                    sync_fd(child);
                    close(child);
                }
            }
        }
        if (d) closedir(d);
        sync_fd(fd);
        close(fd);
    }
    auto slash = path.find_last_of('/');
    std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int pfd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pfd >= 0) {
        fsync(pfd);
        close(pfd);
    }
    return result;
}

}  // namespace vantry::platform::linux_fs
