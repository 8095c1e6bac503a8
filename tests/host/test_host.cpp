// Test host: the real native core behind the headless backend. Browser end-to-end tests
// start it, read one line with its port and per-run token, and drive its pages.
// What the program hands to the desktop (folders, documents, web links) is recorded, one JSON
// line each, in $HOME/.vantry-launches.jsonl instead of opening anything.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "localai/env.h"
#include "framework/backends/headless/headless_backend.h"
#include "main/lifecycle.h"
#include "platform/launcher.h"

namespace {

class RecordingLauncher final : public vantry::platform::Launcher {
public:
    vantry::Status open_uri(const std::string& uri) override { return record("open_uri", uri); }
    vantry::Status open_file(const std::string& path) override { return record("open_file", path); }
    vantry::Status open_folder(const std::string& path) override { return record("open_folder", path); }
    vantry::Status show_item(const std::string& path) override { return record("show_item", path); }

private:
    vantry::Status record(const char* kind, const std::string& target) {
        std::lock_guard lock(mu_);
        const char* home = std::getenv("HOME");
        std::ofstream out(std::string(home ? home : "/tmp") + "/.vantry-launches.jsonl", std::ios::app);
        out << nlohmann::json{{"kind", kind}, {"target", target}}.dump() << "\n";
        return vantry::ok_status();
    }
    std::mutex mu_;
};

}  // namespace

// `--local-ai-seams FILE`: a JSON object that points the local AI runtime at loopback
// sources, a scratch data folder and short waits; `--updater FILE`: the updater's configuration
// (a loopback manifest and its key). The program itself has no such options.
int main(int argc, char** argv) {
    vantry::json local_ai_seams, updater;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--local-ai-seams") == 0) local_ai_seams = vantry::json::parse(std::ifstream(argv[i + 1]));
        if (std::strcmp(argv[i], "--updater") == 0) updater = vantry::json::parse(std::ifstream(argv[i + 1]));
    }
    RecordingLauncher launcher;
    vantry::platform::ScopedLauncher recorded(launcher);
    auto backend = vantry::platform::make_headless_backend();
    auto* headless = backend.get();
    auto app = vantry::build_application(std::move(backend), vantry::context::generated_files(),
                                         [&](vantry::localai::LocalAiEnv& env) {
                                             if (local_ai_seams.is_object()) vantry::localai::apply_env_overrides(env, local_ai_seams);
                                         },
                                         [&](vantry::fw::Context& context) {
                                             if (updater.is_object()) context.plugin_config["updater"] = updater;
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
