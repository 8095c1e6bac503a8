/*
 * Wraps one open descriptor and reports failures as error codes. Opening yields either a handle or
 * null with the code set, so the other methods can rely on a valid descriptor, which the
 * destructor closes. Calls interrupted by a signal are repeated where they open, read or write.
 */
#include "platform/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vantry::platform {

namespace {
// Must run straight after the failed call, before anything else can change errno.
std::error_code last() { return {errno, std::generic_category()}; }
}  // namespace

// The permissions matter only in the creating modes, and the process umask narrows them.
std::unique_ptr<FileHandle> FileHandle::open(const std::string& path, Mode mode, std::error_code& ec, uint32_t perms) {
    int flags = O_CLOEXEC | O_NOCTTY;
    switch (mode) {
        case Mode::read: flags |= O_RDONLY; break;
        case Mode::write_existing: flags |= O_WRONLY; break;
        case Mode::create_truncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
        case Mode::append_create: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
        // O_NOFOLLOW guards the last name of the path only; links in the folders above it are
        // still followed.
        case Mode::create_truncate_nofollow: flags |= O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW; break;
        // O_EXCL fails on any existing name, even a dangling link.
        case Mode::create_new: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
    }
    int fd;
    do fd = ::open(path.c_str(), flags, static_cast<mode_t>(perms));
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        ec = last();
        return nullptr;
    }
    ec.clear();
    return std::unique_ptr<FileHandle>(new FileHandle(fd));
}

FileHandle::~FileHandle() { ::close(fd_); }

// A write may take only part of the data, so the rest is retried. After an error, some of it may
// already be in the file.
std::error_code FileHandle::write_all(std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd_, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return last();
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

// pwrite leaves the file position alone. On Linux a handle opened for appending ignores the offset
// and writes at the end.
std::error_code FileHandle::write_at(uint64_t offset, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::pwrite(fd_, data.data(), data.size(), static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return last();
        }
        data.remove_prefix(static_cast<size_t>(n));
        offset += static_cast<uint64_t>(n);
    }
    return {};
}

// Success with n at 0 means end of file when cap is not 0; fewer bytes than cap is not an error.
std::error_code FileHandle::read(char* buf, size_t cap, size_t& n) {
    n = 0;
    for (;;) {
        ssize_t r = ::read(fd_, buf, cap);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return last();
        n = static_cast<size_t>(r);
        return {};
    }
}

std::error_code FileHandle::set_length(uint64_t length) {
    return ::ftruncate(fd_, static_cast<off_t>(length)) == 0 ? std::error_code{} : last();
}

// Unlike the mode given at creation, fchmod is not narrowed by the umask.
std::error_code FileHandle::set_mode(uint32_t perms) {
    return ::fchmod(fd_, static_cast<mode_t>(perms)) == 0 ? std::error_code{} : last();
}

std::error_code FileHandle::sync() { return ::fsync(fd_) == 0 ? std::error_code{} : last(); }

std::error_code sync_file(const std::string& path) {
    std::error_code ec;
    auto f = FileHandle::open(path, FileHandle::Mode::read, ec);
    return f ? f->sync() : ec;
}

}  // namespace vantry::platform
