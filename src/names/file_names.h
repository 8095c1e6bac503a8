// Names of folder entries as auto-sort and the folder scans judge them.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vantry::names {

// Names are passed lower-cased.
bool is_ignored_name(std::string_view name);
std::optional<std::string> extension_of(std::string_view name);
// Whether the folder is the given Desktop folder (empty: unknown).
bool is_desktop_dir(std::string_view path, std::string_view desktop);
// A folder's key: trailing separators dropped, lower-cased.
std::string key_of(std::string_view path);

}  // namespace vantry::names
