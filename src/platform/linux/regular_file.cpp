/*
 * Opens a path for reading only if it is a regular file, and checks the type on the open
 * descriptor, so the file checked is the file read. The object owns that descriptor until it is
 * destroyed.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace vantry::platform {

namespace {
constexpr off_t kSequentialHintFrom = 1 << 20;
}  // namespace

std::unique_ptr<RegularFile> RegularFile::open(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the type check.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // Read-ahead for files beyond a read or two; a small file's hint would cost a call per file.
    if (st.st_size > kSequentialHintFrom) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::unique_ptr<RegularFile>(new RegularFile(fd));
}

RegularFile::~RegularFile() { ::close(fd_); }

ssize_t RegularFile::read(void* buf, size_t n) {
    for (;;) {
        ssize_t r = ::read(fd_, buf, n);
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

// Leads to the open file even after a rename, but only while this object lives.
std::string RegularFile::stable_path() const { return "/proc/self/fd/" + std::to_string(fd_); }

std::string RegularFile::real_path() const {
    char buf[PATH_MAX];
    ssize_t n = ::readlink(stable_path().c_str(), buf, sizeof buf);
    // readlink does not report truncation, so a result that fills the buffer is refused.
    if (n <= 0 || n == static_cast<ssize_t>(sizeof buf) || buf[0] != '/') return {};
    return std::string(buf, static_cast<size_t>(n));
}

}  // namespace vantry::platform
