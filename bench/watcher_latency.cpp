// Time from a file's last write to the batch that reports it, through the engine's own worker:
// one file at a time, then 1,000 files arriving together; every file must be reported exactly
// once. The floor is the settle (1.5 s) and the batch cut (0.5 s quiet).
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "autosort/autosort.h"
#include "bench_util.h"

using Clock = std::chrono::steady_clock;
namespace autosort = vantry::autosort;
namespace engine = vantry::autosort::engine;

namespace {

double secs(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Seen {
    std::mutex mu;
    std::condition_variable cv;
    std::map<std::string, int> count;
    std::map<std::string, Clock::time_point> at;
    size_t batches = 0;
};

struct Round {
    size_t once = 0, twice = 0, missing = 0, batches = 0;
};

// Writes `files` files into a fresh watched folder; each file's latency from its last write.
Round run_round(int files, std::vector<double>& latency) {
    bench::TempDir zone("watch");
    autosort::AutoSortState state;
    Seen seen;
    autosort::start_worker(state, [&](const engine::NewFilesBatch& b) {
        auto now = Clock::now();
        std::lock_guard lock(seen.mu);
        ++seen.batches;
        for (auto& f : b.files)
            if (seen.count[f.path]++ == 0) seen.at[f.path] = now;
        seen.cv.notify_all();
    });
    auto set = state.engine.set_zones({zone.path()});
    if (!set || set.value().size() != 1) {
        std::fprintf(stderr, "cannot watch %s\n", zone.path().c_str());
        std::exit(1);
    }
    std::map<std::string, Clock::time_point> last_write;
    for (int i = 0; i < files; ++i) {
        std::string p = zone.path() + "/arrival" + std::to_string(i) + ".pdf";
        std::ofstream(p, std::ios::binary) << std::string(2048, 'p');
        last_write[p] = Clock::now();
    }
    {
        std::unique_lock lock(seen.mu);
        seen.cv.wait_for(lock, std::chrono::seconds(60), [&] { return seen.count.size() >= static_cast<size_t>(files); });
        // A little longer, to catch any file reported twice.
        seen.cv.wait_for(lock, std::chrono::seconds(3), [] { return false; });
    }
    std::lock_guard lock(seen.mu);
    Round r;
    r.batches = seen.batches;
    for (auto& [p, n] : seen.count) {
        (n == 1 ? r.once : r.twice)++;
        if (last_write.count(p)) latency.push_back(secs(seen.at[p] - last_write[p]));
    }
    r.missing = files - std::min<size_t>(files, seen.count.size());
    return r;
}

bool report(const char* what, int files, int rounds) {
    std::vector<double> latency;
    Round all;
    for (int i = 0; i < rounds; ++i) {
        Round r = run_round(files, latency);
        all.once += r.once, all.twice += r.twice, all.missing += r.missing, all.batches += r.batches;
    }
    std::sort(latency.begin(), latency.end());
    std::printf("%s, %d rounds: %zu reported once, %zu more than once, %zu missing, %zu batches\n", what, rounds,
                all.once, all.twice, all.missing, all.batches);
    if (!latency.empty())
        std::printf("  last write -> batch: min %.3f s, median %.3f s, max %.3f s (floor %.1f s settle + %.1f s cut)\n",
                    latency.front(), latency[latency.size() / 2], latency.back(), secs(engine::kCreatedSettle),
                    secs(engine::kBatchQuiet));
    return all.twice == 0 && all.missing == 0;
}

}  // namespace

int main() {
    bool ok = report("one file", 1, 9);
    ok = report("1,000 files arriving together", 1000, 5) && ok;
    return ok ? 0 : 1;
}
