// Settings of one window, as the compiled configuration or a page asks for it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "util/json.h"

namespace vantry::fw {

struct Rgba {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct WindowConfig {
    std::string label;
    std::string url;  // embedded page, e.g. "index.html"
    std::string title;
    double width = 800, height = 600;
    std::optional<double> min_width, min_height;
    std::optional<double> x, y;
    bool center = false;
    bool decorations = true;
    bool visible = true;
    bool shadow = true;
    bool focus = true;
    bool resizable = true;
    bool maximizable = true, minimizable = true, closable = true;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool transparent = false;
    bool drag_drop = true;
    std::optional<Rgba> background;
};

// Options a page sends with create_webview_window (camelCase keys); unknown keys are ignored.
WindowConfig window_config_from_json(const json& options);

}  // namespace vantry::fw
