// Threads the program starts end when their owner stops them: the signal watch and the test
// host's HTTP server, even with connections open and answers never given.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "framework/backends/headless/http_server.h"
#include "platform/process.h"

using namespace vantry;
namespace http = vantry::platform::http;

namespace {

size_t thread_count() {
    size_t n = 0;
    for ([[maybe_unused]] auto& t : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

template <class Pred>
bool eventually(Pred pred) {
    for (int i = 0; i < 1000; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pred();
}

int connect_to(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

void send_text(int fd, const std::string& text) { ASSERT_EQ(send(fd, text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size())); }

// Everything the server sends until it closes the connection (or 10 s pass).
std::string read_to_end(int fd) {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = recv(fd, buf, sizeof buf, 0)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
}

sighandler_t disposition(int sig) {
    struct sigaction sa {};
    sigaction(sig, nullptr, &sa);
    return sa.sa_handler;
}

}  // namespace

TEST(TerminationWatch, CallsOnSignalsAndEndsWithItsOwner) {
    const size_t before = thread_count();
    std::atomic<int> calls{0};
    auto watch = platform::on_termination_request([&] { ++calls; });
    ASSERT_TRUE(watch);
    EXPECT_FALSE(platform::on_termination_request([] {})) << "one watch at a time";
    for (int sig : {SIGHUP, SIGTERM}) {
        int seen = calls.load();
        ASSERT_EQ(raise(sig), 0);
        EXPECT_TRUE(eventually([&] { return calls.load() == seen + 1; })) << sig;
    }
    watch.reset();
    EXPECT_EQ(thread_count(), before) << "the watch's thread was joined";
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) EXPECT_EQ(disposition(sig), SIG_DFL) << sig;

    // A new watch may start once the first has ended.
    watch = platform::on_termination_request([&] { ++calls; });
    ASSERT_TRUE(watch);
    int seen = calls.load();
    ASSERT_EQ(raise(SIGINT), 0);
    EXPECT_TRUE(eventually([&] { return calls.load() == seen + 1; }));
    watch.reset();
    EXPECT_EQ(thread_count(), before);
}

// A request that comes while the signals are held at start reaches the watch once it exists,
// instead of ending the process by the default action.
TEST(TerminationWatch, TakesRequestsHeldBackBeforeItExisted) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        platform::block_termination_signals();
        ASSERT_EQ(raise(sig), 0);  // held: this thread goes on
        std::atomic<int> calls{0};
        auto watch = platform::on_termination_request([&] { ++calls; });
        ASSERT_TRUE(watch);
        EXPECT_TRUE(eventually([&] { return calls.load() == 1; }));
        sigset_t mask;
        pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        EXPECT_FALSE(sigismember(&mask, sig)) << "the watch lets later requests through";
    }
}

TEST(HeadlessHttpServer, AnswersGivenFromAnotherThread) {
    std::vector<std::jthread> answerers;
    std::mutex mu;
    http::Server server([&](const http::Request& req, std::function<void(http::Response)> respond, auto) {
        std::lock_guard lock(mu);
        answerers.emplace_back([req, respond] { respond({200, "text/plain", {}, req.method + " " + req.path + " " + req.body}); });
    });
    int fd = connect_to(server.port());
    send_text(fd, "POST /x?a=1 HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello");
    send_text(fd, "GET /y HTTP/1.1\r\nConnection: close\r\n\r\n");
    shutdown(fd, SHUT_WR);
    std::string out = read_to_end(fd);
    close(fd);
    EXPECT_NE(out.find("\r\n\r\nPOST /x hello"), std::string::npos) << out;
    EXPECT_NE(out.find("\r\n\r\nGET /y "), std::string::npos) << out;

    // A length that is not a number is refused, not a crash.
    fd = connect_to(server.port());
    send_text(fd, "POST /x HTTP/1.1\r\nContent-Length: lots\r\n\r\n");
    EXPECT_EQ(read_to_end(fd).rfind("HTTP/1.1 400 ", 0), 0u);
    close(fd);
}

TEST(HeadlessHttpServer, StopEndsEveryConnectionAndJoinsItsThreads) {
    const size_t before = thread_count();
    std::mutex mu;
    std::vector<std::function<void(http::Response)>> held;
    std::shared_ptr<http::EventStream> stream;
    std::atomic<int> requests{0};
    auto server = std::make_unique<http::Server>([&](const http::Request& req, auto respond, auto upgrade) {
        std::lock_guard lock(mu);
        if (req.path == "/events") stream = upgrade();
        else held.push_back(std::move(respond));  // never answered
        ++requests;
    });
    const uint16_t port = server->port();
    std::vector<int> clients;
    clients.push_back(connect_to(port));  // says nothing
    clients.push_back(connect_to(port));  // half a request
    send_text(clients.back(), "GET /slow HTTP/1.1\r\nHost: x\r\n");
    clients.push_back(connect_to(port));  // a whole request, its answer held back
    send_text(clients.back(), "GET /held HTTP/1.1\r\n\r\n");
    int events = connect_to(port);
    send_text(events, "GET /events HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(eventually([&] { return requests.load() == 2; }));
    // The acceptor and three connections; the stream's connection handed its socket over and ended.
    ASSERT_TRUE(eventually([&] { return thread_count() == before + 4; })) << thread_count() - before;

    server.reset();
    EXPECT_EQ(thread_count(), before) << "every thread of the server was joined";
    for (int fd : clients) {
        EXPECT_EQ(read_to_end(fd), "") << "closed without an answer";
        close(fd);
    }
    // An answer given after the end goes nowhere; the stream stays its holder's.
    for (auto& respond : held) respond({200, "text/plain", {}, "late"});
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->send("still open"));
    stream->close();
    std::string got = read_to_end(events);
    EXPECT_NE(got.find("data: still open\n\n"), std::string::npos) << got;
    close(events);
}
