// Web-view windows the pages open themselves (the notifier), with created / error events.
#pragma once
#include "framework/plugin.h"
#include "framework/window_config.h"
#include "util/result.h"

namespace vantry::fw::plugins {

// The options of create_webview_window; only our own pages may be loaded.
Result<WindowConfig> webview_config_from_options(const json& options);

Plugin webview_plugin();

}  // namespace vantry::fw::plugins
