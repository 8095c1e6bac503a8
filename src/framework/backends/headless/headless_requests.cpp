// Requests of the test browser: pages, the command channel, events and the control requests
// through which tests act as the user (close a window, click the tray, answer a dialog).
#include "framework/backends/headless/headless_internal.h"
#include "framework/window_events.h"

namespace vantry::platform::headless {

// Only queues the request and returns; done is called later by the dialog-answer branch of
// answer_control(). Ids count up from 1, so 0 matches no dialog.
void Headless::show_dialog(const std::string& parent, const fw::DialogRequest& request,
                 std::function<void(Result<json>)> done) {
    std::lock_guard lock(win_mu_);
    dialogs_.push_back({next_dialog_++, parent, request, std::move(done)});
}

// A tray with the same id is replaced. While a tray is listed, destroy_window() does not end the
// program with the last window.
Status Headless::set_tray(const fw::TrayOptions& spec) {
    std::lock_guard lock(win_mu_);
    trays_[spec.id] = spec;
    return ok_status();
}

// An unknown id also reports success.
Status Headless::remove_tray(const std::string& id) {
    std::lock_guard lock(win_mu_);
    trays_.erase(id);
    return ok_status();
}

// Works on a copy of the stream list, so a slow socket does not hold win_mu_ and block every
// window operation. The shared pointers keep the streams alive if the window is destroyed
// meanwhile. Nothing is stored for later: without a window or an open stream the message is lost.
void Headless::deliver(const std::string& label, const json& message) {
    std::vector<std::shared_ptr<http::EventStream>> streams;
    {
        std::lock_guard lock(win_mu_);
        auto it = windows_.find(label);
        if (it == windows_.end()) return;
        streams = it->second.streams;
    }
    // Indent -1 puts the JSON on one line, which the event frame in EventStream::send() needs.
    // Invalid UTF-8 is replaced, where the default handling would throw.
    std::string text = message.dump(-1, ' ', false, json::error_handler_t::replace);
    for (auto& s : streams) s->send(text);
}

// Takes no lock itself: the caller holds win_mu_ as long as w refers into windows_.
json Headless::describe(const WindowState& w) const {
    return {{"label", w.config.label},
            {"url", origin() + "/" + w.config.url + "?vantry-window=" + w.token},
            {"visible", w.visible},
            {"focused", w.focused},
            {"minimized", w.minimized},
            {"maximized", w.maximized},
            {"theme", w.theme},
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

// An empty result means that no window has this token, and handle() relies on that. Once a window
// is destroyed its token stops matching.
std::string Headless::label_for(const std::string& window_token) {
    std::lock_guard lock(win_mu_);
    for (auto& [l, w] : windows_)
        if (!window_token.empty() && w.token == window_token) return l;
    return {};
}

// Called on the connection's own thread. The request is first matched to a window by its token,
// then checked for a credential, then routed by path, with page files as the last case. respond
// may be called here or handed on for later; upgrade keeps the socket open as an event stream
// instead.
void Headless::handle(const http::Request& req, std::function<void(http::Response)> respond,
                      std::function<std::shared_ptr<http::EventStream>()> upgrade) {
    auto cookie = req.headers.count("cookie") ? req.headers.at("cookie") : std::string();
    bool has_run_cookie = cookie.find("vantry_run=" + cookie_token_) != std::string::npos;
    auto wq = req.query.count("vantry-window") ? req.query.at("vantry-window")
                                               : (req.query.count("w") ? req.query.at("w") : std::string());
    std::string label = label_for(wq);
    bool control = req.headers.count("x-vantry-token") && req.headers.at("x-vantry-token") == token_;

    // Every request carries the run's secret: a window token, the cookie it set, or the control header.
    if (!has_run_cookie && label.empty() && !control) return respond({403, "text/plain", {}, "forbidden"});

    if (req.path == "/__vantry/ipc" && req.method == "POST") {
        // The run cookie alone is not enough here: the call has to name its window.
        if (label.empty()) return respond({403, "text/plain", {}, "unknown window"});
        fw::PageMessage m;
        m.label = label;
        auto o = req.headers.find("origin");
        // A missing Origin header counts as foreign.
        m.from_our_pages = o != req.headers.end() && o->second == origin();
        m.text = req.body;
        fw::PageReply reply = [respond](const std::string& text) { respond({200, "application/json", {}, text}); };
        // On true, the message and the reply have been moved into the hold and must not be used
        // again; on false, both are untouched.
        if (hold_if_wanted(m, reply)) return;
        handler_(std::move(m), std::move(reply));
        return;
    }
    if (req.path == "/__vantry/events") {
        if (label.empty()) return respond({403, "text/plain", {}, "unknown window"});
        auto stream = upgrade();
        std::lock_guard lock(win_mu_);
        // Looked up again because the window may have gone since label_for(). In that case the
        // stream is not stored, and its destructor closes the socket.
        if (auto it = windows_.find(label); it != windows_.end()) it->second.streams.push_back(stream);
        return;
    }
    // The windows list is left out because it only reads, under win_mu_: it is answered on this
    // thread even while a task keeps the loop busy.
    if (req.path.rfind("/__vantry/control/", 0) == 0 && req.path != "/__vantry/control/windows") {
        if (!control) return respond({403, "text/plain", {}, "forbidden"});
        // Control requests touch window state: run them on the loop like every window request.
        post([this, req, respond] {
            // The task has its own copies of req and respond, since handle() returns before it
            // runs. The connection thread waits in serve() until respond is called.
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
    // Dereferences ctx_, so attach() has to come before the first page request.
    auto page = fw::serve_page_request(*ctx_, req.path);
    if (!page) return respond({404, "text/plain", {}, page.error()});
    http::Response r;
    r.content_type = page.value().content_type;
    r.body.assign(page.value().body.begin(), page.value().body.end());
    if (!page.value().csp.empty()) r.headers.push_back({"Content-Security-Policy", page.value().csp});
    if (!label.empty()) {
        // Only a request with a valid window token gets the cookie. It then admits the page's
        // further requests, such as scripts and images, whose addresses lack the token.
        r.headers.push_back({"Set-Cookie", "vantry_run=" + cookie_token_ + "; Path=/; HttpOnly; SameSite=Strict"});
        // A new document in this window: the listeners of the previous one are void.
        if (r.content_type == "text/html" && events_.page_reset) post([this, label] { events_.page_reset(label); });
    }
    // Any page reset was posted before this, so it is already queued when the browser receives the
    // new document.
    respond(std::move(r));
}

// Counts the calls of one command and keeps the nth. With nth = 2, the first match raises seen to
// 1 and passes, the second raises it to 2 and is held. While a call is held, later ones pass
// uncounted.
bool Headless::hold_if_wanted(fw::PageMessage& m, fw::PageReply& reply) {
    std::lock_guard lock(hold_mu_);
    if (!hold_ || hold_->held) return false;
    // Parsed without exceptions: broken text gives a value that is no object, so the call goes on
    // to the normal handler.
    json call = json::parse(m.text, nullptr, false);
    if (!call.is_object() || call.value("cmd", std::string()) != hold_->command) return false;
    if (++hold_->seen != hold_->nth) return false;
    hold_->held = true;
    hold_->message = std::move(m);
    hold_->reply = std::move(reply);
    return true;
}

// Runs on the loop thread, posted there by handle(), which turns an error into status 400 and a
// value into 200. The path selects the action.
Result<json> Headless::answer_control(const http::Request& req) {
    // Comes before parsing, so a body that fails this check never reaches the parser.
    if (!json_depth_within(req.body)) return Err{"invalid body"};
    // An empty body counts as {}, so that the lookups below fall back to their defaults.
    json body = req.body.empty() ? json::object() : json::parse(req.body, nullptr, false);
    if (body.is_discarded()) return Err{"invalid body"};
    if (req.path == "/__vantry/control/hold") {  // {command, n}: hold the n-th call of a command
        std::lock_guard lock(hold_mu_);
        // A new hold starts with seen at 0, and without n it waits for the first call.
        CommandHold h;
        h.command = body.value("command", "");
        h.nth = body.value("n", uint64_t{1});
        hold_ = std::move(h);
        return json(nullptr);
    }
    if (req.path == "/__vantry/control/held") {  // whether the call is being held now
        std::lock_guard lock(hold_mu_);
        return json{{"held", hold_ && hold_->held}, {"seen", hold_ ? hold_->seen : 0}};
    }
    if (req.path == "/__vantry/control/release") {  // lets the held call (if any) run; ends the hold
        std::optional<CommandHold> h;
        {
            std::lock_guard lock(hold_mu_);
            // Moving out of an optional leaves it engaged, so reset() is needed to end the hold.
            h = std::move(hold_);
            hold_.reset();
        }
        // Called after hold_mu_ is released, since other command calls need that mutex in
        // hold_if_wanted(). The held call runs on the loop thread, not on that of its connection.
        if (h && h->held) handler_(std::move(h->message), std::move(h->reply));
        return json(nullptr);
    }
    if (req.path == "/__vantry/control/trays") {
        std::lock_guard lock(win_mu_);
        json out = json::array();
        for (auto& [id, t] : trays_)
            out.push_back({{"id", t.id}, {"title", t.title}, {"tooltip", t.tooltip}, {"owner", t.owner},
                           {"visible", t.visible}, {"menu", fw::menu_items_to_json(t.menu)}});
        return out;
    }
    if (req.path == "/__vantry/control/tray-click") {  // {tray, item}: a click on a menu entry
        fw::TrayOptions spec;
        {
            std::lock_guard lock(win_mu_);
            auto it = trays_.find(body.value("tray", ""));
            if (it == trays_.end()) return Err{"no such tray"};
            // Copied so that emit_to can be called without win_mu_.
            spec = it->second;
        }
        // The event goes to the window that owns the tray. The item id is passed on without a
        // check against the menu.
        if (events_.emit_to)
            events_.emit_to(spec.owner, fw::events::kMenuEvent, {{"menu", spec.menu_rid}, {"id", body.value("item", "")}});
        return json(nullptr);
    }
    if (req.path == "/__vantry/control/close") {  // {label}: the user closes a window
        // An unknown label is ignored by request_close(), so the answer is a success either way.
        request_close(body.value("label", ""));
        return json(nullptr);
    }
    if (req.path == "/__vantry/control/drag") {  // {label, type, paths, x, y}: files dragged from another program
        const std::string type = body.value("type", "");
        json position = {{"x", body.value("x", 0.0)}, {"y", body.value("y", 0.0)}};
        json paths = body.contains("paths") && body["paths"].is_array() ? body["paths"] : json::array();
        const char* name = type == "enter"  ? fw::events::kDragEnter
                           : type == "over" ? fw::events::kDragOver
                           : type == "drop" ? fw::events::kDragDrop
                           : type == "leave" ? fw::events::kDragLeave
                                             : nullptr;
        if (!name) return Err{"unknown drag type"};
        // Leave carries null, over only the position, enter and drop both paths and position.
        json payload = type == "leave" ? json(nullptr)
                       : type == "over" ? json{{"position", position}}
                                        : json{{"paths", paths}, {"position", position}};
        // The answer tells the test whether the event was taken; it is false when no emit_to is
        // set.
        const bool heard = events_.emit_to && events_.emit_to(body.value("label", "main"), name, payload);
        return json(heard);
    }
    if (req.path == "/__vantry/control/dialogs") {
        std::lock_guard lock(win_mu_);
        json out = json::array();
        // Listed in the order they were opened; the id is what dialog-answer expects.
        for (auto& d : dialogs_) {
            json filters = json::array();
            for (auto& f : d.request.filters) filters.push_back({{"name", f.name}, {"extensions", f.extensions}});
            out.push_back({{"id", d.id}, {"parent", d.parent}, {"title", d.request.title},
                           {"directory", d.request.directory}, {"multiple", d.request.multiple},
                           {"filters", filters}});
        }
        return out;
    }
    if (req.path == "/__vantry/control/dialog-answer") {  // {id, answer}: what the user picked
        PendingDialog d;
        {
            std::lock_guard lock(win_mu_);
            auto it = std::find_if(dialogs_.begin(), dialogs_.end(),
                                   [&](auto& x) { return x.id == body.value("id", uint64_t{0}); });
            if (it == dialogs_.end()) return Err{"no such dialog"};
            // Taken out of the list under the lock, so done can run only once: a second answer
            // with the same id finds no dialog.
            d = std::move(*it);
            dialogs_.erase(it);
        }
        // Called without win_mu_, because done may open another dialog and show_dialog() locks it.
        // A missing answer is passed on as null.
        d.done(body.contains("answer") ? body["answer"] : json(nullptr));
        return json(nullptr);
    }
    return Err{"unknown control request"};
}

}  // namespace vantry::platform::headless
