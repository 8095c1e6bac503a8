/*
 * Moves raw bytes over one owned descriptor, which is -1 once closed or moved from. There is no
 * message framing: the receiver must know how many bytes to ask for.
 */
#include "platform/channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vantry::platform {

std::optional<std::pair<Channel, Channel>> Channel::pair() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return std::nullopt;
    return std::make_pair(Channel(fds[0]), Channel(fds[1]));
}

// The duplicate lands on 3 or above, and descriptor 1 then points to /dev/null, so later prints
// cannot mix with the channel's bytes.
std::optional<Channel> Channel::take_standard_output() {
    int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return std::nullopt;
    int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd >= 0) {
        ::dup2(null_fd, STDOUT_FILENO);
        ::close(null_fd);
    }
    return Channel(fd);
}

Channel& Channel::operator=(Channel&& o) noexcept {
    if (this != &o) {
        // The old descriptor is closed before it is overwritten, and the source is left at -1 so
        // its destructor closes nothing.
        close();
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
}

Channel::~Channel() { close(); }

void Channel::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool Channel::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL a peer that has gone away would raise SIGPIPE and could end the
        // process. A send may take only part of the bytes, hence the loop.
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The deadline covers all n bytes together, not each piece. On any result but ok the buffer may be
// partly filled.
Channel::Read Channel::receive(char* buf, size_t n, Deadline deadline) {
    size_t got = 0;
    while (got < n) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Round up so that a deadline a fraction of a millisecond away is still waited for.
        int ms = left.count() < 0 ? 0 : static_cast<int>(std::min<int64_t>(left.count() + 1, INT32_MAX));
        pollfd pfd{fd_, POLLIN, 0};
        int r = ::poll(&pfd, 1, ms);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return Read::failed;
        if (r == 0) return Read::timed_out;
        ssize_t k = ::recv(fd_, buf + got, n - got, 0);
        if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (k < 0) return Read::failed;
        if (k == 0) return Read::closed;
        got += static_cast<size_t>(k);
    }
    return Read::ok;
}

}  // namespace vantry::platform
