/*
 * Lets a page restart the application; the call is answered first, because the restart ends this
 * process.
 */
#include "framework/plugins/process.h"

#include "framework/app.h"

namespace vantry::fw::plugins {

Plugin process_plugin() {
    Plugin p;
    p.name = "process";
    p.commands["restart"] = [](App& app, const Invocation& inv) {
        inv.resolve(nullptr);
        app.request_restart();
    };
    return p;
}

}  // namespace vantry::fw::plugins
