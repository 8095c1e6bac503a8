// The pages' application service: name, version, identifier and the default window icon.
#pragma once
#include "framework/plugin.h"

namespace vantry::fw::plugins {

// default_window_icon answers {"png": <base64 of the PNG file>} or null when there is none.
Plugin app_plugin();

}  // namespace vantry::fw::plugins
