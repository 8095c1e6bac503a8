// Time from a file's last write to the batch that reports it, for 1,000 files arriving
// together in a watched folder; every file must be reported exactly once.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#include "autosort/engine.h"
#include "bench_util.h"

using Clock = std::chrono::steady_clock;

int main() {
    bench::TempDir zone("watch");
    vantry::autosort::engine::Engine engine;
    auto set = engine.set_zones({zone.path()});
    if (!set || set.value().size() != 1) {
        std::fprintf(stderr, "cannot watch %s\n", zone.path().c_str());
        return 1;
    }
    const int kFiles = 1000;
    std::map<std::string, Clock::time_point> last_write;
    for (int i = 0; i < kFiles; ++i) {
        std::string p = zone.path() + "/arrival" + std::to_string(i) + ".pdf";
        std::ofstream(p, std::ios::binary) << std::string(2048, 'p');
        last_write[p] = Clock::now();
    }

    std::map<std::string, int> seen;
    std::vector<double> latency;
    size_t batches = 0;
    auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline && seen.size() < static_cast<size_t>(kFiles)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the worker's period
        for (auto& b : engine.tick()) {
            ++batches;
            auto at = Clock::now();
            for (auto& f : b.files) {
                if (seen[f.path]++ == 0 && last_write.count(f.path))
                    latency.push_back(std::chrono::duration<double>(at - last_write[f.path]).count());
            }
        }
    }
    // A little longer, to catch any file reported twice.
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        for (auto& b : engine.tick())
            for (auto& f : b.files) seen[f.path]++;
    }
    size_t once = 0, twice = 0;
    for (auto& [p, n] : seen) (n == 1 ? once : twice)++;
    std::sort(latency.begin(), latency.end());
    std::printf("1,000 files arriving together: %zu reported once, %zu more than once, %zu missing, %zu batches\n",
                once, twice, kFiles - std::min<size_t>(kFiles, seen.size()), batches);
    if (!latency.empty())
        std::printf("  latency last write -> batch: min %.3f s, median %.3f s, max %.3f s "
                    "(floor: 1.5 s settle + 0.5 s quiet)\n",
                    latency.front(), latency[latency.size() / 2], latency.back());
    return twice == 0 && seen.size() == static_cast<size_t>(kFiles) ? 0 : 1;
}
