// The auto-sort state shared by the commands, the worker and the watcher, and its commands.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "autosort/engine.h"
#include "framework/app.h"
#include "util/result.h"

namespace vantry::autosort {

inline constexpr const char* kNewFilesEvent = "auto-sort:new-files";
inline constexpr std::chrono::milliseconds kWorkerTick{400};  // the worker's wait between ticks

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
    std::thread worker;
};

// Starts the worker once: a tick every kWorkerTick, each batch emitted to every window.
void ensure_worker(fw::App& app, AutoSortState& state);

Result<std::vector<std::string>> auto_watch_set(fw::App& app, AutoSortState& state,
                                                const std::vector<std::string>& zones);
void auto_watch_ignore(AutoSortState& state, const std::vector<std::string>& paths);

}  // namespace vantry::autosort
