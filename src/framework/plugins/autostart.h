// Start at log-on: enable, disable, is_enabled. The entry starts the program with the
// plug-in's arguments.
#pragma once
#include <string>
#include <vector>

#include "framework/plugin.h"

namespace vantry::fw::plugins {

Plugin autostart_plugin(std::vector<std::string> args);

}  // namespace vantry::fw::plugins
