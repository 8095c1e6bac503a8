// Model-server starts against the stand-in (built beside this program): the time from spawn to
// a healthy server, and the cost of a start that reuses the running server. No goal.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "bench_util.h"
#include "localai/supervisor.h"

int main() {
    namespace fs = std::filesystem;
    std::string standin = (fs::read_symlink("/proc/self/exe").parent_path() / "vantry_standin").string();
    bench::TempDir dir("localai-start");
    std::string ai = dir.path() + "/ai";
    if (std::system(("'" + standin + "' --install-into '" + ai + "'").c_str()) != 0) {
        std::fprintf(stderr, "the stand-in is missing: build it first\n");
        return 1;
    }
    std::ofstream(ai + "/engine/b12428-vulkan/standin.json") << R"({"loadMs": 0})";
    auto env = vantry::localai::default_env(dir.path(), {});
    env.waits.health_poll = std::chrono::milliseconds(20);
    vantry::localai::LocalAiState state(std::move(env));

    std::vector<double> cold;
    for (int i = 0; i < 5; ++i) {
        // Stopping stays outside the timer, so only the start is counted.
        vantry::localai::local_ai_stop(state);
        cold.push_back(bench::seconds_of([&] {
            if (!vantry::localai::local_ai_start(state)) std::fprintf(stderr, "start failed\n");
        }));
    }
    // Each sample covers 1000 calls, too short to time singly: a median of 0.002 s prints as 2 us
    // per start.
    double reused = bench::median_seconds([&] {
        for (int i = 0; i < 1000; ++i) (void)vantry::localai::local_ai_start(state);
    });
    std::sort(cold.begin(), cold.end());
    std::printf("stand-in model server\n");
    std::printf("  spawn to healthy (median of 5, 20 ms health polling): %.1f ms\n", cold[2] * 1000);
    std::printf("  reused start: %.2f us\n", reused / 1000 * 1e6);
    // Runs before `dir` goes out of scope and deletes the folder the server was installed in.
    vantry::localai::imp::shutdown(state);
    return 0;
}
