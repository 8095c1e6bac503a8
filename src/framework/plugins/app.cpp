/*
 * Registers four read-only commands that answer straight from the application context, without
 * changing any state.
 */
#include "framework/plugins/app.h"

#include "framework/app.h"
#include "util/base64.h"

namespace vantry::fw::plugins {

Plugin app_plugin() {
    Plugin p;
    p.name = "app";
    p.commands["name"] = [](App& app, const Invocation& inv) { inv.resolve(app.context().product_name); };
    p.commands["version"] = [](App& app, const Invocation& inv) { inv.resolve(app.context().version); };
    p.commands["identifier"] = [](App& app, const Invocation& inv) { inv.resolve(app.context().identifier); };
    p.commands["default_window_icon"] = [](App& app, const Invocation& inv) {
        const auto& png = app.context().default_icon_png;
        if (png.empty()) return inv.resolve(nullptr);
        // The size is passed along because PNG data contains zero bytes, so the view can't rely on
        // a terminator. The cast only changes the pointer type, not the bytes.
        inv.resolve({{"png", base64_encode(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()))}});
    };
    return p;
}

}  // namespace vantry::fw::plugins
