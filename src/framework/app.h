// The application: managed state, plug-ins, the command channel, events and windows.
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "framework/backend.h"
#include "framework/context.h"
#include "framework/invocation.h"
#include "framework/plugin.h"
#include "framework/thread_pool.h"

namespace vantry::fw {

enum class RunEvent { ready, exit_requested, exit };

class App;
using CommandHandler = std::function<bool(App&, const Invocation&)>;
using SetupHook = std::function<void(App&)>;
using RunEventHandler = std::function<void(App&, RunEvent)>;

[[noreturn]] void fatal(const std::string& message);

class App {
public:
    App(Context context, std::unique_ptr<Backend> backend, std::vector<Plugin> plugins,
        std::unordered_map<std::type_index, std::shared_ptr<void>> states, SetupHook setup,
        CommandHandler handler);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    const Context& context() const { return context_; }

    template <class T>
    T& state() const {
        auto it = states_.find(std::type_index(typeid(T)));
        if (it == states_.end()) fatal(std::string("state not managed for type ") + typeid(T).name());
        return *static_cast<T*>(it->second.get());
    }

    // Runs the loop until exit; returns the exit code. Restarts the process when asked to.
    int run(RunEventHandler on_event);

    void exit(int code);
    void request_restart();
    bool restart_requested() const { return restart_.load(); }

    // Thread-safe; never blocks the caller.
    void post(std::function<void()> task);
    void spawn(std::function<void()> task);
    void spawn_blocking(std::function<void()> task);

    // Window requests from any thread: posted, errors ignored.
    void post_window_op(const std::string& label, WindowOp op, json arg = nullptr);
    // Window requests that need an answer: runs on the loop and waits (direct on the loop thread).
    Result<json> window_op(const std::string& label, WindowOp op, json arg = nullptr);
    Status create_window(const WindowConfig& config);
    bool has_window(const std::string& label);
    bool on_loop_thread() const { return std::this_thread::get_id() == loop_thread_; }

    // Events reach only windows that listen to them.
    void emit(const std::string& event, const json& payload);
    // False when that window does not listen to the event (nothing is sent then).
    bool emit_to(const std::string& label, const std::string& event, const json& payload);
    uint64_t listen(const std::string& label, const std::string& event);
    void unlisten(const std::string& label, uint64_t id);
    // The window's page went away (reload or window destroyed): its listeners with it.
    void forget_listeners(const std::string& label);

    // Entry of every page message (any thread).
    void on_page_message(PageMessage message, PageReply reply);
    // Routes one decoded call; public for tests and the headless host.
    void invoke(Invocation inv, bool from_our_pages);

    Backend& backend() { return *backend_; }

private:
    void deliver_event(const std::string& label, const std::string& event, const json& payload);
    void command_thread_loop();

    Context context_;
    std::unique_ptr<Backend> backend_;
    std::map<std::string, Plugin> plugins_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
    SetupHook setup_;
    CommandHandler handler_;
    RunEventHandler on_event_;

    ThreadPool workers_;
    ThreadPool blocking_;
    // Synchronous commands run one at a time, in arrival order, off the window thread.
    ThreadPool command_thread_;

    std::mutex listeners_mu_;
    struct Listener {
        std::string label, event;
    };
    std::map<uint64_t, Listener> listeners_;
    uint64_t next_listener_ = 1;

    std::atomic<int> exit_code_{0};
    std::atomic<bool> restart_{false};
    std::atomic<bool> exiting_{false};
    std::thread::id loop_thread_;
};

class AppBuilder {
public:
    AppBuilder& plugin(Plugin p);
    template <class T>
    AppBuilder& manage(std::shared_ptr<T> value) {
        auto key = std::type_index(typeid(T));
        if (states_.count(key)) fatal(std::string("state for type '") + typeid(T).name() + "' is already being managed");
        states_.emplace(key, std::static_pointer_cast<void>(std::move(value)));
        return *this;
    }
    AppBuilder& setup(SetupHook hook);
    AppBuilder& command_handler(CommandHandler handler);
    std::unique_ptr<App> build(Context context, std::unique_ptr<Backend> backend);

private:
    std::vector<Plugin> plugins_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
    SetupHook setup_;
    CommandHandler handler_;
};

}  // namespace vantry::fw
