#include "main/dispatch.h"

#include "main/args.h"
#include "main/lifecycle.h"

namespace vantry {

namespace {

void arm_started_in_background(fw::App&, const fw::Invocation& inv) { inv.resolve(started_in_background()); }

void arm_quit_app(fw::App& app, const fw::Invocation& inv) {
    quit_app(app);
    inv.resolve(nullptr);
}

}  // namespace

const std::vector<CommandRow>& command_table() {
    static const std::vector<CommandRow> table = {
        {"started_in_background", CommandMode::in_handler, arm_started_in_background},
        {"quit_app", CommandMode::in_handler, arm_quit_app},
    };
    return table;
}

bool dispatch_command(fw::App& app, const fw::Invocation& inv) {
    for (const auto& row : command_table()) {
        if (row.name != inv.name) continue;
        if (row.mode == CommandMode::async) {
            auto run = row.run;
            app.spawn([&app, run, inv] { run(app, inv); });
        } else {
            row.run(app, inv);
        }
        return true;
    }
    return false;
}

}  // namespace vantry
