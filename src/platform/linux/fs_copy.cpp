/*
 * Copies a regular file to a new path and compares two files byte by byte. The copy runs in a
 * fixed order: data first, then mode, then times, then close; a failure at any of these steps
 * removes the new file, so no partial copy stays behind. Both operations open their inputs without
 * following a link in the last path part, and check the type on the open descriptor rather than on
 * the path.
 */
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/fs.h"
#include "platform/linux/fs_linux.h"

namespace vantry::platform::linux_fs {

// Held in a variable, so the mode step of copy_regular_file can be swapped without touching the
// copy.
ChmodFd chmod_fd = [](int fd, unsigned mode) { return ::fchmod(fd, static_cast<mode_t>(mode)); };

bool mode_unsupported(int error) { return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP; }

namespace {

// Copies until the end of `in`: in-kernel where the two file systems allow it.
bool copy_data(int in, int out, int& error) {
    // Each flag goes from true to false once and stays so for this copy: copy_file_range, then
    // sendfile, then read and write.
    bool kernel_range = true, kernel_send = true;
    for (;;) {
        ssize_t n;
        if (kernel_range) {
            // Null offsets make the kernel use and advance both file positions, so a later
            // fallback resumes where this call stopped. The size is only a ceiling per call; the
            // loop runs until 0 comes back.
            n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                          errno == EPERM)) {
                kernel_range = false;
                continue;
            }
        } else if (kernel_send) {
            n = sendfile(out, in, nullptr, 1 << 30);
            if (n < 0 && (errno == EINVAL || errno == ENOSYS)) {
                kernel_send = false;
                continue;
            }
        } else {
            static thread_local std::vector<char> buf(1 << 20);
            n = read(in, buf.data(), buf.size());
            if (n > 0) {
                // write may take less than asked: with n = 1000 and 600 written, the next round
                // sends the remaining 400 from offset 600.
                for (ssize_t done = 0; done < n;) {
                    ssize_t w = write(out, buf.data() + done, n - done);
                    if (w < 0) {
                        if (errno == EINTR) continue;
                        error = errno;
                        return false;
                    }
                    done += w;
                }
            }
        }
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
    }
}

}  // namespace

Status copy_regular_file(const std::string& from, const std::string& to) {
    // Non-blocking so that a pipe or device cannot hold the copy; only regular files copy.
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0) return Err{os_error_text(errno)};
    struct stat st;
    if (fstat(in, &st) != 0) {
        // Saved first, because close may overwrite errno.
        int e = errno;
        close(in);
        return Err{os_error_text(e)};
    }
    if (!S_ISREG(st.st_mode)) {
        close(in);
        return Err{"not a regular file"};
    }
    posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    // O_EXCL makes an existing target fail here, before the cleanup below could unlink it. The
    // umask may strip bits from this mode, hence the later chmod_fd.
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, st.st_mode & 07777);
    if (out < 0) {
        int e = errno;
        close(in);
        return Err{os_error_text(e)};
    }
    int error = 0;
    bool ok = copy_data(in, out, error);
    // FAT, exFAT and some network mounts cannot hold every mode and refuse the call: the data
    // and the time still count.
    if (ok && chmod_fd(out, st.st_mode & 07777) != 0 && !mode_unsupported(errno)) ok = false, error = errno;
    // Set after the data, since writing would move the modification time again.
    timespec times[2] = {st.st_atim, st.st_mtim};
    if (ok && futimens(out, times) != 0) ok = false, error = errno;
    // close can report a delayed write error. An earlier error is kept, as it is the cause.
    if (close(out) != 0 && ok) ok = false, error = errno;
    close(in);
    if (!ok) {
        unlink(to.c_str());  // our own new file, made above with O_EXCL
        return Err{os_error_text(error)};
    }
    return ok_status();
}

namespace {

// Fills `buf` from `fd` unless the file ends first; the count read, or -1.
ssize_t read_full(int fd, char* buf, size_t size) {
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, buf + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

}  // namespace

// Files of another type or of unequal size give false, not an error; Err is for failed calls.
Result<bool> same_bytes(const std::string& a, const std::string& b) {
    int fa = open(a.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fa < 0) return Err{os_error_text(errno)};
    int fb = open(b.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fb < 0) {
        int e = errno;
        close(fa);
        return Err{os_error_text(e)};
    }
    struct stat sa, sb;
    Result<bool> out = false;
    if (fstat(fa, &sa) != 0 || fstat(fb, &sb) != 0) {
        out = Err{os_error_text(errno)};
    } else if (S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) && sa.st_size == sb.st_size) {
        posix_fadvise(fa, 0, 0, POSIX_FADV_SEQUENTIAL);
        posix_fadvise(fb, 0, 0, POSIX_FADV_SEQUENTIAL);
        static thread_local std::vector<char> x(1 << 20), y(1 << 20);
        for (;;) {
            // Full reads keep both sides in step; a short read on one side would otherwise look
            // like a difference.
            ssize_t nx = read_full(fa, x.data(), x.size()), ny = read_full(fb, y.data(), y.size());
            if (nx < 0 || ny < 0) {
                out = Err{os_error_text(errno)};
                break;
            }
            // Two files of 1.5 MiB compare 1 MiB, then 0.5 MiB, then 0 bytes on both sides, which
            // yields true.
            if (nx != ny || std::memcmp(x.data(), y.data(), static_cast<size_t>(nx)) != 0) break;
            if (nx == 0) {
                out = true;
                break;
            }
        }
    }
    close(fa);
    close(fb);
    return out;
}

}  // namespace vantry::platform::linux_fs
