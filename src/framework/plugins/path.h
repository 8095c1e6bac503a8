// The pages' path service: resolve_directory for the user's and the program's folders.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "framework/plugin.h"

namespace vantry::fw::plugins {

Plugin path_plugin();

// "Download", "Desktop", "Document", "Home", "Temp", "AppConfig", "AppData",
// "AppLocalData", "AppCache", "AppLog"; nothing for any other name.
std::optional<std::string> resolve_directory(std::string_view name, const std::string& identifier);

}  // namespace vantry::fw::plugins
