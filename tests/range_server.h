// A loopback HTTP server (cpp-httplib) serving virtual files whose byte i is a function of i,
// so that a file of hundreds of MiB costs no disk, with per-test switches for the faults a
// download meets: ignored ranges, odd statuses, redirects, cuts, stalls, too many or too few
// bytes. Every request's path and Range header are logged.
#pragma once
#include <httplib.h>
#include <openssl/evp.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantry::testkit {

// The factor 131 alone gives a pattern that repeats after 256 bytes, so the shifted term adds 7
// for each further 4 KiB block: byte 0 is 13 and byte 4096 is 20. Data written at the wrong block
// therefore shows up in a comparison.
inline char virtual_byte(uint64_t i) { return static_cast<char>((i * 131u + (i >> 12) * 7u + 13u) & 0xffu); }

// Byte k depends on the absolute offset from + k, so a slice made here equals the same slice of
// the whole file and two threads can make slices without sharing state.
inline std::string virtual_bytes(uint64_t from, uint64_t n) {
    std::string s(n, '\0');
    for (uint64_t k = 0; k < n; ++k) s[k] = virtual_byte(from + k);
    return s;
}

inline std::string sha256_hex(const std::string& data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    // The braces append two characters, high half first, so a digest byte of 0x0a becomes "0a" and
    // keeps its leading zero.
    for (unsigned i = 0; i < len; ++i) out += {hex[md[i] >> 4], hex[md[i] & 15]};
    return out;
}

// Digest of a virtual file, computed in 1 MiB steps.
inline std::string virtual_sha256(uint64_t size) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    // Stepping keeps memory at one block whatever the size. A file of 1.5 MiB takes steps of
    // 1048576 and 524288 bytes; size 0 takes none and yields the digest of empty input.
    for (uint64_t off = 0; off < size; off += 1 << 20) {
        auto block = virtual_bytes(off, std::min<uint64_t>(1 << 20, size - off));
        EVP_DigestUpdate(ctx, block.data(), block.size());
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_DigestFinal_ex(ctx, md, &len);
    EVP_MD_CTX_free(ctx);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) out += {hex[md[i] >> 4], hex[md[i] & 15]};
    return out;
}

struct Logged {
    std::string path;
    std::string range;  // empty when none was sent
};

// Tests flip the switches from their own thread while handle() runs on the server's workers.
// handle() copies what a request needs under mu_, then the body is streamed from those copies.
class RangeServer {
public:
    RangeServer() {
        // A stalled body keeps its worker blocked in cv_.wait, so the pool must be larger than the
        // number of bodies a test holds at once, or further requests would wait too.
        svr_.new_task_queue = [] { return new httplib::ThreadPool(24); };
        svr_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
        // The system picks a free port, so test programs running side by side do not clash.
        // Binding comes before the thread starts, which makes port_ final before url() can be
        // called.
        port_ = svr_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { svr_.listen_after_bind(); });
        while (!svr_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The order matters: bodies held at a stall point are woken first, then the server is stopped
    // and its thread joined. Without the wake-up a worker would stay in cv_.wait and the join
    // would not return.
    ~RangeServer() {
        release();
        {
            // Setting the flag under mu_ means a waiter cannot test its condition just before the
            // change and then sleep through the notification.
            std::lock_guard lock(mu_);
            closing_ = true;
        }
        cv_.notify_all();
        svr_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // A virtual file of `size` bytes, or a file with the given content.
    void file(const std::string& path, uint64_t size) { set([&] { files_[path] = {size, std::nullopt}; }); }
    // Braced initialisers are evaluated left to right, so size() is read before the content is
    // moved away.
    void file(const std::string& path, std::string content) {
        set([&] { files_[path] = {content.size(), std::move(content)}; });
    }

    // Switches.
    void ignore_ranges(bool on) { set([&] { ignore_ranges_ = on; }); }
    // Applies even to a path with no file, since handle() looks here before it looks in files_; a
    // redirect for the same path comes first.
    void status_for(const std::string& path, int status) { set([&] { status_[path] = status; }); }
    // The target is a path on this server; handle() turns it into a full address with url().
    void redirect(const std::string& from, const std::string& to) { set([&] { redirect_[from] = to; }); }
    // Requests whose range starts at `start`: the connection drops after `after` bytes, `times` times.
    void cut_at(uint64_t start, uint64_t after, int times) { set([&] { cuts_[start] = {after, times}; }); }
    // The first `times` requests whose range starts at `start` get `status` (200: the whole file).
    void fail_first(uint64_t start, int times, int status) { set([&] { fails_[start] = {status, times}; }); }
    // Every body of the path carries one byte more (+1) or less (-1), sent chunked.
    void off_by(const std::string& path, int delta) { set([&] { off_by_[path] = delta; }); }
    // Bodies of the path (only those whose range starts at `range_start`, when given) hold
    // after `after` bytes until release().
    void stall_after(const std::string& path, uint64_t after, std::optional<uint64_t> range_start = std::nullopt) {
        set([&] {
            stall_[path] = {after, range_start};
            // One flag serves all stalled paths: arming any of them makes the others hold as well,
            // and release() frees them together. Clearing stalled_ too makes stalled() report only
            // what happens after this call.
            released_ = false;
            stalled_ = false;
        });
    }
    // The flag stays set until the next stall_after(), so bodies that reach their stall point
    // later pass straight through.
    void release() {
        set([&] { released_ = true; });
        cv_.notify_all();
    }
    // True once a body has reached its stall point.
    bool stalled() {
        std::lock_guard lock(mu_);
        return stalled_;
    }

    // Returns a copy, as workers may append to the log while the test reads it.
    std::vector<Logged> log() {
        std::lock_guard lock(mu_);
        return log_;
    }
    void clear_log() { set([&] { log_.clear(); }); }

private:
    struct File {
        uint64_t size;
        std::optional<std::string> content;
    };
    template <class F>
    void set(F f) {
        // f runs with mu_ held and mu_ is not recursive, so f must not call a member that locks
        // it, such as log() or stalled().
        std::lock_guard lock(mu_);
        f();
    }

    // "bytes=100-199" gives 100 and 199, "bytes=100-" gives 100 and no end. Anything that does not
    // parse gives nullopt, which handle() treats as a request with no range.
    static std::optional<std::pair<uint64_t, std::optional<uint64_t>>> parse_range(const std::string& h) {
        if (h.rfind("bytes=", 0) != 0) return std::nullopt;
        auto dash = h.find('-');
        if (dash == std::string::npos) return std::nullopt;
        try {
            // For a suffix range such as "bytes=-500" the text before the dash is empty, stoull
            // throws, and the whole file is served.
            uint64_t a = std::stoull(h.substr(6, dash - 6));
            std::optional<uint64_t> b;
            if (dash + 1 < h.size()) b = std::stoull(h.substr(dash + 1));
            return std::make_pair(a, b);
        } catch (...) {
            return std::nullopt;
        }
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        // The library's own range handling would slice our answers again.
        const_cast<httplib::Request&>(req).ranges.clear();
        std::string range = req.get_header_value("Range");
        // Held for all the lookups and countdowns below, so two requests arriving together cannot
        // both use up the last count of a switch.
        std::unique_lock lock(mu_);
        // Logged before any decision, so redirected, refused and failing requests appear too.
        log_.push_back({req.path, range});
        if (auto r = redirect_.find(req.path); r != redirect_.end()) {
            res.status = 302;
            res.set_header("Location", url(r->second));
            return;
        }
        if (auto s = status_.find(req.path); s != status_.end()) {
            res.status = s->second;
            res.set_content("error", "text/plain");
            return;
        }
        auto f = files_.find(req.path);
        if (f == files_.end()) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        // A copy, because the body is sent after the lock is gone and a test may replace the entry
        // meanwhile.
        File file = f->second;
        uint64_t start = 0, end = file.size;  // [start, end)
        bool partial = false;
        auto parsed = parse_range(range);
        if (parsed && !ignore_ranges_) {
            start = parsed->first;
            // The header's last byte is inclusive while end is exclusive, hence the + 1:
            // "bytes=900-1999" on a file of 1000 bytes gives end 1000.
            if (parsed->second) end = std::min(file.size, *parsed->second + 1);
            partial = true;
        }
        // A request with no usable range looks up UINT64_MAX, so fail_first(0, ...) leaves plain
        // downloads alone. The requested start is used here, so the count also runs while ranges
        // are ignored.
        if (auto fl = fails_.find(parsed ? parsed->first : UINT64_MAX); fl != fails_.end() && fl->second.second > 0) {
            --fl->second.second;
            if (fl->second.first != 200) {
                res.status = fl->second.first;
                res.set_content("error", "text/plain");
                return;
            }
            start = 0;
            end = file.size;
            partial = false;
        }
        // A start equal to the size is already past the last byte: offset 1000 of a 1000-byte file
        // gets 416.
        if (partial && start >= file.size) {
            res.status = 416;
            return;
        }
        uint64_t cut = UINT64_MAX;
        // Cuts apply to partial answers alone, and the count drops when the request arrives, not
        // when the cut is reached.
        if (auto c = cuts_.find(start); partial && c != cuts_.end() && c->second.second > 0) {
            --c->second.second;
            cut = c->second.first;
        }
        int delta = off_by_.count(req.path) ? off_by_[req.path] : 0;
        uint64_t stall = UINT64_MAX;
        if (auto st = stall_.find(req.path); st != stall_.end() && (!st->second.second || *st->second.second == start))
            stall = st->second.first;
        // produce locks mu_ itself at a stall point, and all it needs from the maps is in locals
        // by now.
        lock.unlock();

        res.status = partial ? 206 : 200;
        if (partial)
            res.set_header("Content-Range", "bytes " + std::to_string(start) + "-" + std::to_string(end - 1) + "/" +
                                                std::to_string(file.size));
        uint64_t len = end - start;
        // Captures by value because the library calls it after handle() has returned. Returning
        // false makes the library drop the connection.
        auto produce = [this, file, start, cut, stall](uint64_t off, uint64_t n, httplib::DataSink& sink) {
            // off: bytes of this body already sent.
            if (off >= cut) return false;
            // The worker sleeps here without holding mu_, so other requests and the test's own
            // calls go on.
            if (off >= stall) {
                std::unique_lock l(mu_);
                stalled_ = true;
                cv_.wait(l, [&] { return released_ || closing_; });
                if (closing_) return false;
            }
            // Blocks end exactly at the stall and cut points. With stall 100000, cut 300000 and
            // 1000000 bytes wanted, the first block is 100000 bytes; after the release one of
            // 200000 follows, and the next call ends the connection.
            uint64_t step = std::min<uint64_t>({n, 256 * 1024, cut - off, off < stall ? stall - off : n});
            // Only files with given content can come up short here; virtual_bytes carries its
            // formula on past the size.
            std::string block = file.content ? file.content->substr(start + off, step) : virtual_bytes(start + off, step);
            if (block.size() < step) block.append(step - block.size(), 'x');  // past the end: an extra byte
            return sink.write(block.data(), block.size());
        };
        if (delta != 0) {
            // A delta of -1 wraps when converted to unsigned, and the sum wraps back: 1000 becomes
            // 999. Chunked sending carries no Content-Length, so the client cannot tell the wrong
            // size from the headers.
            uint64_t total = len + delta;
            res.set_chunked_content_provider("application/octet-stream",
                                             [produce, total](size_t off, httplib::DataSink& sink) {
                                                 // done() sends the closing chunk, so the transfer
                                                 // itself looks complete.
                                                 if (off >= total) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 return produce(off, total - off, sink);
                                             });
        } else {
            // The full length is announced up front, so after a cut the client holds fewer bytes
            // than it was promised.
            res.set_content_provider(len, "application/octet-stream",
                                     [produce](size_t off, size_t n, httplib::DataSink& sink) { return produce(off, n, sink); });
        }
    }

    httplib::Server svr_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::map<std::string, File> files_;
    bool ignore_ranges_ = false;
    std::map<std::string, int> status_;
    std::map<std::string, std::string> redirect_;
    // Range start to bytes sent before the cut and cuts left.
    std::map<uint64_t, std::pair<uint64_t, int>> cuts_;
    // Range start to status and failures left.
    std::map<uint64_t, std::pair<int, int>> fails_;
    std::map<std::string, int> off_by_;
    // Path to bytes sent before the hold and, when set, the one range start it applies to.
    std::map<std::string, std::pair<uint64_t, std::optional<uint64_t>>> stall_;
    // released_ starts true, so nothing is held before the first stall_after().
    bool released_ = true, stalled_ = false, closing_ = false;
    std::vector<Logged> log_;
};

}  // namespace vantry::testkit
