/*
 * Assembles the application and carries it through start, second launch and exit.
 * build_application registers the shared states, the setup hook and the command handler, then
 * creates the context and the app. app_setup starts the background threads, and on_run_event ends
 * them together with the document workers and the model server. These functions reach their shared
 * objects through app.state, so each must be registered with the builder before the app is built.
 */
#include "main/lifecycle.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "autosort/autosort.h"
#include "context/application_context.h"
#include "context/config.h"
#include "extract/worker_pool.h"
#include "context/http_scope.h"
#include "guard/chosen.h"
#include "guard/write_rule.h"
#include "localai/folder.h"
#include "localai/supervisor.h"
#include "main/dispatch.h"
#include "main/localai_commands.h"
#include "main/plugins.h"
#include "main/updater_cleanup.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace vantry {

bool has_background_flag(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "--background") return true;
    return false;
}

bool started_in_background() { return has_background_flag(platform::process_arguments()); }

// Focus comes last, since a window that is still hidden or minimized cannot take it.
void show_main_window(fw::App& app) {
    app.post_window_op("main", fw::WindowOp::show);
    app.post_window_op("main", fw::WindowOp::unminimize);
    app.post_window_op("main", fw::WindowOp::set_focus);
}

// Shows the main window if it is still hidden four seconds after the start. Nobody notifies the
// local condition variable and its predicate stays false, so only the timeout or a stop request
// ends the wait; a plain sleep would hold up the join at exit.
void show_window_fallback(std::stop_token stop, fw::App* app) {
    std::mutex mu;
    std::condition_variable_any cv;
    std::unique_lock lock(mu);
    cv.wait_for(lock, stop, std::chrono::seconds(4), [] { return false; });
    if (stop.stop_requested()) return;
    auto visible = app->window_op("main", fw::WindowOp::is_visible);
    // Only a definite "not visible" leads to showing the window. A failed query or an answer that
    // is no boolean leaves it alone.
    if (!visible || !visible.value().is_boolean() || visible.value().get<bool>()) return;
    show_main_window(*app);
}

// Returns only when both threads have ended. A second call finds empty threads and does nothing.
void StartupThreads::stop() {
    // Assigning an empty thread asks the old one to stop and joins it.
    fallback = {};
    cleanup = {};
}

void app_setup(fw::App& app) {
    auto& threads = app.state<StartupThreads>();
    // A background start is meant to stay hidden, so it gets no fallback. The thread holds a bare
    // pointer to the app and must be joined while the app still exists, which on_run_event sees
    // to.
    if (!started_in_background()) threads.fallback = std::jthread(show_window_fallback, &app);
    threads.cleanup = std::jthread(clean_stale_updater_temp);
    localai::imp::spawn_idle_watcher(app.state<localai::LocalAiState>());
}

void on_run_event(fw::App& app, fw::RunEvent event) {
    if (event != fw::RunEvent::exit) return;
    // The loop is gone: nothing may reach for its windows any more; idle document workers and
    // the model server end now.
    app.state<StartupThreads>().stop();
    extract::close_idle_document_workers();
    localai::imp::shutdown(app.state<localai::LocalAiState>());
}

// The second launch's arguments are ignored: even one with --background brings the window forward.
void on_second_instance(fw::App& app, const std::vector<std::string>&, const std::string&) { show_main_window(app); }

void quit_app(fw::App& app) { app.exit(0); }

namespace {

// What no page may change: the program file's folder, the local AI folder and the web view's;
// the last two no page may read either.
void record_program_folders(const localai::LocalAiEnv& env) {
    const std::string id(context::kIdentifier);
    std::string program = platform::executable_path();
    // Cuts the file name off: "/opt/x/prog" becomes "/opt/x", so the rule covers the whole folder
    // and not just the program file.
    program = program.substr(0, program.find_last_of('/'));
    std::vector<std::string> private_folders{platform::webview_data_dir(id), platform::app_cache_dir(id) + "/webview"};
    if (auto ai = localai::imp::ai_dir(env)) private_folders.push_back(ai.value().string());
    guard::set_program_folders({program}, std::move(private_folders));
}

// The folders the user chose natively stay chosen across starts, in a record of the program's
// data folder, which no page may read or write.
void keep_chosen_folders() {
    const std::string data = platform::app_data_dir(std::string(context::kIdentifier));
    // A failure here is only reported; the start goes on and the record's path is set all the
    // same.
    if (auto made = platform::make_private_dir(data); !made) std::fprintf(stderr, "vantry: %s\n", made.error().c_str());
    guard::keep_choices_in(data + "/chosen-folders.json");
}

}  // namespace

std::unique_ptr<fw::App> build_application(std::unique_ptr<fw::Backend> backend,
                                          const context::EmbeddedFileTable& files,
                                          const std::function<void(localai::LocalAiEnv&)>& adjust_local_ai,
                                          const std::function<void(fw::Context&)>& adjust_context) {
    fw::AppBuilder builder;
    for (auto& p : framework_plugins()) builder.plugin(std::move(p));
    builder.manage<autosort::AutoSortState>(std::make_shared<autosort::AutoSortState>());
    // The local AI state is made before the app exists, so it gets this shared slot, which stays
    // null until the app is built.
    auto event_target = std::make_shared<std::atomic<fw::App*>>(nullptr);
    auto local_ai = make_local_ai_state(event_target, adjust_local_ai);
    record_program_folders(local_ai->env);
    keep_chosen_folders();
    // Pages may reach the model server only on the port of the one that runs now.
    context::set_model_port_source([weak = std::weak_ptr<localai::LocalAiState>(local_ai)]() -> std::optional<uint16_t> {
        // The source outlives this function, and the weak pointer keeps it from prolonging the
        // state's life. Once the state is gone there is no port to allow.
        auto state = weak.lock();
        return state ? localai::imp::running_port(*state) : std::nullopt;
    });
    builder.manage<localai::LocalAiState>(local_ai);
    builder.manage<StartupThreads>(std::make_shared<StartupThreads>());
    builder.setup(app_setup);
    builder.command_handler(dispatch_command);

    std::optional<fw::Context> ctx;
    bool failed = false;
    std::string error;
    // The context is created on a thread with an 8 MiB stack of its own. The lambda writes to
    // locals of this function, and they are read right after the call, so the call must not return
    // before the thread is done.
    bool created = platform::run_on_thread_with_stack(
        8 * 1024 * 1024, "generated-context",
        [&] {
            try {
                ctx = context::ApplicationContext(files);
            } catch (...) {
                // An exception does not cross to another thread by itself; the flag carries the
                // failure back.
                failed = true;
            }
        },
        &error);
    if (!created) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", error.c_str());
        std::exit(101);
    }
    if (failed || !ctx) {
        std::fprintf(stderr, "the generated application context failed during its creation\n");
        std::exit(101);
    }
    // Runs while the context can still be changed, as the next line moves it into the app. An
    // empty function is skipped.
    if (adjust_context) adjust_context(*ctx);
    auto app = builder.build(std::move(*ctx), std::move(backend));
    // From here on, holders of the slot can reach the app. The slot does not own it.
    event_target->store(app.get());
    return app;
}

}  // namespace vantry
