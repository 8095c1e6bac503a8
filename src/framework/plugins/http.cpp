/*
 * Lets pages make HTTP requests in steps: one command validates and stores the request under a
 * resource id, the next starts a thread for the transfer, and further calls fetch the body piece
 * by piece. The transfer thread and the command handlers meet in a shared Fetch, whose mutex
 * guards the buffer and the two parked calls. The head is answered by the transfer, a read by
 * whichever side has something to say first. Backpressure runs the other way: a read that drains
 * the buffer wakes the transfer.
 */
#include "framework/plugins/http.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/app.h"
#include "framework/plugins/resource_table.h"
#include "platform/http_client.h"
#include "util/base64.h"

namespace vantry::fw::plugins {

namespace {

constexpr size_t kBufferedLimit = 4u << 20;  // the transfer waits while the page is this far behind
constexpr size_t kChunkLimit = 1u << 20;

// State of one request, shared by the page's commands and the transfer thread through shared_ptr,
// so it outlives its table entry while a transfer runs. `cancelled` is atomic because the client
// polls it without taking `mu`.
struct Fetch {
    std::shared_ptr<const Authority> authority;  // judges every redirect too
    platform::HttpRequest request;
    std::mutex mu;
    std::condition_variable cv;
    std::atomic<bool> cancelled{false};
    bool started = false, finished = false;
    std::optional<std::string> error;
    std::deque<std::string> chunks;
    size_t buffered = 0;
    std::optional<Invocation> pending_send, pending_read;
};

using Registry = ResourceTable<Fetch>;

// Joins whole chunks until the limit is reached, so the result can pass it by part of the last
// one: two chunks of 700 KiB leave together as 1400 KiB. The caller holds `mu`; the notify wakes a
// transfer waiting for room.
std::string take_chunk(Fetch& f) {
    std::string out;
    while (!f.chunks.empty() && out.size() < kChunkLimit) {
        out += f.chunks.front();
        f.chunks.pop_front();
    }
    f.buffered -= out.size();
    f.cv.notify_all();
    return out;
}

// Answers a waiting reader when there is something to say (under the lock).
void serve_reader(Fetch& f) {
    if (!f.pending_read) return;
    // Buffered data goes out before an error or the end is reported, so a transfer that fails
    // midway still delivers what had arrived.
    if (!f.chunks.empty()) {
        f.pending_read->resolve({{"data", base64_encode(take_chunk(f))}, {"done", false}});
    } else if (f.finished && f.error) {
        f.pending_read->reject(*f.error);
    } else if (f.finished) {
        f.pending_read->resolve({{"data", ""}, {"done", true}});
    } else {
        return;
    }
    f.pending_read.reset();
}

// RFC 9110 token characters: a method or header name holding anything else could end the
// request line early and smuggle a second request to whatever listens on loopback.
bool is_token(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!(std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c))) return false;
    return true;
}

// The length of 3 keeps the NUL in the set; a plain literal would stop before it.
bool holds_line_break(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

// Framing and routing are the client's own: a page that set them could split one request in two.
bool is_reserved_header(std::string name) {
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "content-length" || name == "transfer-encoding" || name == "host" || name == "connection" ||
           name.rfind("proxy-", 0) == 0;
}

Status check_request(const platform::HttpRequest& r) {
    if (!is_token(r.method)) return Err{"invalid method: " + r.method};
    for (const auto& [name, value] : r.headers) {
        if (!is_token(name)) return Err{"invalid header name: " + name};
        if (holds_line_break(value)) return Err{"invalid header value for " + name};
        if (is_reserved_header(name)) return Err{"header set by the client itself: " + name};
    }
    return ok_status();
}

// Builds the request from `clientConfig`. A missing url is an error, while optional fields of the
// wrong type are passed over and keep the request's defaults.
Result<platform::HttpRequest> request_of(const Invocation& inv) {
    auto cfg = inv.args.find("clientConfig");
    if (cfg == inv.args.end() || !cfg->is_object()) return Err{"invalid args `clientConfig` for command `fetch`"};
    platform::HttpRequest r;
    auto url = cfg->find("url");
    if (url == cfg->end() || !url->is_string()) return Err{"invalid args `clientConfig` for command `fetch`: missing url"};
    r.url = url->get<std::string>();
    if (auto m = cfg->find("method"); m != cfg->end() && m->is_string()) r.method = m->get<std::string>();
    if (!is_token(r.method)) return Err{"invalid method: " + r.method};
    for (auto& c : r.method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (auto h = cfg->find("headers"); h != cfg->end() && h->is_array())
        for (auto& pair : *h)
            if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
                r.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    if (auto d = cfg->find("data"); d != cfg->end() && d->is_string()) r.body = d->get<std::string>();
    // Read after `data`, so it wins when a page gives both.
    if (auto d = cfg->find("dataBase64"); d != cfg->end() && d->is_string()) {
        auto bytes = base64_decode(d->get<std::string>());
        if (!bytes) return Err{"invalid args `clientConfig` for command `fetch`: " + bytes.error()};
        r.body = std::move(bytes).value();
    }
    // Yields nothing for a missing, fractional or negative number and caps the rest at 2^30, which
    // fits both a 32-bit long and an int: 5000000000 becomes 1073741824.
    auto count = [&](const char* key) -> std::optional<long> {
        auto t = cfg->find(key);
        if (t == cfg->end() || !t->is_number_integer() || t->get<long long>() < 0) return std::nullopt;
        return static_cast<long>(std::min<long long>(t->get<long long>(), 1LL << 30));
    };
    if (auto ms = count("connectTimeout")) r.connect_timeout_ms = *ms;
    if (auto n = count("maxRedirections")) r.max_redirects = static_cast<int>(*n);
    if (auto st = check_request(r); !st) return Err{st.error()};
    return r;
}

Status allowed(const Authority* authority, std::string_view url) {
    if (!authority) return Err{"url not allowed on the configured scope: " + std::string(url)};
    return authority->check_url(url);
}

// Runs on the transfer's own thread and blocks until the request ends. The callbacks capture the
// shared pointer, which keeps the Fetch alive after the page has dropped it.
void run_transfer(std::shared_ptr<Fetch> f) {
    platform::HttpCallbacks cb;
    cb.check_redirect = [f](const std::string& url) -> std::optional<std::string> {
        auto st = allowed(f->authority.get(), url);
        if (st) return std::nullopt;
        return st.error();
    };
    cb.cancelled = [f] { return f->cancelled.load(); };
    cb.on_head = [f](const platform::HttpHead& h) {
        json headers = json::array();
        for (auto& [k, v] : h.headers) headers.push_back({k, v});
        std::lock_guard lock(f->mu);
        if (f->pending_send)
            f->pending_send->resolve({{"status", h.status}, {"statusText", h.status_text}, {"url", h.url}, {"headers", headers}});
        f->pending_send.reset();
    };
    cb.on_body = [f](std::string_view chunk) {
        // Room is tested before the chunk is added, so `buffered` can pass the limit by less than
        // one chunk. The wait releases `mu`, which lets a read drain the buffer meanwhile.
        std::unique_lock lock(f->mu);
        // A page that stops reading for as long as the idle time-out lets the request go.
        bool room = f->cv.wait_for(lock, std::chrono::seconds(f->request.idle_timeout_s),
                                   [&] { return f->buffered < kBufferedLimit || f->cancelled.load(); });
        if (!room || f->cancelled.load()) return false;
        f->chunks.emplace_back(chunk);
        f->buffered += chunk.size();
        serve_reader(*f);
        return true;
    };
    auto st = platform::http_perform(f->request, cb);
    std::lock_guard lock(f->mu);
    f->finished = true;
    if (!st) f->error = st.error();
    // Still waiting here means no head arrived: on_head would have reset it.
    if (f->pending_send) f->pending_send->reject(st ? "request ended without a response" : st.error());
    f->pending_send.reset();
    serve_reader(*f);
}

// Sets the flag under the lock: a transfer about to wait for room could otherwise miss the wake-up
// and sleep until its time-out.
void cancel(Fetch& f) {
    std::lock_guard lock(f.mu);
    f.cancelled = true;
    f.cv.notify_all();
}

// Transfers run on threads of their own: a stalled peer must never hold the blocking pool that
// the file commands and hashing share. Each thread is owned here and ended with the plug-in.
class Transfers {
public:
    ~Transfers() {
        std::lock_guard lock(mu_);
        // All transfers are told to stop before any is joined, so they wind down side by side. An
        // expired pointer means that Fetch is already gone.
        for (auto& t : running_)
            if (auto f = t.fetch.lock()) cancel(*f);
        running_.clear();  // joins
    }
    void start(std::shared_ptr<Fetch> f) {
        std::lock_guard lock(mu_);
        // Erasing an entry joins its thread; `done` is stored after the transfer has returned, so
        // the join has next to nothing to wait for.
        std::erase_if(running_, [](const Running& t) { return t.done->load(); });
        auto done = std::make_shared<std::atomic<bool>>(false);
        running_.push_back({f, done, std::jthread([f, done] {
                                run_transfer(f);
                                done->store(true);
                            })});
    }

private:
    struct Running {
        std::weak_ptr<Fetch> fetch;
        std::shared_ptr<std::atomic<bool>> done;
        std::jthread thread;
    };
    std::mutex mu_;
    std::vector<Running> running_;
};

}  // namespace

Plugin http_plugin() {
    auto reg = std::make_shared<Registry>([](Fetch& f) { cancel(f); });
    auto transfers = std::make_shared<Transfers>();
    Plugin p;
    p.name = "http";
    p.commands["fetch"] = [reg](App& app, const Invocation& inv) {
        auto req = request_of(inv);
        if (!req) return inv.reject(req.error());
        auto authority = app.context().authority;
        if (auto st = allowed(authority.get(), req.value().url); !st) return inv.reject(st.error());
        auto f = std::make_shared<Fetch>();
        f->authority = std::move(authority);
        f->request = std::move(req).value();
        inv.resolve(reg->add(f, inv.window));
    };
    p.commands["fetch_send"] = [reg, transfers](App&, const Invocation& inv) {
        auto f = reg->find(inv);
        if (!f) return inv.reject("unknown fetch request");
        {
            std::lock_guard lock(f->mu);
            if (f->started) return inv.reject("the request was already sent");
            if (f->cancelled) return inv.reject("request cancelled");
            f->started = true;
            // Parked before the thread starts, since the head may arrive at once and must find a
            // call to answer.
            f->pending_send = inv;
        }
        transfers->start(f);
    };
    p.commands["fetch_read_body"] = [reg](App&, const Invocation& inv) {
        auto f = reg->find(inv);
        if (!f) return inv.reject("unknown fetch request");
        bool done = false;
        {
            std::lock_guard lock(f->mu);
            if (f->pending_read) return inv.reject("the body is already being read");
            f->pending_read = inv;
            // Taken before serve_reader: true when this read gets the end or the error instead of
            // data, after which the table entry has no further use.
            done = f->finished && f->chunks.empty();
            serve_reader(*f);
        }
        // Dropping cancels, which takes the fetch's lock: never while holding it.
        if (done) reg->drop(inv);
    };
    // Answers null even for an unknown id, so a second cancel succeeds too. A transfer under way
    // keeps its Fetch and ends by itself once it sees the flag.
    auto cancel_and_drop = [reg](App&, const Invocation& inv) {
        if (auto f = reg->find(inv)) cancel(*f);
        reg->drop(inv);
        inv.resolve(nullptr);
    };
    p.commands["fetch_cancel"] = cancel_and_drop;
    p.commands["fetch_cancel_body"] = cancel_and_drop;
    return p;
}

}  // namespace vantry::fw::plugins
