// The auto-sort state shared by the commands, the worker and the watcher, and its commands.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "autosort/engine.h"
#include "framework/app.h"
#include "util/result.h"

namespace vantry::autosort {

inline constexpr const char* kNewFilesEvent = "auto-sort:new-files";
// The worker ticks when a settle or a batch cut falls due, a moment after a file arrives (its
// first writes in, a burst's arrivals together), and at least this often (files held open).
inline constexpr std::chrono::milliseconds kWorkerTick{400};
inline constexpr std::chrono::milliseconds kArrivalLook{50};

struct AutoSortState {
    explicit AutoSortState(engine::Options options = {});
    // Ends the worker with the state (at process end); nothing else stops it.
    ~AutoSortState();
    AutoSortState(const AutoSortState&) = delete;
    AutoSortState& operator=(const AutoSortState&) = delete;

    engine::Engine engine;
    std::atomic<bool> worker_started{false};

    std::mutex worker_mu;
    std::condition_variable worker_cv;
    bool worker_stopping = false;
    bool worker_woken = false;  // a file began to wait
    std::thread worker;
};

// Starts the worker once, each batch emitted to every window.
void ensure_worker(fw::App& app, AutoSortState& state);
// The same worker handing its batches to `emit` (on its own thread).
using BatchSink = std::function<void(const engine::NewFilesBatch&)>;
void start_worker(AutoSortState& state, BatchSink emit);

Result<std::vector<std::string>> auto_watch_set(fw::App& app, AutoSortState& state,
                                                const std::vector<std::string>& zones);
void auto_watch_ignore(AutoSortState& state, const std::vector<std::string>& paths);

}  // namespace vantry::autosort
