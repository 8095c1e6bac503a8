#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "context/config.h"
#include "main/lifecycle.h"
#include "framework/backends/gtk/gtk_backend.h"
#include "platform/file_probe.h"
#include "platform/files.h"
#include "platform/process.h"

namespace vantry {

int main(int, char**) {
    // Before anything else, and before any thread: a request to end that comes during the start
    // waits for the watch below instead of killing the program by the default action.
    platform::block_termination_signals();
    std::atomic<fw::App*> running{nullptr};
    auto termination = platform::on_termination_request([&running] {
        if (auto* a = running.load()) a->exit(0);
        else std::_Exit(0);
    });
    platform::make_lease_breaks_harmless();
    // Recorded before anything can replace the program file.
    (void)platform::executable_path();
    // A second launch hands over to the first instance and ends.
    auto claim = platform::acquire_single_instance(std::string(context::kIdentifier));
    if (claim.handed_over) return 0;
    // No instance answers: better a second window than a launch that shows nothing.
    if (!claim.instance) std::fprintf(stderr, "vantry: starting without the single-instance lock: %s\n", claim.failure.c_str());
    if (!platform::gtk_can_start()) {
        std::fprintf(stderr, "vantry: building the application failed: the display cannot be opened\n");
        return 101;
    }

    auto app = build_application(platform::make_gtk_backend(), context::generated_files());
    running.store(app.get());
    if (claim.instance)
        claim.instance->listen([a = app.get()](std::vector<std::string> args, std::string cwd) {
            on_second_instance(*a, args, cwd);
        });
    int code = app->run(on_run_event);
    // Both threads that reach the app from outside end here, joined, before anything of it goes.
    termination.reset();
    claim.instance.reset();
    if (app->restart_requested()) platform::restart_process();
    // The pools may still be running a page's long command (a scan, a hash): the process ends
    // here without waiting for them.
    app.release();
    return code;
}

}  // namespace vantry
