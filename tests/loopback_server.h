// A small HTTP/1.1 server on 127.0.0.1 and a free port, answering fixed routes.
#pragma once
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace vantry::testkit {

struct Route {
    Route() = default;
    // Covers the common fields; `declared_length` and `close_delimited` are set on the object
    // afterwards. The default constructor is needed too, because `routes_[path]` creates an empty
    // route before assigning to it.
    Route(int status, std::string headers, std::string body, std::string tail = {}, std::function<void()> before_tail = {})
        : status(status), headers(std::move(headers)), body(std::move(body)), tail(std::move(tail)),
          before_tail(std::move(before_tail)) {}

    int status = 200;
    std::string headers;  // extra header lines, each ending in "\r\n"
    std::string body;
    // Sent after `before_tail` returns, to hold part of the body back.
    std::string tail;
    // Runs on the serving thread, so while it blocks no other connection is answered.
    std::function<void()> before_tail;
    // Announced instead of the real size (a server that lies about what follows).
    std::optional<uint64_t> declared_length;
    // No length at all: the body ends when the connection closes.
    bool close_delimited = false;
};

// One thread takes connections one after another and closes each after its answer. Routes may be
// changed and hits read from the test's thread while it runs.
class LoopbackServer {
public:
    LoopbackServer() {
        // Close-on-exec keeps child programs started by a test from inheriting the socket and
        // holding the port open.
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // The port was left at zero for the kernel to choose, so the chosen one is read back here.
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(fd_, 16);
        // Started last, once the socket listens and the port is known, so `serve` never sees a
        // half-built object.
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        // Set before the shutdown wakes the blocked accept, so the loop ends. The join also waits
        // for an answer in progress, its `before_tail` included.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    uint16_t port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    void route(const std::string& path, Route r) {
        std::lock_guard lock(mu_);
        routes_[path] = std::move(r);
    }
    int hits(const std::string& path) {
        std::lock_guard lock(mu_);
        // A path never asked for gives 0, as the map creates the missing counter.
        return hits_[path];
    }

private:
    void serve() {
        while (!stop_) {
            int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) return;
            std::string req;
            char buf[4096];
            // A request can arrive in several pieces, so reading goes on to the blank line that
            // ends the headers. A request body is not interpreted.
            while (req.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0) break;
                req.append(buf, static_cast<size_t>(n));
            }
            // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters
            // from index 4. A query string stays part of it.
            auto sp = req.find(' ');
            auto sp2 = req.find(' ', sp + 1);
            std::string path = sp == std::string::npos ? "" : req.substr(sp + 1, sp2 - sp - 1);
            Route r{404, "", "not found"};
            {
                std::lock_guard lock(mu_);
                // Paths without a route are counted as well, then answered with 404.
                ++hits_[path];
                // The route is copied under the lock and used after it is released, so
                // `before_tail` may itself call `route` or `hits`.
                if (auto it = routes_.find(path); it != routes_.end()) r = it->second;
            }
            // A body of 3 bytes with a tail of 2 announces 5, unless `declared_length` overrides
            // it.
            std::string length = r.close_delimited ? ""
                                 : "Content-Length: " + std::to_string(r.declared_length.value_or(r.body.size() + r.tail.size())) + "\r\n";
            std::string out = "HTTP/1.1 " + std::to_string(r.status) + " Status\r\n" + length + "Connection: close\r\n" +
                              r.headers + "\r\n" + r.body;
            send(c, out);
            if (r.before_tail) r.before_tail();
            send(c, r.tail);
            ::close(c);
        }
    }

    static void send(int c, const std::string& out) {
        size_t off = 0;
        // One write may take only part of the data, so it continues from the offset; an error
        // drops the rest.
        while (off < out.size()) {
            ssize_t n = ::write(c, out.data() + off, out.size() - off);
            if (n <= 0) break;
            off += static_cast<size_t>(n);
        }
    }

    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mu_;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> hits_;
};

}  // namespace vantry::testkit
