#include <atomic>
#include <cstdlib>

#include "context/config.h"
#include "main/lifecycle.h"
#include "framework/backends/gtk/gtk_backend.h"
#include "platform/file_probe.h"
#include "platform/process.h"

namespace vantry {

int main(int, char**) {
    platform::make_lease_breaks_harmless();
    // A second launch hands over to the first instance and ends.
    auto instance = platform::acquire_single_instance(std::string(context::kIdentifier));
    if (!instance) return 0;

    // Static: the signal thread may outlive this frame.
    static std::atomic<fw::App*> running{nullptr};
    platform::on_termination_request([] {
        if (auto* a = running.load()) a->exit(0);
        else std::_Exit(0);
    });
    auto app = build_application(platform::make_gtk_backend(), context::generated_files());
    running.store(app.get());
    instance->listen([a = app.get()](std::vector<std::string> args, std::string cwd) {
        on_second_instance(*a, args, cwd);
    });
    int code = app->run(on_run_event);
    if (app->restart_requested()) {
        instance->release();
        platform::restart_process();
    }
    // Detached threads may still hold the app; the process ends here without tearing it down.
    app.release();
    return code;
}

}  // namespace vantry
