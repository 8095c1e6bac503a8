/*
 * Serves HTTP/1.1 on the loopback interface with one thread for each connection. accept_loop()
 * takes in sockets and starts serve(), which reads a request, passes it to the handler and waits
 * on an Exchange until an answer comes, then goes on with the next request on the same socket. The
 * handler can instead upgrade the connection, which hands the socket to an EventStream and ends
 * serve(). Who may close a socket is settled by the owned flag under the connection's mutex.
 * stop() wakes and joins every thread, so it must not be called from one of them.
 */
#include "framework/backends/headless/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <condition_variable>
#include <thread>

namespace vantry::platform::http {

namespace {

std::string lower(std::string s) {
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // have.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Turns "a%20b+c" into "a b c". A percent sign without two hex digits after it is copied as it
// stands, so stoi sees only valid digits and cannot throw.
std::string url_decode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') out.push_back(' ');
        else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else out.push_back(s[i]);
    }
    return out;
}

// send() may take only part of the data, so this loops until all of it is out. After false a part
// may already have been sent, which is why EventStream::send() and serve() then give up the
// socket.
bool write_all(int fd, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
        // MSG_NOSIGNAL makes a peer that has gone show up as an error here; otherwise SIGPIPE
        // could end the process.
        ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        default: return "Error";
    }
}

}  // namespace

EventStream::~EventStream() { close(); }

// The lock keeps frames from different threads from mixing and the socket from being closed
// halfway. A blank line ends an event, so data must not contain line breaks.
bool EventStream::send(const std::string& data) {
    std::lock_guard lock(mu_);
    if (fd_ < 0) return false;
    std::string frame = "data: " + data + "\n\n";
    if (!write_all(fd_, frame)) {
        ::close(fd_);
        // Marks the stream closed: later sends return false at once, and close() does not touch a
        // number the system may have reused.
        fd_ = -1;
        return false;
    }
    return true;
}

void EventStream::close() {
    std::lock_guard lock(mu_);
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        fd_ = -1;
    }
}

// One accepted socket. Its thread closes it when done, unless an event stream took it over;
// stop() only shuts it down, under the lock, so a number the system reused is never touched.
struct Server::Connection {
    explicit Connection(int fd) : fd(fd) {}
    const int fd;
    std::mutex mu;
    bool owned = true;  // false once closed or handed to a stream
    std::atomic<bool> finished{false};
    std::jthread thread;  // last: joined before the rest goes

    // The connection's thread then sees its recv or send fail and closes the socket itself.
    void shut() {
        std::lock_guard lock(mu);
        if (owned) ::shutdown(fd, SHUT_RDWR);
    }
    // Can be called again, or after an upgrade: once owned is false it does nothing.
    void close_fd() {
        std::lock_guard lock(mu);
        if (owned) ::close(fd);
        owned = false;
    }
};

namespace {

// One request's answer: the handler may give it from any thread, even after the connection
// stopped waiting for it.
struct Exchange {
    std::mutex mu;
    // The plain condition_variable has no wait that takes a stop token, which serve() needs.
    std::condition_variable_any cv;
    bool done = false, upgraded = false;
    Response res;
};

// The whole text has to be a number that fits: "12" passes, while "", "12a", "-1" and an
// overflowing value fail.
bool parse_length(const std::string& text, size_t& out) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

// The request line and headers of `head` (everything before the blank line).
bool parse_head(const std::string& head, Request& req) {
    size_t line_end = head.find("\r\n");
    std::string first = head.substr(0, line_end);
    // The method ends at the first space and the target at the last. "GET /a?x=1&y HTTP/1.1" gives
    // method GET, path /a and the query x = "1", y = "". With fewer than two spaces the request is
    // refused.
    size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1) return false;
    req.method = first.substr(0, sp1);
    std::string target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t q = target.find('?');
    req.path = target.substr(0, q);
    if (q != std::string::npos) {
        std::string qs = target.substr(q + 1);
        size_t start = 0;
        // Empty pieces, as in "a=1&&b=2", are skipped, and of a repeated key the last value stays.
        // The path itself is not decoded, only the query.
        while (start <= qs.size()) {
            size_t amp = qs.find('&', start);
            std::string kv = qs.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
            size_t eq = kv.find('=');
            if (!kv.empty()) req.query[url_decode(kv.substr(0, eq))] = eq == std::string::npos ? "" : url_decode(kv.substr(eq + 1));
            if (amp == std::string::npos) break;
            start = amp + 1;
        }
    }
    size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
        size_t e = head.find("\r\n", pos);
        if (e == std::string::npos) e = head.size();
        std::string line = head.substr(pos, e - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string v = line.substr(colon + 1);
            v.erase(0, v.find_first_not_of(' '));
            // Names are stored in lower case, so lookups such as "cookie" work however the client
            // wrote them. A repeated header keeps its last value.
            req.headers[lower(line.substr(0, colon))] = v;
        }
        pos = e + 2;
    }
    return true;
}

std::string response_text(const Response& res) {
    std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + reason(res.status) + "\r\n";
    out += "Content-Type: " + res.content_type + "\r\n";
    // The connection stays open after the answer, so the client needs the length to know where the
    // body ends.
    out += "Content-Length: " + std::to_string(res.body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\n";
    for (auto& [k, v] : res.headers) out += k + ": " + v + "\r\n";
    out += "\r\n";
    out += res.body;
    return out;
}

}  // namespace

Server::Server(Handler handler, uint16_t port) : handler_(std::move(handler)) {
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    // Lets a restarted host bind the same fixed port while old connections still linger in the
    // system.
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_fd_, 64) != 0) {
        ::close(listen_fd_);
        // Without a listening socket no acceptor thread starts and port_ is not set; stop() copes
        // with both.
        listen_fd_ = -1;
        return;
    }
    socklen_t len = sizeof addr;
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::jthread([this](std::stop_token stop) { accept_loop(stop); });
}

Server::~Server() { stop(); }

// The acceptor is joined before the list is taken, so no connection can be added afterwards. A
// second call, such as the one from the destructor, finds nothing left to do.
void Server::stop() {
    {
        std::lock_guard lock(mu_);
        stopped_ = true;
    }
    if (acceptor_.joinable()) {
        acceptor_.request_stop();
        ::shutdown(listen_fd_, SHUT_RDWR);  // wakes accept()
        acceptor_.join();
    }
    if (listen_fd_ >= 0) ::close(listen_fd_);
    listen_fd_ = -1;
    std::list<std::shared_ptr<Connection>> open;
    {
        std::lock_guard lock(mu_);
        // Moved to a local list so that the joins below run without mu_.
        open.swap(connections_);
    }
    for (auto& c : open) {
        c->thread.request_stop();  // wakes a wait for the handler's answer
        c->shut();                 // wakes a blocked recv or send
    }
    // Joined in a second pass: all threads have been told to end before the first wait begins.
    for (auto& c : open) c->thread.join();
}

void Server::accept_loop(std::stop_token stop) {
    while (!stop.stop_requested()) {
        int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // Interrupted calls and clients that left early are no reason to stop. Any other error
            // ends the loop, as does the shutdown in stop().
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        int one = 1;
        // Sends small writes such as single events at once, without waiting to gather more data.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_shared<Connection>(fd);
        std::lock_guard lock(mu_);
        // Connections that ended are joined here, so the list holds only the open ones.
        std::erase_if(connections_, [](const auto& old) {
            if (!old->finished.load()) return false;
            old->thread.join();
            return true;
        });
        // This socket was accepted while stop() was beginning, so no thread is started for it.
        if (stopped_) {
            ::close(fd);
            return;
        }
        // The thread shares ownership of c, but the list keeps its own reference until the thread
        // is joined. Otherwise the Connection could be destroyed on its own thread, which would
        // then join itself.
        c->thread = std::jthread([this, c](std::stop_token st) {
            serve(c, st);
            c->finished.store(true);
        });
        connections_.push_back(std::move(c));
    }
}

// buf outlives a single request: bytes read beyond its end belong to the next one and stay for the
// next round.
void Server::serve(const std::shared_ptr<Connection>& c, std::stop_token stop) {
    const int fd = c->fd;
    std::string buf;
    char chunk[16384];
    while (!stop.stop_requested()) {
        size_t header_end;
        while ((header_end = buf.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR) continue;
            // Headers that have not ended after 1 << 20 bytes (1048576) drop the connection
            // without an answer, as does a peer that closes.
            if (n <= 0 || buf.size() > (1 << 20)) return c->close_fd();
            buf.append(chunk, static_cast<size_t>(n));
        }
        Request req;
        if (!parse_head(buf.substr(0, header_end), req)) return c->close_fd();
        size_t length = 0;
        if (auto it = req.headers.find("content-length"); it != req.headers.end() && !parse_length(it->second, length)) {
            write_all(fd, response_text({400, "text/plain", {}, "bad request"}));
            return c->close_fd();
        }
        // Removes the head and the 4 bytes of the blank line. What remains may already hold part
        // of the body, or all of it.
        buf.erase(0, header_end + 4);
        while (buf.size() < length) {
            ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return c->close_fd();
            buf.append(chunk, static_cast<size_t>(n));
        }
        // With a length of 5 and "helloGET /" in the buffer, the body is "hello" and "GET /" is
        // kept as the start of the next request.
        req.body = buf.substr(0, length);
        buf.erase(0, length);

        // The handler answers once, possibly from another thread; this connection waits for it
        // until the server stops.
        auto ex = std::make_shared<Exchange>();
        handler_(
            req,
            [ex](Response r) {
                std::lock_guard lock(ex->mu);
                // The first answer counts. done is also set by an upgrade or when serve() gives
                // up, and the shared ex still exists for an answer that comes after that.
                if (ex->done) return;
                ex->res = std::move(r);
                ex->done = true;
                ex->cv.notify_all();
            },
            [ex, c]() -> std::shared_ptr<EventStream> {
                // Both locks are needed: one shows whether the request still waits, the other
                // whether the socket is still this connection's. If either fails, the caller gets
                // a stream that is closed from the start.
                std::scoped_lock lock(ex->mu, c->mu);
                if (ex->done || !c->owned) return std::make_shared<EventStream>(-1);
                // Sent before the stream is handed out, so the headers go ahead of the first
                // event. There is no length because the stream has no fixed end.
                write_all(c->fd, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
                                 "Connection: keep-alive\r\n\r\n");
                c->owned = false;  // the stream owns the socket now
                ex->upgraded = ex->done = true;
                ex->cv.notify_all();
                return std::make_shared<EventStream>(c->fd);
            });
        Response res;
        {
            std::unique_lock lock(ex->mu);
            // False here means that a stop was requested before an answer came.
            if (!ex->cv.wait(lock, stop, [&] { return ex->done; })) {
                ex->done = true;  // an answer given later goes nowhere
                break;
            }
            // The socket belongs to the stream now, so the thread ends without closing it.
            if (ex->upgraded) return;
            res = std::move(ex->res);
        }
        if (!write_all(fd, response_text(res))) break;
    }
    c->close_fd();
}

}  // namespace vantry::platform::http
