/*
 * Stands in for a desktop with windows, trays and dialogs kept as records in memory, and pages and
 * tests talking to them over a local HTTP server. Each request enters through handle(), which
 * checks its secret, then answers it, turns it into an event stream or posts a task to the loop in
 * run(). Messages to pages go the other way, through deliver() and the window's open streams.
 * Window, tray and dialog state is shared under win_mu_, the task queue under mu_. The context and
 * the message handler must be set before requests that need them arrive, because handle() uses
 * both unchecked.
 */
#include "platform/headless/headless_backend.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <random>

#include <algorithm>

#include "framework/protocol.h"
#include "framework/window_events.h"
#include "platform/headless/http_server.h"

namespace vantry::platform {

namespace {

// Sixteen divides the generator's range evenly, so each hex digit is equally likely and carries 4
// bits: 32 digits make 128 bits. Used for the run's token and for each window's own.
std::string random_token() {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 32; ++i) s.push_back(hex[rd() % 16]);
    return s;
}

// Guarded by the backend's win_mu_. The token is how a request names its window: it travels in the
// page's URL and label_for() turns it back into the label.
struct WindowState {
    fw::WindowConfig config;
    std::string token;
    bool visible = false, focused = false, minimized = false, maximized = false;
    double width = 800, height = 600, x = 0, y = 0;
    std::optional<double> min_width, min_height;
    // Id of the latest unanswered close request, 0 when none was made. Ids start at 1, so 0 cannot
    // be mistaken for a real one.
    uint64_t pending_close = 0;
    // Shared pointers, so that deliver() can copy the list and keep sending after it has let go of
    // the lock.
    std::vector<std::shared_ptr<http::EventStream>> streams;
};

// A dialog parked until the control endpoint answers it; `done` is then called once, outside the
// lock.
struct PendingDialog {
    uint64_t id;
    std::string parent;
    fw::DialogRequest request;
    std::function<void(Result<json>)> done;
};

// The work area is 40 lower than the screen, and centring uses it for the height: an 800 by 600
// window lands at x = (1920 - 800) / 2 = 560, y = (1040 - 600) / 2 = 220.
constexpr double kScreenW = 1920, kScreenH = 1080, kWorkH = 1040;

// No method holds both mutexes at once, and the callbacks in events_ and the dialogs' `done` run
// with neither held, since they may call back into this class and the mutexes are not recursive.
// Keep it so when adding methods.
class Headless : public HeadlessBackend {
public:
    Headless() : token_(random_token()) {}

    // Stays 0 until run() has made the server, so origin() and the window URLs are only meaningful
    // after that.
    uint16_t port() const override { return server_ ? server_->port() : 0; }
    std::string token() const override { return token_; }
    void attach(const fw::Context& ctx) override { ctx_ = &ctx; }
    void set_message_handler(fw::PageMessageHandler h) override { handler_ = std::move(h); }
    void set_window_events(fw::WindowEvents e) override { events_ = std::move(e); }

    // Dialogs wait until a test answers them through the control endpoint.
    void show_dialog(const std::string& parent, const fw::DialogRequest& request,
                     std::function<void(Result<json>)> done) override {
        std::lock_guard lock(win_mu_);
        dialogs_.push_back({next_dialog_++, parent, request, std::move(done)});
    }
    Status set_tray(const fw::TraySpec& spec) override {
        std::lock_guard lock(win_mu_);
        // A second spec with the same id replaces the first, which is how a tray is updated.
        trays_[spec.id] = spec;
        return ok_status();
    }
    Status remove_tray(const std::string& id) override {
        std::lock_guard lock(win_mu_);
        trays_.erase(id);
        return ok_status();
    }

    // The server is made before on_ready, so the callback can already ask for the port. The
    // calling thread then becomes the loop and stays here until quit().
    void run(const std::function<void()>& on_ready) override {
        server_ = std::make_unique<http::Server>([this](auto& req, auto respond, auto upgrade) {
            handle(req, std::move(respond), std::move(upgrade));
        });
        loop_thread_ = std::this_thread::get_id();
        on_ready();
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mu_);
                cv_.wait(lock, [&] { return quit_ || !tasks_.empty(); });
                // Quitting waits for an empty queue: tasks posted before quit(), and those that
                // they post in turn, still run.
                if (quit_ && tasks_.empty()) break;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            // Run without mu_, because a task may itself call post() or quit(), which lock it.
            task();
        }
        server_->stop();
        std::lock_guard lock(win_mu_);
        // Ends the streams of windows still open at exit; a window destroyed earlier had its
        // streams closed by destroy_window().
        for (auto& [l, w] : windows_)
            for (auto& s : w.streams) s->close();
    }

    void post(std::function<void()> task) override {
        {
            std::lock_guard lock(mu_);
            tasks_.push_back(std::move(task));
        }
        cv_.notify_one();
    }

    void quit() override {
        {
            std::lock_guard lock(mu_);
            // Only raises the flag; run() notices it once the queue is drained, so this can be
            // called from inside a task.
            quit_ = true;
        }
        cv_.notify_one();
    }

    Status create_window(const fw::WindowConfig& c) override {
        std::lock_guard lock(win_mu_);
        // Labels are the key for every window call, so a duplicate is refused and the existing
        // window is left as it was.
        if (windows_.count(c.label)) return Err{"a window with label `" + c.label + "` already exists"};
        WindowState w;
        w.config = c;
        w.token = random_token();
        w.visible = c.visible;
        // A window created hidden cannot hold the focus; set_focus in window_op() keeps the same
        // rule.
        w.focused = c.visible && c.focus;
        w.width = c.width;
        w.height = c.height;
        w.min_width = c.min_width;
        w.min_height = c.min_height;
        if (c.center) {
            w.x = (kScreenW - w.width) / 2;
            w.y = (kWorkH - w.height) / 2;
        }
        windows_.emplace(c.label, std::move(w));
        return ok_status();
    }

    std::vector<std::string> window_labels() override {
        std::lock_guard lock(win_mu_);
        std::vector<std::string> out;
        for (auto& [l, w] : windows_) out.push_back(l);
        return out;
    }

    Result<json> window_op(const std::string& label, fw::WindowOp op, const json& arg) override;

    // Sends to every stream of the window, or does nothing when the label is unknown. The list is
    // copied first so that a slow reader does not hold up other users of win_mu_.
    void deliver(const std::string& label, const json& message) override {
        std::vector<std::shared_ptr<http::EventStream>> streams;
        {
            std::lock_guard lock(win_mu_);
            auto it = windows_.find(label);
            if (it == windows_.end()) return;
            streams = it->second.streams;
        }
        // Indent -1 keeps the JSON on one line. With `replace`, invalid UTF-8 becomes the
        // replacement character, where the default handler would throw.
        std::string text = message.dump(-1, ' ', false, json::error_handler_t::replace);
        for (auto& s : streams) s->send(text);
    }

private:
    void handle(const http::Request& req, std::function<void(http::Response)> respond,
                std::function<std::shared_ptr<http::EventStream>()> upgrade);
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port()); }
    // An empty result means no such window. The empty token is ruled out explicitly, as it is what
    // handle() passes when the request names none.
    std::string label_for(const std::string& window_token) {
        std::lock_guard lock(win_mu_);
        for (auto& [l, w] : windows_)
            if (!window_token.empty() && w.token == window_token) return l;
        return {};
    }
    // Takes no lock: the caller must hold win_mu_. The URL includes the window's token, so whoever
    // reads the list can open the page as that window. Absent minimum sizes appear as null.
    json describe(const WindowState& w) const {
        return {{"label", w.config.label},
                {"url", origin() + "/" + w.config.url + "?vantry-window=" + w.token},
                {"visible", w.visible},
                {"focused", w.focused},
                {"minimized", w.minimized},
                {"maximized", w.maximized},
                {"width", w.width},
                {"height", w.height},
                {"x", w.x},
                {"y", w.y},
                {"minWidth", w.min_width ? json(*w.min_width) : json(nullptr)},
                {"minHeight", w.min_height ? json(*w.min_height) : json(nullptr)},
                {"decorations", w.config.decorations},
                {"transparent", w.config.transparent},
                {"alwaysOnTop", w.config.always_on_top},
                {"skipTaskbar", w.config.skip_taskbar},
                {"resizable", w.config.resizable}};
    }

    // Loop thread: closes a window whose page let it go, or that nobody asked.
    void destroy_window(const std::string& label);
    void request_close(const std::string& label);
    Result<json> answer_control(const http::Request& req);

    // Not owned; the context given to attach() must outlive the requests that are served from it.
    const fw::Context* ctx_ = nullptr;
    fw::PageMessageHandler handler_;
    fw::WindowEvents events_;
    std::vector<PendingDialog> dialogs_;
    uint64_t next_dialog_ = 1;
    // Starts at 1 because a pending_close of 0 means that no request is open.
    uint64_t next_close_ = 1;
    std::map<std::string, fw::TraySpec> trays_;
    std::string token_;
    std::unique_ptr<http::Server> server_;
    std::thread::id loop_thread_;

    // Guards tasks_ and quit_ only.
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> tasks_;
    bool quit_ = false;

    // Guards windows_, trays_, dialogs_ and the two id counters.
    std::mutex win_mu_;
    std::map<std::string, WindowState> windows_;
};

// An unknown label returns early, so destroying a window twice resets no page and cannot trigger a
// second quit.
void Headless::destroy_window(const std::string& label) {
    bool none_left = false;
    {
        std::lock_guard lock(win_mu_);
        auto it = windows_.find(label);
        if (it == windows_.end()) return;
        for (auto& s : it->second.streams) s->close();
        windows_.erase(it);
        // Decided under the same lock as the removal, so the answer matches the state this call
        // left behind. A remaining tray icon keeps the program running without windows.
        none_left = windows_.empty() && trays_.empty();
    }
    if (events_.page_reset) events_.page_reset(label);
    // As on the desktop: with no window and no tray icon nothing could bring the program back.
    if (none_left) quit();
}

// Asks the page first: it gets an id and is expected to send it back with WindowOp::close when it
// agrees. Each new request overwrites the pending id, so after requests 1 and 2 only an answer
// with 2 closes the window.
void Headless::request_close(const std::string& label) {
    uint64_t id;
    {
        std::lock_guard lock(win_mu_);
        auto it = windows_.find(label);
        if (it == windows_.end()) return;
        id = it->second.pending_close = next_close_++;
    }
    // A missing emit_to, or one that returns false, counts as nobody listening, and the window
    // then closes at once instead of waiting for an answer that would not come.
    bool heard = events_.emit_to && events_.emit_to(label, fw::events::kCloseRequested, {{"requestId", id}});
    if (!heard) destroy_window(label);
}

Result<json> Headless::window_op(const std::string& label, fw::WindowOp op, const json& arg) {
    // Handled ahead of the lock below, because destroy_window() and request_close() take win_mu_
    // themselves.
    if (op == fw::WindowOp::close || op == fw::WindowOp::destroy) {
        bool confirmed = false;
        {
            std::lock_guard lock(win_mu_);
            auto it = windows_.find(label);
            if (it == windows_.end()) return Err{"window not found"};
            // Destroy needs no consent. Close needs the id of the latest request: with 3 pending,
            // requestId 3 destroys the window, while 2 or none starts a new request. The test
            // against 0 matters because a missing requestId also reads as 0 and would otherwise
            // match a window that was never asked.
            confirmed = op == fw::WindowOp::destroy ||
                        (arg.is_object() && it->second.pending_close != 0 &&
                         arg.value("requestId", uint64_t{0}) == it->second.pending_close);
        }
        if (confirmed) destroy_window(label);
        else request_close(label);
        // Null comes back in both cases, so it does not tell the caller that the window is gone.
        return json(nullptr);
    }
    std::lock_guard lock(win_mu_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return Err{"window not found"};
    WindowState& w = it->second;
    using fw::WindowOp;
    switch (op) {
        case WindowOp::show: w.visible = true; return json(nullptr);
        case WindowOp::hide: w.visible = false; w.focused = false; return json(nullptr);
        case WindowOp::unminimize: w.minimized = false; return json(nullptr);
        // Focusing a hidden window leaves it unfocused rather than failing.
        case WindowOp::set_focus: w.focused = w.visible; return json(nullptr);
        case WindowOp::minimize: w.minimized = true; return json(nullptr);
        case WindowOp::toggle_maximize: w.maximized = !w.maximized; return json(nullptr);
        case WindowOp::is_visible: return json(w.visible);
        case WindowOp::is_minimized: return json(w.minimized);
        case WindowOp::is_focused: return json(w.focused);
        case WindowOp::inner_position: return json{{"x", w.x}, {"y", w.y}};
        case WindowOp::is_maximized: return json(w.maximized);
        case WindowOp::start_dragging: return json(nullptr);
        case WindowOp::set_size:
            // A missing field keeps the current size, and the minimum wins over a smaller request:
            // width 300 with a minimum of 400 gives 400. Without a minimum the floor is 0.
            w.width = std::max(arg.value("width", w.width), w.min_width.value_or(0));
            w.height = std::max(arg.value("height", w.height), w.min_height.value_or(0));
            return json(nullptr);
        case WindowOp::set_min_size:
            // Null lifts both limits; in an object, a missing side becomes 0, which limits
            // nothing. The current size is not touched: the new minimum counts from the next
            // set_size.
            if (arg.is_null()) w.min_width = w.min_height = std::nullopt;
            else {
                w.min_width = arg.value("width", 0.0);
                w.min_height = arg.value("height", 0.0);
            }
            return json(nullptr);
        // There is no frame around a headless window, so both sizes are the same, as are the two
        // positions.
        case WindowOp::outer_size:
        case WindowOp::inner_size: return json{{"width", w.width}, {"height", w.height}};
        case WindowOp::scale_factor: return json(1.0);
        case WindowOp::center:
            w.x = (kScreenW - w.width) / 2;
            w.y = (kWorkH - w.height) / 2;
            return json(nullptr);
        case WindowOp::set_position:
            w.x = arg.value("x", w.x);
            w.y = arg.value("y", w.y);
            return json(nullptr);
        case WindowOp::outer_position: return json{{"x", w.x}, {"y", w.y}};
        case WindowOp::current_monitor:
        case WindowOp::primary_monitor:
            return json{{"name", "headless"},
                        {"scaleFactor", 1.0},
                        {"position", {{"x", 0}, {"y", 0}}},
                        {"size", {{"width", kScreenW}, {"height", kScreenH}}},
                        {"workArea", {{"position", {{"x", 0}, {"y", 0}}}, {"size", {{"width", kScreenW}, {"height", kWorkH}}}}}};
        default: return Err{"window operation not supported"};
    }
}

void Headless::handle(const http::Request& req, std::function<void(http::Response)> respond,
                      std::function<std::shared_ptr<http::EventStream>()> upgrade) {
    auto cookie = req.headers.count("cookie") ? req.headers.at("cookie") : std::string();
    // The header can hold several cookies in one string, hence a search instead of a comparison.
    bool has_run_cookie = cookie.find("vantry_run=" + token_) != std::string::npos;
    // The long parameter name wins when both are present; the short one is an alternative.
    auto wq = req.query.count("vantry-window") ? req.query.at("vantry-window")
                                               : (req.query.count("w") ? req.query.at("w") : std::string());
    std::string label = label_for(wq);
    bool control = req.headers.count("x-vantry-token") && req.headers.at("x-vantry-token") == token_;

    // Every request carries the run's secret: a window token, the cookie it set, or the control header.
    if (!has_run_cookie && label.empty() && !control) return respond({403, "text/plain", {}, "forbidden"});

    if (req.path == "/__vantry/ipc" && req.method == "POST") {
        // The cookie or the control header passes the check above, but neither says which window
        // is speaking, and a message needs a label.
        if (label.empty()) return respond({403, "text/plain", {}, "unknown window"});
        fw::PageMessage m;
        m.label = label;
        auto o = req.headers.find("origin");
        // False when the Origin header is missing as well as when it differs; the handler receives
        // the message either way, with this mark.
        m.from_our_pages = o != req.headers.end() && o->second == origin();
        m.text = req.body;
        // `respond` is copied into the callback, so the handler may answer after this method has
        // returned.
        handler_(std::move(m), [respond](const std::string& text) { respond({200, "application/json", {}, text}); });
        return;
    }
    if (req.path == "/__vantry/events") {
        if (label.empty()) return respond({403, "text/plain", {}, "unknown window"});
        auto stream = upgrade();
        std::lock_guard lock(win_mu_);
        // label_for() has released the lock since, so the window may have been destroyed meanwhile
        // and is looked up again.
        if (auto it = windows_.find(label); it != windows_.end()) it->second.streams.push_back(stream);
        return;
    }
    // The window list is left out because it only reads under win_mu_ and is answered directly
    // further down, without waiting for the loop.
    if (req.path.rfind("/__vantry/control/", 0) == 0 && req.path != "/__vantry/control/windows") {
        if (!control) return respond({403, "text/plain", {}, "forbidden"});
        // Control requests touch window state: run them on the loop like every window request.
        post([this, req, respond] {
            auto r = answer_control(req);
            if (r) respond({200, "application/json", {}, r.value().dump()});
            else respond({400, "text/plain", {}, r.error()});
        });
        return;
    }
    if (req.path == "/__vantry/control/windows") {
        if (!control) return respond({403, "text/plain", {}, "forbidden"});
        json out = json::array();
        {
            std::lock_guard lock(win_mu_);
            for (auto& [l, w] : windows_) out.push_back(describe(w));
        }
        return respond({200, "application/json", {}, out.dump()});
    }
    if (req.method != "GET") return respond({400, "text/plain", {}, "bad request"});
    auto page = fw::serve_page_request(*ctx_, req.path);
    if (!page) return respond({404, "text/plain", {}, page.error()});
    http::Response r;
    r.content_type = page.value().content_type;
    r.body.assign(page.value().body.begin(), page.value().body.end());
    if (!page.value().csp.empty()) r.headers.push_back({"Content-Security-Policy", page.value().csp});
    // Only a request that names its window gets the cookie. The scripts, styles and images that
    // the page then loads carry no window token in their URLs and pass the check through this
    // cookie.
    if (!label.empty()) {
        r.headers.push_back({"Set-Cookie", "vantry_run=" + token_ + "; Path=/; HttpOnly; SameSite=Strict"});
        // A new document in this window: the listeners of the previous one are void.
        if (r.content_type == "text/html" && events_.page_reset) post([this, label] { events_.page_reset(label); });
    }
    respond(std::move(r));
}

// Runs as a task on the loop. An empty body counts as an empty object, and parsing with exceptions
// off yields a discarded value for bad JSON, which becomes an error and so a 400 reply.
Result<json> Headless::answer_control(const http::Request& req) {
    json body = req.body.empty() ? json::object() : json::parse(req.body, nullptr, false);
    if (body.is_discarded()) return Err{"invalid body"};
    if (req.path == "/__vantry/control/trays") {
        std::lock_guard lock(win_mu_);
        json out = json::array();
        for (auto& [id, t] : trays_)
            out.push_back({{"id", t.id}, {"title", t.title}, {"tooltip", t.tooltip}, {"owner", t.owner},
                           {"visible", t.visible}, {"menu", fw::menu_items_to_json(t.menu)}});
        return out;
    }
    if (req.path == "/__vantry/control/tray-click") {  // {tray, item}: a click on a menu entry
        fw::TraySpec spec;
        {
            std::lock_guard lock(win_mu_);
            auto it = trays_.find(body.value("tray", ""));
            if (it == trays_.end()) return Err{"no such tray"};
            // Copied so that the event can be sent after the lock is released, even if the tray is
            // removed in between.
            spec = it->second;
        }
        if (events_.emit_to)
            events_.emit_to(spec.owner, fw::events::kMenuEvent, {{"menu", spec.menu_rid}, {"id", body.value("item", "")}});
        return json(nullptr);
    }
    if (req.path == "/__vantry/control/close") {  // {label}: the user closes a window
        // Takes the same path as a close without a confirmed id, so the page can still hold the
        // window open. The reply is null whether or not the label exists.
        request_close(body.value("label", ""));
        return json(nullptr);
    }
    if (req.path == "/__vantry/control/dialogs") {
        std::lock_guard lock(win_mu_);
        json out = json::array();
        for (auto& d : dialogs_)
            out.push_back({{"id", d.id}, {"parent", d.parent}, {"title", d.request.title},
                           {"directory", d.request.directory}, {"multiple", d.request.multiple}});
        return out;
    }
    if (req.path == "/__vantry/control/dialog-answer") {  // {id, answer}: what the user picked
        PendingDialog d;
        {
            std::lock_guard lock(win_mu_);
            auto it = std::find_if(dialogs_.begin(), dialogs_.end(),
                                   [&](auto& x) { return x.id == body.value("id", uint64_t{0}); });
            if (it == dialogs_.end()) return Err{"no such dialog"};
            // Taken out of the list before `done` runs, so a dialog is answered once, and the
            // callback may open another one, which needs the lock.
            d = std::move(*it);
            dialogs_.erase(it);
        }
        // Without an "answer" field the dialog gets null.
        d.done(body.contains("answer") ? body["answer"] : json(nullptr));
        return json(nullptr);
    }
    return Err{"unknown control request"};
}

}  // namespace

std::unique_ptr<HeadlessBackend> make_headless_backend() { return std::make_unique<Headless>(); }

}  // namespace vantry::platform
