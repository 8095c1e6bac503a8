#include "autosort/autosort.h"

#include <chrono>
#include <system_error>

namespace vantry::autosort {

AutoSortState::AutoSortState(engine::Options options) : engine(std::move(options)) {}

AutoSortState::~AutoSortState() {
    {
        std::lock_guard lock(worker_mu);
        worker_stopping = true;
    }
    worker_cv.notify_all();
    if (worker.joinable()) worker.join();
}

namespace {
void worker_loop(fw::App* app, AutoSortState* state) {
    for (;;) {
        {
            std::unique_lock lock(state->worker_mu);
            if (state->worker_cv.wait_for(lock, kWorkerTick, [&] { return state->worker_stopping; }))
                return;
        }
        std::vector<engine::NewFilesBatch> batches;
        try {
            batches = state->engine.tick();
        } catch (const std::exception&) {
            continue;  // out of memory inside a tick: the zones stay as they were left
        }
        // Emitted with no lock held.
        for (const auto& b : batches) app->emit(kNewFilesEvent, json(engine::to_json(b)));
    }
}
}  // namespace

void ensure_worker(fw::App& app, AutoSortState& state) {
    if (state.worker_started.exchange(true)) return;
    try {
        std::lock_guard lock(state.worker_mu);
        state.worker = std::thread(worker_loop, &app, &state);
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
