// Names within paths as written, without touching the file system.
#pragma once
#include <optional>
#include <string>

namespace vantry {

// The lower-case text after the last dot of the path's last name; nothing when the name has
// no dot, its only dot is its first character (".bashrc"), or the extension is not valid UTF-8.
std::optional<std::string> extension_of_path(const std::string& path);

}  // namespace vantry
