/*
 * Turns a JSON object of window options into a WindowConfig, starting from the struct's defaults
 * and overwriting only what the object sets. An absent key and an explicit null both leave the
 * default, and a value that is not an object gives the defaults unchanged.
 */
#include "framework/window_config.h"

namespace vantry::fw {

namespace {
template <class T>
void take(const json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it != j.end() && !it->is_null()) out = it->get<T>();
}
// T is the type inside the optional, so an unset position stays distinct from a position of 0.
template <class T>
void take_opt(const json& j, const char* key, std::optional<T>& out) {
    auto it = j.find(key);
    if (it != j.end() && !it->is_null()) out = it->get<T>();
}
}  // namespace

WindowConfig window_config_from_json(const json& o) {
    WindowConfig c;
    if (!o.is_object()) return c;
    take(o, "label", c.label);
    take(o, "url", c.url);
    take(o, "title", c.title);
    take(o, "width", c.width);
    take(o, "height", c.height);
    take_opt(o, "minWidth", c.min_width);
    take_opt(o, "minHeight", c.min_height);
    take_opt(o, "x", c.x);
    take_opt(o, "y", c.y);
    take(o, "center", c.center);
    take(o, "decorations", c.decorations);
    take(o, "visible", c.visible);
    take(o, "shadow", c.shadow);
    take(o, "focus", c.focus);
    take(o, "resizable", c.resizable);
    take(o, "alwaysOnTop", c.always_on_top);
    take(o, "skipTaskbar", c.skip_taskbar);
    take(o, "transparent", c.transparent);
    take(o, "dragDropEnabled", c.drag_drop);
    return c;
}

}  // namespace vantry::fw
