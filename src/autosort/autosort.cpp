/*
 * Runs one background thread that collects the engine's due batches and hands them to a sink. The
 * engine's wake callback and the destructor signal it through worker_cv, with their flags guarded
 * by worker_mu. Between signals the thread sleeps until the engine's next deadline or the regular
 * tick. Setting zones through auto_watch_set starts the thread first.
 */
#include "autosort/autosort.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace vantry::autosort {

AutoSortState::AutoSortState(engine::Options options) : engine(std::move(options)) {
    engine.set_wake([this] {
        {
            // Set under the lock, so a wake cannot slip in between the worker's check of the flag
            // and its sleep.
            std::lock_guard lock(worker_mu);
            worker_woken = true;
        }
        worker_cv.notify_all();
    });
}

AutoSortState::~AutoSortState() {
    // Members are destroyed in reverse order, so worker_cv and worker_mu go before the engine that
    // would call back into them.
    engine.set_wake(nullptr);  // the watcher outlives the worker's lock
    {
        std::lock_guard lock(worker_mu);
        worker_stopping = true;
    }
    worker_cv.notify_all();
    if (worker.joinable()) worker.join();
}

namespace {
void worker_loop(AutoSortState* state, BatchSink emit) {
    for (;;) {
        // With work due in 120 ms the wait is 120 ms; with none due it is the full 400 ms.
        auto deadline = engine::Clock::now() + kWorkerTick;
        if (auto due = state->engine.next_due()) deadline = std::min(deadline, *due);
        {
            std::unique_lock lock(state->worker_mu);
            auto stop_or_wake = [&] { return state->worker_stopping || state->worker_woken; };
            if (state->worker_cv.wait_until(lock, deadline, stop_or_wake)) {
                if (state->worker_stopping) return;
                state->worker_woken = false;
                // Wakes during this pause do not cut it short; they set the flag again for the
                // next pass.
                if (state->worker_cv.wait_for(lock, kArrivalLook, [&] { return state->worker_stopping; })) return;
            }
        }
        std::vector<engine::NewFilesBatch> batches;
        try {
            batches = state->engine.tick();
        } catch (const std::exception&) {
            continue;  // out of memory inside a tick: the zones stay as they were left
        }
        // Emitted with no lock held.
        for (const auto& b : batches) emit(b);
    }
}
}  // namespace

void ensure_worker(fw::App& app, AutoSortState& state) {
    start_worker(state, [&app](const engine::NewFilesBatch& b) { app.emit(kNewFilesEvent, json(engine::to_json(b))); });
}

void start_worker(AutoSortState& state, BatchSink emit) {
    // Only the first caller gets through; a later caller's `emit` is dropped and the running
    // worker keeps its own.
    if (state.worker_started.exchange(true)) return;
    try {
        std::lock_guard lock(state.worker_mu);
        state.worker = std::thread(worker_loop, &state, std::move(emit));
    } catch (const std::system_error&) {
        // No thread to be had now: the next set-up tries again.
        state.worker_started.store(false);
    }
}

Result<std::vector<std::string>> auto_watch_set(fw::App& app, AutoSortState& state,
                                                const std::vector<std::string>& zones) {
    ensure_worker(app, state);
    return state.engine.set_zones(zones);
}

void auto_watch_ignore(AutoSortState& state, const std::vector<std::string>& paths) { state.engine.ignore(paths); }

}  // namespace vantry::autosort
