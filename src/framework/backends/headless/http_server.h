// A small HTTP/1.1 server on the loopback interface, for the browser test host only.
#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace vantry::platform::http {

struct Request {
    std::string method;
    std::string path;                          // without the query
    std::map<std::string, std::string> query;  // decoded
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
};

struct Response {
    int status = 200;
    std::string content_type = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// A kept-open stream of server-sent events.
class EventStream {
public:
    explicit EventStream(int fd) : fd_(fd) {}
    ~EventStream();
    bool send(const std::string& data);  // false once the peer has gone
    void close();

private:
    std::mutex mu_;
    int fd_;
};

// Answers a request; may instead take over the connection as an event stream
// (return nothing and keep the stream).
using Handler = std::function<void(const Request&, std::function<void(Response)> respond,
                                   std::function<std::shared_ptr<EventStream>()> upgrade)>;

class Server {
public:
    // Port 0 takes a free port.
    explicit Server(Handler handler, uint16_t port = 0);
    ~Server();
    uint16_t port() const { return port_; }
    // Stops accepting, ends every connection still being served and joins their threads, so
    // nothing calls the handler afterwards. Event streams already handed over are their
    // holder's to close.
    void stop();

private:
    struct Connection;
    void accept_loop(std::stop_token stop);
    void serve(const std::shared_ptr<Connection>& c, std::stop_token stop);
    Handler handler_;
    int listen_fd_ = -1;
    uint16_t port_ = 0;
    std::mutex mu_;
    bool stopped_ = false;
    std::list<std::shared_ptr<Connection>> connections_;  // served now or not yet joined
    std::jthread acceptor_;
};

}  // namespace vantry::platform::http
