/*
 * Runs a child to its end while collecting its two output streams, and finds a free loopback port.
 * The capture passes the write ends of two pipes to the child, drains both read ends in one poll
 * loop, then waits for the exit. A single deadline covers reading and waiting, and a child that
 * overruns it is killed.
 */
#include "platform/child_capture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fs.h"

namespace vantry::platform {

namespace {
// Closing sets -1, so the destructor cannot close twice and the read loop can take -1 as a
// finished stream.
struct Fd {
    int fd = -1;
    ~Fd() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};
}  // namespace

Result<Captured> run_and_capture(ChildSpec spec, std::chrono::milliseconds timeout, size_t cap) {
    int out_pipe[2], err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) return Err{os_error_text(errno)};
    Fd out_r{out_pipe[0]}, out_w{out_pipe[1]};
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) return Err{os_error_text(errno)};
    Fd err_r{err_pipe[0]}, err_w{err_pipe[1]};
    spec.stdout_fd = out_w.fd;
    spec.stderr_fd = err_w.fd;
    auto spawned = spawn_child(spec);
    // The parent's copies of the write ends must go, or the reads would never see end of file
    // after the child exits.
    out_w.close();
    err_w.close();
    if (!spawned.child) return Err{spawned.error_text()};

    Captured got;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    char buf[65536];
    Fd* fds[2] = {&out_r, &err_r};
    std::string* sinks[2] = {&got.out, &got.err};
    while (out_r.fd >= 0 || err_r.fd >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            got.timed_out = true;
            break;
        }
        pollfd p[2];
        int n = 0;
        // The poll array holds open streams only, and this maps its slots back. With stdout
        // finished, slot 0 is stream 1.
        int which[2];
        for (int i = 0; i < 2; ++i)
            if (fds[i]->fd >= 0) {
                p[n] = {fds[i]->fd, POLLIN, 0};
                which[n++] = i;
            }
        int r = ::poll(p, static_cast<nfds_t>(n), static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) break;
        for (int k = 0; k < n; ++k) {
            if (!(p[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            int i = which[k];
            ssize_t got_n = ::read(fds[i]->fd, buf, sizeof buf);
            if (got_n < 0 && errno == EINTR) continue;
            if (got_n <= 0) {
                fds[i]->close();
                continue;
            }
            // Output beyond the cap is still read but dropped, so a talkative child does not block
            // on a full pipe. With a cap of 100 and 90 bytes held, a read of 30 keeps 10.
            size_t room = cap > sinks[i]->size() ? cap - sinks[i]->size() : 0;
            sinks[i]->append(buf, std::min(room, static_cast<size_t>(got_n)));
        }
    }
    if (!got.timed_out) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A child can close its output and keep running, so the exit gets whatever time is left.
        if (!spawned.child->wait_for(std::max(left, std::chrono::milliseconds(0)))) got.timed_out = true;
    }
    if (got.timed_out) spawned.child->kill();
    return got;
}

Result<uint16_t> free_loopback_port() {
    Fd s{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (s.fd < 0) return Err{os_error_text(errno)};
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel to choose, and getsockname reads the choice back. The socket closes
    // on return, which frees the port for the caller to bind.
    a.sin_port = 0;
    if (::bind(s.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return Err{os_error_text(errno)};
    socklen_t len = sizeof a;
    if (::getsockname(s.fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return Err{os_error_text(errno)};
    return static_cast<uint16_t>(ntohs(a.sin_port));
}

}  // namespace vantry::platform
