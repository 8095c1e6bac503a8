// Test host: the real native core behind the headless backend. Browser end-to-end tests
// start it, read one line with its port and per-run token, and drive its pages.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "localai/env.h"

#include "main/lifecycle.h"
#include "framework/backends/headless/headless_backend.h"

// `--local-ai-seams FILE`: a JSON object that points the local AI runtime at loopback
// sources, a scratch data folder and short waits (the program itself has no such option).
int main(int argc, char** argv) {
    vantry::json local_ai_seams;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--local-ai-seams") == 0) local_ai_seams = vantry::json::parse(std::ifstream(argv[i + 1]));
    auto backend = vantry::platform::make_headless_backend();
    auto* headless = backend.get();
    auto app = vantry::build_application(std::move(backend), vantry::context::generated_files(),
                                         [&](vantry::localai::LocalAiEnv& env) {
                                             if (local_ai_seams.is_object()) vantry::localai::apply_env_overrides(env, local_ai_seams);
                                         });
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
