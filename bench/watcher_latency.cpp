// Time from a file's last write to the batch that reports it, for 1,000 files arriving together
// in a watched folder, ticking as the worker does; every file must be reported exactly once.
// The files arrive at a random point of the tick (several rounds), as they do in use.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

#include "autosort/autosort.h"
#include "bench_util.h"

using Clock = std::chrono::steady_clock;
namespace engine = vantry::autosort::engine;

namespace {

double secs(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Whole ticks needed to wait at least `d`.
double rounded_up_to_ticks(Clock::duration d) {
    double tick = secs(vantry::autosort::kWorkerTick);
    return std::ceil(secs(d) / tick - 1e-9) * tick;
}

struct Round {
    size_t once = 0, twice = 0, missing = 0, batches = 0;
};

Round run_round(std::mt19937& rng, std::vector<double>& latency) {
    bench::TempDir zone("watch");
    engine::Engine eng;
    auto set = eng.set_zones({zone.path()});
    if (!set || set.value().size() != 1) {
        std::fprintf(stderr, "cannot watch %s\n", zone.path().c_str());
        std::exit(1);
    }
    const int kFiles = 1000;
    std::map<std::string, Clock::time_point> last_write;
    for (int i = 0; i < kFiles; ++i) {
        std::string p = zone.path() + "/arrival" + std::to_string(i) + ".pdf";
        std::ofstream(p, std::ios::binary) << std::string(2048, 'p');
        last_write[p] = Clock::now();
    }
    // The worker's next tick comes anywhere within one period of the arrival.
    std::uniform_int_distribution<int> phase(0, static_cast<int>(vantry::autosort::kWorkerTick.count()) - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(phase(rng)));

    Round r;
    std::map<std::string, int> seen;
    auto tick = [&] {
        for (auto& b : eng.tick()) {
            ++r.batches;
            auto at = Clock::now();
            for (auto& f : b.files)
                if (seen[f.path]++ == 0 && last_write.count(f.path)) latency.push_back(secs(at - last_write[f.path]));
        }
    };
    auto deadline = Clock::now() + std::chrono::seconds(60);
    for (bool first = true; Clock::now() < deadline && seen.size() < static_cast<size_t>(kFiles); first = false) {
        if (!first) std::this_thread::sleep_for(vantry::autosort::kWorkerTick);
        tick();
    }
    for (int i = 0; i < 5; ++i) {  // a little longer, to catch any file reported twice
        std::this_thread::sleep_for(vantry::autosort::kWorkerTick);
        tick();
    }
    for (auto& [p, n] : seen) (n == 1 ? r.once : r.twice)++;
    r.missing = kFiles - std::min<size_t>(kFiles, seen.size());
    return r;
}

}  // namespace

int main() {
    std::mt19937 rng(std::random_device{}());
    std::vector<double> latency;
    Round all;
    const int kRounds = 5;
    for (int i = 0; i < kRounds; ++i) {
        Round r = run_round(rng, latency);
        all.once += r.once, all.twice += r.twice, all.missing += r.missing, all.batches += r.batches;
    }
    std::printf("1,000 files arriving together, %d rounds: %zu reported once, %zu more than once, %zu missing, "
                "%zu batches\n",
                kRounds, all.once, all.twice, all.missing, all.batches);
    // A file is first seen at the next tick, settles at a tick, and its batch waits for quiet at a
    // tick: each wait rounds up to whole ticks (a tick also takes its own time, so a little more).
    const double tick = secs(vantry::autosort::kWorkerTick);
    const double floor = rounded_up_to_ticks(engine::kCreatedSettle) + rounded_up_to_ticks(engine::kBatchQuiet);
    std::sort(latency.begin(), latency.end());
    if (!latency.empty())
        std::printf("  latency last write -> batch: min %.3f s, median %.3f s, max %.3f s\n"
                    "  floor with the %.1f s tick: %.1f-%.1f s (settle %.1f s and quiet %.1f s in whole ticks, "
                    "plus the wait for the first tick)\n",
                    latency.front(), latency[latency.size() / 2], latency.back(), tick, floor, floor + tick,
                    secs(engine::kCreatedSettle), secs(engine::kBatchQuiet));
    return all.twice == 0 && all.missing == 0 ? 0 : 1;
}
