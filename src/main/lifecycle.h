// Start-up, background start, showing the main window and the final exit.
#pragma once
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "context/embedded.h"
#include "framework/app.h"
#include "localai/env.h"

namespace vantry {

// True when any argument of this process is exactly "--background"; read afresh each call.
bool started_in_background();
bool has_background_flag(const std::vector<std::string>& args);
// Shows, restores and focuses "main"; each request independent, failures ignored. Any thread.
void show_main_window(fw::App& app);
// After 4 s, shows "main" when it exists and is not visible; returns early when asked to stop.
void show_window_fallback(std::stop_token stop, fw::App* app);

// The set-up hook's threads, owned by the app and stopped when its loop ends.
struct StartupThreads {
    std::jthread fallback, cleanup;
    void stop();
};
void app_setup(fw::App& app);
void on_run_event(fw::App& app, fw::RunEvent event);
void on_second_instance(fw::App& app, const std::vector<std::string>& args, const std::string& cwd);
void quit_app(fw::App& app);

// Steps 1 to 10 of start-up on a given backend; exits with 101 when the context cannot be built.
// `adjust_local_ai` lets the test host point the local AI runtime at loopback sources, and
// `adjust_context` its updater at a loopback manifest.
std::unique_ptr<fw::App> build_application(std::unique_ptr<fw::Backend> backend,
                                          const context::EmbeddedFileTable& files,
                                          const std::function<void(localai::LocalAiEnv&)>& adjust_local_ai = {},
                                          const std::function<void(fw::Context&)>& adjust_context = {});

// The program's entry; returns the process exit code.
int main(int argc, char** argv);

}  // namespace vantry
