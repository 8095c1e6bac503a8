// Test host: the real native core behind the headless backend. Browser end-to-end tests
// start it, read one line with its port and per-run token, and drive its pages.
#include <cstdio>

#include "extract/worker.h"
#include "main/lifecycle.h"
#include "framework/backends/headless/headless_backend.h"

int main(int argc, char** argv) {
    if (argc == 2 && argv[1] == vantry::extract::kWorkerArgument) return vantry::extract::run_document_worker();
    auto backend = vantry::platform::make_headless_backend();
    auto* headless = backend.get();
    auto app = vantry::build_application(std::move(backend), vantry::context::generated_files());
    int code = app->run([headless](vantry::fw::App& a, vantry::fw::RunEvent e) {
        if (e == vantry::fw::RunEvent::ready) {
            std::printf("{\"port\":%u,\"token\":\"%s\"}\n", headless->port(), headless->token().c_str());
            std::fflush(stdout);
        }
        vantry::on_run_event(a, e);
    });
    std::fflush(stdout);
    app.release();
    return code;
}
