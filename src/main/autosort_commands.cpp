#include "main/autosort_commands.h"

#include "autosort/autosort.h"
#include "framework/args.h"
#include "main/read_scope.h"

namespace vantry {

void arm_auto_watch_set(fw::App& app, const fw::Invocation& inv) {
    auto& state = app.state<autosort::AutoSortState>();
    auto zones = cmd::arg<std::vector<std::string>>(inv, "zones");
    if (!zones) return inv.reject(zones.error());
    // A zone reports names and sizes of what arrives in it: only a folder the pages may read,
    // else it is left out as a missing folder is.
    ReadScope scope;
    std::vector<std::string> readable;
    for (const auto& z : zones.value())
        if (scope.permits(z)) readable.push_back(z);
    cmd::answer(inv, autosort::auto_watch_set(app, state, readable));
}

void arm_auto_watch_pause(fw::App& app, const fw::Invocation& inv) {
    auto& state = app.state<autosort::AutoSortState>();
    auto paused = cmd::arg<bool>(inv, "paused");
    if (!paused) return inv.reject(paused.error());
    state.engine.set_paused(paused.value());
    inv.resolve(nullptr);
}

void arm_auto_watch_ignore(fw::App& app, const fw::Invocation& inv) {
    auto& state = app.state<autosort::AutoSortState>();
    auto paths = cmd::arg<std::vector<std::string>>(inv, "paths");
    if (!paths) return inv.reject(paths.error());
    autosort::auto_watch_ignore(state, paths.value());
    inv.resolve(nullptr);
}

void arm_auto_watch_status(fw::App& app, const fw::Invocation& inv) {
    inv.resolve(json(autosort::engine::to_json(app.state<autosort::AutoSortState>().engine.status())));
}

}  // namespace vantry
