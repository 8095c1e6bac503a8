// The HTTP scope of the pages and the HTTP service that applies it, redirects included.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <future>
#include <optional>
#include <thread>

#include "context/http_scope.h"
#include "loopback_server.h"
#include "service_harness.h"
#include "util/base64.h"

using namespace vantry;

namespace {
std::string refused(const std::string& url) { return "url not allowed on the configured scope: " + url; }
}  // namespace

// The model server's port, as local_ai_start handed it out, for the life of the object.
class ModelServerOn {
public:
    explicit ModelServerOn(std::optional<uint16_t> port) {
        context::set_model_port_source([port] { return port; });
    }
    ~ModelServerOn() { context::set_model_port_source({}); }
};

// Only the running model server's port on 127.0.0.1: nothing else on loopback (another user's
// listener), no other host, and nothing at all while no server runs.
TEST(HttpScope, OnlyTheRunningModelServer) {
    struct Case {
        std::string url;
        bool allowed;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/v1/chat/completions", true},
        {"http://127.0.0.1:8080/health?x=1", true},
        {"http://127.0.0.1:8081/", false},  // another listener on loopback
        {"http://127.0.0.1:1/", false},
        {"http://127.0.0.1/", false},
        {"http://localhost:8080/", false},  // may resolve to ::1, where anyone may listen
        {"http://LOCALHOST:8080/x", false},
        {"http://[::1]:8080/", false},
        {"https://127.0.0.1:8080/", false},
        {"http://example.com/", false},
        {"http://example.com:8080/", false},
        {"http://127.0.0.2:8080/", false},
        {"http://127.0.0.1.example.com:8080/", false},
        {"http://127.0.0.1:8080@example.com/", false},
        {"http://example.com/?u=http://127.0.0.1:8080/", false},
        {"ftp://127.0.0.1:8080/", false},
        {"file:///etc/passwd", false},
        {"127.0.0.1:8080/", false},
        {"not a url", false},
        {"", false},
    };
    ModelServerOn running(8080);
    for (auto& c : cases) {
        auto st = context::check_http_url(c.url);
        if (c.allowed) {
            EXPECT_TRUE(st) << c.url << ": " << (st ? "" : st.error());
        } else {
            EXPECT_EQ(st ? "allowed" : st.error(), refused(c.url));
        }
    }
    ModelServerOn stopped(std::nullopt);
    EXPECT_EQ(context::check_http_url("http://127.0.0.1:8080/health").error(), refused("http://127.0.0.1:8080/health"));
}

class HttpServiceTest : public ::testing::Test {
protected:
    Result<json> fetch_all(const std::string& url, std::string* body = nullptr, json extra = json::object()) {
        json cfg = {{"method", "GET"}, {"url", url}, {"headers", json::array()}};
        cfg.update(extra);
        auto rid = testkit::call(*app, "plugin:http|fetch", {{"clientConfig", cfg}});
        if (!rid) return rid;
        auto head = testkit::call(*app, "plugin:http|fetch_send", {{"rid", rid.value()}});
        if (!head) return head;
        for (;;) {
            auto chunk = testkit::call(*app, "plugin:http|fetch_read_body", {{"rid", rid.value()}});
            if (!chunk) return chunk;
            if (chunk.value()["done"] == true) break;
            if (body) *body += base64_decode(chunk.value()["data"].get<std::string>()).value();
        }
        return head;
    }

    testkit::LoopbackServer server;
    ModelServerOn model{server.port()};  // the service's mechanics, on the one port it may reach
    std::unique_ptr<fw::App> app = testkit::make_service_app();
};

TEST_F(HttpServiceTest, LoopbackRequestStreamsTheBody) {
    std::string big(3 << 20, 'x');
    server.route("/big", {200, "X-Kind: test\r\n", big});
    std::string body;
    auto head = fetch_all(server.url("/big"), &body);
    ASSERT_TRUE(head) << head.error();
    EXPECT_EQ(head.value()["status"], 200);
    EXPECT_EQ(body.size(), big.size());
    bool found = false;
    for (auto& h : head.value()["headers"]) found |= h[0] == "x-kind" && h[1] == "test";
    EXPECT_TRUE(found);
}

TEST_F(HttpServiceTest, HeadAndFirstBytesArriveBeforeTheWholeBody) {
    std::promise<void> gate;
    auto released = gate.get_future().share();
    server.route("/slow", {200, "", "first", "second", [released] { released.wait(); }});
    auto rid = testkit::call(*app, "plugin:http|fetch", {{"clientConfig", {{"method", "GET"}, {"url", server.url("/slow")}}}});
    ASSERT_TRUE(rid);
    auto head = testkit::call(*app, "plugin:http|fetch_send", {{"rid", rid.value()}});
    ASSERT_TRUE(head) << head.error();
    EXPECT_EQ(head.value()["status"], 200);
    auto first = testkit::call(*app, "plugin:http|fetch_read_body", {{"rid", rid.value()}});
    ASSERT_TRUE(first);
    EXPECT_EQ(base64_decode(first.value()["data"].get<std::string>()).value(), "first");
    gate.set_value();
    std::string rest;
    for (;;) {
        auto chunk = testkit::call(*app, "plugin:http|fetch_read_body", {{"rid", rid.value()}});
        ASSERT_TRUE(chunk);
        if (chunk.value()["done"] == true) break;
        rest += base64_decode(chunk.value()["data"].get<std::string>()).value();
    }
    EXPECT_EQ(rest, "second");
}

TEST_F(HttpServiceTest, RequestsThatCouldSmuggleASecondOneAreRefused) {
    server.route("/x", {200, "", "ok"});
    const std::string smuggled = "GET http://elsewhere.example/ HTTP/1.1\r\nHost: elsewhere.example\r\n\r\n";
    struct Case {
        json extra;
        std::string refusal;
    };
    const Case cases[] = {
        {{{"method", "GET / HTTP/1.1\r\n\r\n" + smuggled + "GET"}}, "invalid method: GET / HTTP/1.1\r\n\r\n" + smuggled + "GET"},
        {{{"method", "CONNECT elsewhere:443"}}, "invalid method: CONNECT elsewhere:443"},
        {{{"method", ""}}, "invalid method: "},
        {{{"headers", json::array({json::array({"X-A", "1\r\n\r\n" + smuggled})})}}, "invalid header value for X-A"},
        {{{"headers", json::array({json::array({"X-A", std::string("1\0x", 3)})})}}, "invalid header value for X-A"},
        {{{"headers", json::array({json::array({"X-A\r\nHost: elsewhere", "1"})})}}, "invalid header name: X-A\r\nHost: elsewhere"},
        {{{"headers", json::array({json::array({"Content-Length", "0"})})}}, "header set by the client itself: Content-Length"},
        {{{"headers", json::array({json::array({"transfer-encoding", "chunked"})})}}, "header set by the client itself: transfer-encoding"},
        {{{"headers", json::array({json::array({"Host", "elsewhere.example"})})}}, "header set by the client itself: Host"},
        {{{"headers", json::array({json::array({"Connection", "keep-alive"})})}}, "header set by the client itself: Connection"},
        {{{"headers", json::array({json::array({"Proxy-Authorization", "x"})})}}, "header set by the client itself: Proxy-Authorization"},
    };
    for (const auto& c : cases) {
        auto r = fetch_all(server.url("/x"), nullptr, c.extra);
        ASSERT_FALSE(r) << c.extra.dump();
        EXPECT_EQ(r.error(), c.refusal);
    }
    EXPECT_EQ(server.hits("/x"), 0);
    // Ordinary methods and headers still go.
    ASSERT_TRUE(fetch_all(server.url("/x"), nullptr, {{"method", "post"}, {"headers", json::array({json::array({"X-Trace", "a b;c"})})}}));
    EXPECT_EQ(server.hits("/x"), 1);
}

TEST_F(HttpServiceTest, OutOfScopeRefusedBeforeAnyRequest) {
    for (std::string url : {"https://127.0.0.1:" + std::to_string(server.port()) + "/", std::string("http://example.com/")}) {
        auto r = testkit::call(*app, "plugin:http|fetch", {{"clientConfig", {{"method", "GET"}, {"url", url}}}});
        ASSERT_FALSE(r) << url;
        EXPECT_EQ(r.error(), refused(url));
    }
}

TEST_F(HttpServiceTest, RedirectsStayInScope) {
    server.route("/ok", {200, "", "fine"});
    server.route("/in", {302, "Location: /ok\r\n", "moved"});
    server.route("/in-abs", {307, "Location: http://127.0.0.1:" + std::to_string(server.port()) + "/ok\r\n", ""});
    server.route("/other-port", {302, "Location: http://127.0.0.1:" + std::to_string(server.port() == 65535 ? 1 : server.port() + 1) + "/ok\r\n", ""});
    server.route("/out", {302, "Location: http://example.com/steal\r\n", ""});
    server.route("/out-https", {301, "Location: https://127.0.0.1:" + std::to_string(server.port()) + "/ok\r\n", ""});

    for (auto* path : {"/in", "/in-abs"}) {
        std::string body;
        auto head = fetch_all(server.url(path), &body);
        ASSERT_TRUE(head) << path << ": " << head.error();
        EXPECT_EQ(head.value()["status"], 200);
        EXPECT_EQ(body, "fine") << path;
    }
    int before = server.hits("/ok");
    auto r = fetch_all(server.url("/out"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), refused("http://example.com/steal"));
    r = fetch_all(server.url("/other-port"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), refused("http://127.0.0.1:" + std::to_string(server.port() == 65535 ? 1 : server.port() + 1) + "/ok"));
    r = fetch_all(server.url("/out-https"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), refused("https://127.0.0.1:" + std::to_string(server.port()) + "/ok"));
    EXPECT_EQ(server.hits("/ok"), before);

    // Not following redirects, the page gets the redirect itself.
    auto head = fetch_all(server.url("/out"), nullptr, {{"maxRedirections", 0}});
    ASSERT_TRUE(head) << head.error();
    EXPECT_EQ(head.value()["status"], 302);
}

TEST_F(HttpServiceTest, CancelledBeforeSendingNeverReachesTheServer) {
    server.route("/x", {200, "", "x"});
    auto rid = testkit::call(*app, "plugin:http|fetch", {{"clientConfig", {{"method", "GET"}, {"url", server.url("/x")}}}});
    ASSERT_TRUE(rid);
    ASSERT_TRUE(testkit::call(*app, "plugin:http|fetch_cancel", {{"rid", rid.value()}}));
    EXPECT_FALSE(testkit::call(*app, "plugin:http|fetch_send", {{"rid", rid.value()}}));
    EXPECT_EQ(server.hits("/x"), 0);
}

TEST_F(HttpServiceTest, RequestBodyReachesTheServer) {
    server.route("/post", {200, "", "done"});
    std::string body;
    auto head = fetch_all(server.url("/post"), &body, {{"method", "post"}, {"data", "{\"a\":1}"},
                                                       {"headers", {{"Content-Type", "application/json"}}}});
    ASSERT_TRUE(head) << head.error();
    EXPECT_EQ(body, "done");
}

TEST_F(HttpServiceTest, UnsentFetchesAreFreedByCloseAndWithTheirPage) {
    json cfg = {{"method", "GET"}, {"url", server.url("/x")}};
    std::vector<uint64_t> rids;
    for (int i = 0; i < 2000; ++i) {
        auto rid = testkit::call(*app, "plugin:http|fetch", {{"clientConfig", cfg}});
        ASSERT_TRUE(rid) << rid.error();
        rids.push_back(rid.value().get<uint64_t>());
    }
    // Closed one by one through the shared close command...
    for (size_t i = 0; i < 1000; ++i) ASSERT_TRUE(testkit::call(*app, "plugin:resources|close", {{"rid", rids[i]}}));
    auto again = testkit::call(*app, "plugin:resources|close", {{"rid", rids[0]}});
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "resource not found");
    // ...or all at once when the page that opened them goes away.
    app->forget_listeners("main");
    for (uint64_t rid : {rids[0], rids[1500], rids.back()}) {
        auto r = testkit::call(*app, "plugin:http|fetch_send", {{"rid", rid}});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "unknown fetch request");
    }
    EXPECT_EQ(server.hits("/x"), 0);
}

TEST_F(HttpServiceTest, StalledPeersNeverHoldTheFileCommands) {
    // A peer that takes connections and never answers.
    int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(silent, 64), 0);
    socklen_t len = sizeof a;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);
    ModelServerOn silent_model(ntohs(a.sin_port));
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/stall";
    std::vector<json> rids;
    for (int i = 0; i < 20; ++i) {
        auto rid = testkit::call(*app, "plugin:http|fetch", {{"clientConfig", {{"method", "GET"}, {"url", url}}}});
        ASSERT_TRUE(rid);
        rids.push_back(rid.value());
        fw::Invocation send;
        send.name = "plugin:http|fetch_send";
        send.args = {{"rid", rid.value()}};
        send.window = "main";
        send.reply = std::make_shared<fw::Responder>([](Result<json>) {});
        app->invoke(std::move(send), true);
    }
    // Every fetch holds its connection before the file command goes in.
    std::vector<int> held;
    while (held.size() < rids.size()) {
        pollfd waiting{silent, POLLIN, 0};
        ASSERT_EQ(::poll(&waiting, 1, 30000), 1) << held.size() << " of " << rids.size() << " fetches connected";
        held.push_back(::accept4(silent, nullptr, nullptr, SOCK_CLOEXEC));
        ASSERT_GE(held.back(), 0);
    }
    // File work still answers at once (the limit is generous; stalled, it would wait minutes).
    auto promise = std::make_shared<std::promise<Result<json>>>();
    auto answered = promise->get_future();
    fw::Invocation exists;
    exists.name = "plugin:fs|exists";
    exists.args = {{"path", "/tmp"}};
    exists.window = "main";
    exists.reply = std::make_shared<fw::Responder>([promise](Result<json> r) { promise->set_value(std::move(r)); });
    app->invoke(std::move(exists), true);
    EXPECT_EQ(answered.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    for (auto& rid : rids) testkit::call(*app, "plugin:http|fetch_cancel", {{"rid", rid}});
    ::close(silent);
    for (int fd : held) ::close(fd);
}
