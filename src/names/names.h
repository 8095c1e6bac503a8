// Turns a typed or template name into one safe folder-name component, or refuses it.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vantry::names {

// 1 to 120 characters, or nothing when the name cannot become a folder name.
std::optional<std::string> safe_component(std::string_view name);

}  // namespace vantry::names
