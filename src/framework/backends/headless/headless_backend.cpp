/*
 * Runs the program's main loop and keeps the recorded state of its windows. run() starts the HTTP
 * server, then carries out queued tasks one at a time on the calling thread; post() and quit()
 * feed that loop from other threads. Two mutexes split the shared state: mu_ guards the task queue
 * and the quit flag, win_mu_ guards windows, trays and dialogs. Neither is recursive, so tasks and
 * callbacks are called with both released. A window ends in destroy_window(), reached through
 * window_op() or request_close(), and the loop is told to quit once no window and no tray is left.
 */
#include <cstdlib>

#include "framework/backends/headless/headless_internal.h"

namespace vantry::platform {
namespace headless {

void Headless::run(const std::function<void()>& on_ready) {
    // Tests that restart the host ask for the same port, so the browser keeps the same origin
    // and finds its local storage again.
    uint16_t fixed = 0;
    // Port 0, which strtoul also gives for text without digits, lets the system pick a free port;
    // port() then tells which one.
    if (const char* p = std::getenv("VANTRY_TEST_HOST_PORT")) fixed = static_cast<uint16_t>(std::strtoul(p, nullptr, 10));
    server_ = std::make_unique<http::Server>(
        [this](auto& req, auto respond, auto upgrade) { handle(req, std::move(respond), std::move(upgrade)); }, fixed);
    loop_thread_ = std::this_thread::get_id();
    // The server exists by now, so on_ready can already read port(). Tasks it posts wait until the
    // loop below starts.
    on_ready();
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mu_);
            cv_.wait(lock, [&] { return quit_ || !tasks_.empty(); });
            // Leaves only once the queue is empty, so tasks posted before quit() still run.
            if (quit_ && tasks_.empty()) break;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Called without mu_, so a task may itself call post() or quit().
        task();
    }
    // Stopping comes first because it joins the connection threads: after it no request can add a
    // stream while the streams are closed below. It also ends the wait of a control request whose
    // task was posted too late to run.
    server_->stop();
    std::lock_guard lock(win_mu_);
    for (auto& [l, w] : windows_)
        for (auto& s : w.streams) s->close();
}

void Headless::post(std::function<void()> task) {
    {
        std::lock_guard lock(mu_);
        tasks_.push_back(std::move(task));
    }
    cv_.notify_one();
}

void Headless::quit() {
    {
        std::lock_guard lock(mu_);
        quit_ = true;
    }
    cv_.notify_one();
}

Status Headless::create_window(const fw::WindowConfig& c) {
    std::lock_guard lock(win_mu_);
    if (windows_.count(c.label)) return Err{"a window with label `" + c.label + "` already exists"};
    WindowState w;
    w.config = c;
    // Goes into the page's address, where label_for() uses it to tell which window a request came
    // from.
    w.token = random_token();
    w.visible = c.visible;
    w.focused = c.visible && c.focus;
    w.width = c.width;
    w.height = c.height;
    w.min_width = c.min_width;
    w.min_height = c.min_height;
    if (c.center) {
        // An 800 by 600 window lands at x = (1920 - 800) / 2 = 560 and y = (1040 - 600) / 2 = 220.
        // The height is that of the work area, not of the whole screen.
        w.x = (kScreenW - w.width) / 2;
        w.y = (kWorkH - w.height) / 2;
    }
    windows_.emplace(c.label, std::move(w));
    return ok_status();
}

std::vector<std::string> Headless::window_labels() {
    std::lock_guard lock(win_mu_);
    std::vector<std::string> out;
    for (auto& [l, w] : windows_) out.push_back(l);
    return out;
}

// An unknown label is ignored, so a second call for the same window does nothing. A deliver() that
// copied the stream list earlier may still hold a stream closed here; its send() then returns
// false.
void Headless::destroy_window(const std::string& label) {
    bool none_left = false;
    {
        std::lock_guard lock(win_mu_);
        auto it = windows_.find(label);
        if (it == windows_.end()) return;
        for (auto& s : it->second.streams) s->close();
        windows_.erase(it);
        none_left = windows_.empty() && trays_.empty();
    }
    if (events_.page_reset) events_.page_reset(label);
    // As on the desktop: with no window and no tray icon nothing could bring the program back.
    if (none_left) quit();
}

void Headless::request_close(const std::string& label) {
    uint64_t id;
    {
        std::lock_guard lock(win_mu_);
        auto it = windows_.find(label);
        if (it == windows_.end()) return;
        // Ids start at 1, so 0 can mean that no close is pending. A newer request overwrites the
        // id: after requests 1 and 2, only 2 confirms.
        id = it->second.pending_close = next_close_++;
    }
    bool heard = events_.emit_to && events_.emit_to(label, fw::events::kCloseRequested, {{"requestId", id}});
    if (!heard) destroy_window(label);
}

// Close and destroy are settled before the main lock is taken, because destroy_window() and
// request_close() lock win_mu_ themselves.
Result<json> Headless::window_op(const std::string& label, fw::WindowOp op, const json& arg) {
    if (op == fw::WindowOp::close || op == fw::WindowOp::destroy) {
        bool confirmed = false;
        {
            std::lock_guard lock(win_mu_);
            auto it = windows_.find(label);
            if (it == windows_.end()) return Err{"window not found"};
            // A close is final only when it brings back the pending id. If the page was asked with
            // requestId 7, a close with {"requestId": 7} removes the window, while a plain close
            // asks the page again under a new id.
            confirmed = op == fw::WindowOp::destroy ||
                        (arg.is_object() && it->second.pending_close != 0 &&
                         arg.value("requestId", uint64_t{0}) == it->second.pending_close);
        }
        if (confirmed) destroy_window(label);
        else request_close(label);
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
        // A hidden window cannot take the focus.
        case WindowOp::set_focus: w.focused = w.visible; return json(nullptr);
        case WindowOp::minimize: w.minimized = true; return json(nullptr);
        case WindowOp::toggle_maximize: w.maximized = !w.maximized; return json(nullptr);
        case WindowOp::is_visible: return json(w.visible);
        case WindowOp::is_minimized: return json(w.minimized);
        case WindowOp::is_focused: return json(w.focused);
        case WindowOp::set_theme: w.theme = arg; return json(nullptr);
        case WindowOp::inner_position: return json{{"x", w.x}, {"y", w.y}};
        case WindowOp::is_maximized: return json(w.maximized);
        case WindowOp::start_dragging: return json(nullptr);
        case WindowOp::set_background_color: return json(nullptr);
        case WindowOp::set_size:
            // The minimum wins over the request: with min_width 400, a width of 300 is recorded as
            // 400. A missing key keeps the present size.
            w.width = std::max(arg.value("width", w.width), w.min_width.value_or(0));
            w.height = std::max(arg.value("height", w.height), w.min_height.value_or(0));
            return json(nullptr);
        case WindowOp::set_min_size:
            // Null lifts both limits. Otherwise a missing key means 0, and the present size stays
            // as it is until the next set_size applies the new minimum.
            if (arg.is_null()) w.min_width = w.min_height = std::nullopt;
            else {
                w.min_width = arg.value("width", 0.0);
                w.min_height = arg.value("height", 0.0);
            }
            return json(nullptr);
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

}  // namespace headless

std::unique_ptr<HeadlessBackend> make_headless_backend() { return std::make_unique<headless::Headless>(); }

}  // namespace vantry::platform
