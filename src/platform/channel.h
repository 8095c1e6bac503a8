// A byte channel to a child process over a local stream socket, read with deadlines.
#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace vantry::platform {

class Channel {
public:
    using Deadline = std::chrono::steady_clock::time_point;
    enum class Read { ok, closed, timed_out, failed };

    // Two connected ends, both close-on-exec; none when the system refuses.
    static std::optional<std::pair<Channel, Channel>> pair();
    // In a process started with a channel as its standard output: takes that channel and
    // sends the standard output to the null device, so stray library output cannot reach it.
    static std::optional<Channel> take_standard_output();

    Channel(Channel&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Channel& operator=(Channel&& o) noexcept;
    ~Channel();

    int fd() const { return fd_; }
    void close();
    bool send(std::string_view bytes);
    // Reads exactly n bytes before the deadline.
    Read receive(char* buf, size_t n, Deadline deadline);

private:
    explicit Channel(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace vantry::platform
