/*
 * Runs the application around a backend: its loop, plug-ins, managed states, and the traffic
 * between pages and native code. A page message enters at on_page_message, becomes an Invocation
 * and goes through invoke to a plug-in's command on a worker pool or to the command handler on a
 * single thread. Events go the other way: the listeners are looked up under listeners_mu_ and the
 * delivery is posted to the loop. Calls that need the backend's answer go direct on the loop
 * thread and otherwise post a task and wait for it.
 */
#include "framework/app.h"

#include <set>
#include <vector>

#include "framework/plugins/resource_table.h"
#include "framework/window_events.h"

#include <cstdio>
#include <cstdlib>
#include <future>

namespace vantry::fw {

namespace {
// hardware_concurrency() may return 0 when the number is not known; the floor of 2 covers that and
// lets one plug-in command run while another is busy.
unsigned worker_count() {
    unsigned n = std::thread::hardware_concurrency();
    return n < 2 ? 2 : n;
}

// Bytes that are not valid UTF-8 are replaced in the output; under the default handler dump()
// would throw and the page would get no reply.
std::string answer_text(const Result<json>& r) {
    json out = json::object();
    if (r.ok()) out["ok"] = r.value();
    else out["err"] = r.error();
    return out.dump(-1, ' ', false, json::error_handler_t::replace);
}
}  // namespace

void fatal(const std::string& message) {
    std::fprintf(stderr, "vantry: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

App::App(Context context, std::unique_ptr<Backend> backend, std::vector<Plugin> plugins,
         std::unordered_map<std::type_index, std::shared_ptr<void>> states, SetupHook setup,
         CommandHandler handler)
    : context_(std::move(context)),
      backend_(std::move(backend)),
      states_(std::move(states)),
      setup_(std::move(setup)),
      handler_(std::move(handler)),
      workers_(worker_count()),
      blocking_(16),
      command_thread_(1) {
    // The key is copied from p.name before p is moved, as a pair builds its first member first. Of
    // two plug-ins with the same name the earlier one stays, since emplace does not overwrite.
    for (auto& p : plugins) plugins_.emplace(p.name, std::move(p));
    // From here on the backend is given the member context_; the constructor's `context` has been
    // moved from.
    backend_->attach(context_);
    backend_->set_message_handler([this](PageMessage m, PageReply r) { on_page_message(std::move(m), std::move(r)); });
    backend_->set_window_events({
        [this](const std::string& label, const std::string& event, const json& payload) {
            const bool heard = emit_to(label, event, payload);
            // Folders the user dropped on a page that takes drops may be changed by it.
            if (heard && event == events::kDragDrop && context_.authority && payload.contains("paths")) {
                std::vector<std::string> paths;
                for (const auto& p : payload["paths"])
                    if (p.is_string()) paths.push_back(p.get<std::string>());
                context_.authority->user_chose(paths, Authority::Choice::folders);
            }
            return heard;
        },
        [this](const std::string& label) { forget_listeners(label); },
    });
}

// The pools stop before the states are cleared, because their tasks may reach those through
// state(). After run() this is the second shutdown of command_thread_, so shutdown() has to bear
// being called twice.
App::~App() {
    command_thread_.shutdown();
    workers_.shutdown();
    blocking_.shutdown();
    // Managed states own workers that emit through this app: they end while it is whole.
    states_.clear();
}

int App::run(RunEventHandler on_event) {
    on_event_ = std::move(on_event);
    // Set before the loop starts, as on_loop_thread() reads it without a lock.
    loop_thread_ = std::this_thread::get_id();
    backend_->run([this] {
        // A window that cannot be created is reported on stderr, and the start goes on without it.
        for (const auto& w : context_.windows) {
            auto st = backend_->create_window(w);
            if (!st) std::fprintf(stderr, "vantry: window %s: %s\n", w.label.c_str(), st.error().c_str());
        }
        // plugins_ is a map, so the set-ups run in order of name, not in the order they were
        // added. They come after the windows and before the application's own hook, which may
        // therefore rely on both.
        for (auto& [name, p] : plugins_)
            if (p.setup) p.setup(*this);
        if (setup_) setup_(*this);
        if (on_event_) on_event_(*this, RunEvent::ready);
    });
    // The loop has ended: the final exit event, then the plug-ins' own clean-up.
    if (on_event_) on_event_(*this, RunEvent::exit);
    for (auto& [name, p] : plugins_)
        if (p.on_exit) p.on_exit(*this);
    command_thread_.shutdown();
    return exit_code_.load();
}

// Only the first call posts the quit, but each call stores its code: exit(3) followed by exit(0)
// before run() returns ends with 0.
void App::exit(int code) {
    exit_code_.store(code);
    if (exiting_.exchange(true)) return;
    post([this] {
        if (on_event_) on_event_(*this, RunEvent::exit_requested);
        backend_->quit();
    });
}

void App::request_restart() {
    // Set before exit(), so that a handler of exit_requested already sees restart_requested() as
    // true.
    restart_.store(true);
    exit(0);
}

void App::post(std::function<void()> task) { backend_->post(std::move(task)); }
void App::spawn(std::function<void()> task) { workers_.submit(std::move(task)); }
void App::spawn_blocking(std::function<void()> task) { blocking_.submit(std::move(task)); }

void App::post_window_op(const std::string& label, WindowOp op, json arg) {
    post([this, label, op, arg = std::move(arg)] { (void)backend_->window_op(label, op, arg); });
}

Result<json> App::window_op(const std::string& label, WindowOp op, json arg) {
    // A task posted from the loop thread could not run until this call returned, so waiting for it
    // here would end in the time-out.
    if (on_loop_thread()) return backend_->window_op(label, op, arg);
    // Shared with the task, because the caller may give up first: a late set_value then still has
    // a promise to write to. A timed-out request is not withdrawn and may still take effect.
    auto promise = std::make_shared<std::promise<Result<json>>>();
    auto fut = promise->get_future();
    post([this, label, op, arg = std::move(arg), promise] { promise->set_value(backend_->window_op(label, op, arg)); });
    if (fut.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return Err{"window request timed out"};
    return fut.get();
}

// Hands over as window_op does, with a copy of the config; after a time-out the window may still
// appear.
Status App::create_window(const WindowConfig& config) {
    if (on_loop_thread()) return backend_->create_window(config);
    auto promise = std::make_shared<std::promise<Status>>();
    auto fut = promise->get_future();
    post([this, config, promise] { promise->set_value(backend_->create_window(config)); });
    if (fut.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return Err{"window request timed out"};
    return fut.get();
}

// False can also mean that the loop did not answer within 10 seconds, since a time-out gives an
// empty list.
bool App::has_window(const std::string& label) {
    auto labels = on_loop_thread() ? backend_->window_labels() : [&] {
        auto promise = std::make_shared<std::promise<std::vector<std::string>>>();
        auto fut = promise->get_future();
        post([this, promise] { promise->set_value(backend_->window_labels()); });
        return fut.wait_for(std::chrono::seconds(10)) == std::future_status::ready ? fut.get() : std::vector<std::string>{};
    }();
    for (auto& l : labels)
        if (l == label) return true;
    return false;
}

// Listening twice to the same event gives two ids, and each has to be removed by its own unlisten.
uint64_t App::listen(const std::string& label, const std::string& event) {
    std::lock_guard lock(listeners_mu_);
    uint64_t id = next_listener_++;
    listeners_.emplace(id, Listener{label, event});
    return id;
}

void App::unlisten(const std::string& label, uint64_t id) {
    std::lock_guard lock(listeners_mu_);
    auto it = listeners_.find(id);
    // The label must match too, so one window cannot remove another's listener by its id.
    if (it != listeners_.end() && it->second.label == label) listeners_.erase(it);
}

void App::emit(const std::string& event, const json& payload) {
    // A set, so that a window with three listeners for the event is sent it once. It also lets the
    // lock go before anything is posted.
    std::set<std::string> labels;
    {
        std::lock_guard lock(listeners_mu_);
        for (auto& [id, l] : listeners_)
            if (l.event == event) labels.insert(l.label);
    }
    for (auto& label : labels) deliver_event(label, event, payload);
}

// True means that the delivery was posted, not that the page has received it.
bool App::emit_to(const std::string& label, const std::string& event, const json& payload) {
    bool listening = false;
    {
        std::lock_guard lock(listeners_mu_);
        for (auto& [id, l] : listeners_)
            if (l.event == event && l.label == label) listening = true;
    }
    if (listening) deliver_event(label, event, payload);
    return listening;
}

void App::forget_listeners(const std::string& label) {
    // The page went away: what it had opened goes with it.
    plugins::resources::drop_window(label);
    // Taken only after drop_window, so that whatever ends there does not run under this lock,
    // which emit and emit_to need.
    std::lock_guard lock(listeners_mu_);
    std::erase_if(listeners_, [&](const auto& entry) { return entry.second.label == label; });
}

void App::deliver_event(const std::string& label, const std::string& event, const json& payload) {
    // Built now, since `payload` belongs to the caller and may be gone when the loop runs the
    // task.
    json msg = {{"event", event}, {"payload", payload}};
    post([this, label, msg = std::move(msg)] { backend_->deliver(label, msg); });
}

void App::on_page_message(PageMessage message, PageReply reply) {
    auto sink = [reply](Result<json> r) { reply(answer_text(r)); };
    // For answers that are JSON text already: they are wrapped without being parsed, so [1,2] goes
    // out as {"ok":[1,2]}. The 7 extra bytes are the six before the text and the closing brace.
    auto text_sink = [reply](std::string text) {
        std::string out;
        out.reserve(text.size() + 7);
        out.append("{\"ok\":").append(text).push_back('}');
        reply(out);
    };
    Invocation inv;
    inv.window = message.label;
    inv.reply = std::make_shared<Responder>(std::move(sink), std::move(text_sink));
    if (!json_depth_within(message.text)) {
        inv.reject("invalid command message: nested too deeply");
        return;
    }
    // The parser keeps one value of a key given twice; which one a reader meant is unknowable,
    // so such a message is refused whole (JSON.stringify never writes one).
    std::vector<std::set<std::string>> keys;
    bool twice = false;
    // `keys` holds one set for each open object, so {"a":1,"b":{"a":2}} passes, while
    // {"a":1,"a":2} sets `twice`. The callback keeps every value, and the last argument makes
    // malformed text give a discarded value instead of an exception.
    json parsed = json::parse(
        message.text,
        [&](int, json::parse_event_t event, json& value) {
            if (event == json::parse_event_t::object_start) keys.emplace_back();
            else if (event == json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
            else if (event == json::parse_event_t::key && !keys.empty() && !keys.back().insert(value.get<std::string>()).second)
                twice = true;
            return true;
        },
        false);
    if (twice) {
        inv.reject("invalid command message: a key is given twice");
        return;
    }
    if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("cmd") || !parsed["cmd"].is_string()) {
        inv.reject("invalid command message");
        return;
    }
    inv.name = parsed["cmd"].get<std::string>();
    // Missing or null args are no error here. Anything else that is not an object, an array for
    // example, is only marked, and arg() refuses it once a command asks for a key.
    if (auto it = parsed.find("args"); it != parsed.end() && !it->is_null()) {
        if (it->is_object()) inv.args = *it;
        else inv.bytes_payload = true;
    }
    invoke(std::move(inv), message.from_our_pages);
}

void App::invoke(Invocation inv, bool from_our_pages) {
    static const std::string prefix = "plugin:";
    if (inv.name.rfind(prefix, 0) == 0) {
        if (!context_.authority) {
            inv.reject("Command " + inv.name + " not allowed by ACL");
            return;
        }
        // Asked before the look-up, so that "not found" is told only to a caller the authority has
        // let through.
        if (auto denied = context_.authority->check(inv.window, from_our_pages, inv.name)) {
            inv.reject(*denied);
            return;
        }
        // For "plugin:store|get" the bar is at 12, which gives plug-in "store" (5 characters from
        // 7) and command "get". Without a bar the command is empty.
        auto bar = inv.name.find('|');
        std::string plugin = inv.name.substr(prefix.size(), bar == std::string::npos ? std::string::npos : bar - prefix.size());
        std::string command = bar == std::string::npos ? "" : inv.name.substr(bar + 1);
        auto p = plugins_.find(plugin);
        if (p == plugins_.end() || !p->second.commands.count(command)) {
            inv.reject("Command " + inv.name + " not found");
            return;
        }
        auto& fn = p->second.commands.at(command);
        // `fn` is held by reference: plugins_ is filled in the constructor and not changed
        // afterwards, and the destructor shuts the pool down before the map goes.
        spawn([this, &fn, inv = std::move(inv)] { fn(*this, inv); });
        return;
    }
    if (!from_our_pages) {
        inv.reject("Command " + inv.name + " not allowed by ACL");
        return;
    }
    command_thread_.submit([this, inv = std::move(inv)] {
        // A handler returns false for a name it does not know; once it returns true, the reply is
        // its own duty.
        if (!handler_ || !handler_(*this, inv)) inv.reject("Command " + inv.name + " not found");
    });
}

AppBuilder& AppBuilder::plugin(Plugin p) {
    plugins_.push_back(std::move(p));
    return *this;
}
AppBuilder& AppBuilder::setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
}
AppBuilder& AppBuilder::command_handler(CommandHandler handler) {
    handler_ = std::move(handler);
    return *this;
}
// Moves the collected parts out, so a builder serves for one App.
std::unique_ptr<App> AppBuilder::build(Context context, std::unique_ptr<Backend> backend) {
    return std::make_unique<App>(std::move(context), std::move(backend), std::move(plugins_), std::move(states_),
                                 std::move(setup_), std::move(handler_));
}

}  // namespace vantry::fw
