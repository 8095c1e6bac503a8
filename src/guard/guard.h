// The path guard: refuses a path that climbs with ".." or that lies in a protected folder.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace vantry::guard {

// Comparison key: trimmed, "\" separators, no long-path prefix, no trailing separators, lower case.
std::string normalize(std::string_view path);

// Success, or the error "forbidden_path". Besides the text of the path, the canonical form of
// its deepest existing ancestor is judged, so a link into a protected tree does not slip through.
// Empty and relative paths and paths holding a NUL byte are refused too.
Status check(const std::string& path);

// Absolute in this system's terms.
bool is_absolute(std::string_view path);

// The path with its deepest existing ancestor made canonical (links resolved) and the rest of
// its names appended; nothing when not even the root resolves.
std::optional<std::string> resolve_existing(const std::string& path);

// An absolute path with repeated separators and "." names dropped ("/" for the root); ".." is
// kept as written (the guard refuses it before this matters).
std::string fold(const std::string& path);

// Appends a folder's forms, as written (folded) and with its links resolved; nothing for a
// relative path or the root.
void add_path_forms(std::vector<std::string>& out, const std::string& path);

// True when `root` equals `path` or is a leading run of its whole components ("/" separated).
bool components_inside(const std::string& path, const std::string& root);

}  // namespace vantry::guard
