/*
 * Maps three page commands onto the platform's log-on entry, which is found by the application's
 * identifier. Enable and disable answer null on success or reject with the platform's error text.
 */
#include "framework/plugins/autostart.h"

#include "framework/app.h"
#include "platform/autostart.h"
#include "platform/files.h"

namespace vantry::fw::plugins {

Plugin autostart_plugin(std::vector<std::string> args) {
    Plugin p;
    p.name = "autostart";
    // The arguments are copied into the handler, which is called long after this function has
    // returned.
    p.commands["enable"] = [args](App& app, const Invocation& inv) {
        auto st = platform::autostart_enable(app.context().identifier, app.context().product_name,
                                             platform::executable_path(), args);
        if (!st) return inv.reject(st.error());
        inv.resolve(nullptr);
    };
    p.commands["disable"] = [](App& app, const Invocation& inv) {
        auto st = platform::autostart_disable(app.context().identifier);
        if (!st) return inv.reject(st.error());
        inv.resolve(nullptr);
    };
    p.commands["is_enabled"] = [](App& app, const Invocation& inv) {
        inv.resolve(platform::autostart_is_enabled(app.context().identifier));
    };
    return p;
}

}  // namespace vantry::fw::plugins
