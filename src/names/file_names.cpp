/*
 * Judges folder entries by name alone, without touching the disk. The ignore test compares with
 * lower-case literals and relies on the caller for the case, while folder keys are lower-cased
 * here.
 */
#include "names/file_names.h"

#include <array>

#include "util/text.h"

namespace vantry::names {

namespace {
// Temporary files and downloads in progress.
constexpr std::array<std::string_view, 13> kTransientExtensions = {
    "tmp",  "!ut",     "!qb",      "part",       "temp", "lock",  "partial",
    "download", "crdownload", "opdownload", "td", "aria2", "crswap"};
}  // namespace

bool is_ignored_name(std::string_view name) {
    if (name.size() >= 2 && name.starts_with("~$")) return true;
    if (name.starts_with(".")) return true;
    if (name == "thumbs.db" || name == ".ds_store" || name == "desktop.ini") return true;
    auto ext = extension_of(name);
    if (!ext) return false;
    for (auto t : kTransientExtensions)
        if (*ext == t) return true;
    return false;
}

// The text after the last dot: "a.tar.gz" gives "gz", "a." gives an empty string and "a" gives
// nothing.
std::optional<std::string> extension_of(std::string_view name) {
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    return std::string(name.substr(dot + 1));
}

std::string key_of(std::string_view path) {
    std::string s = text::lossy_utf8(path);
    while (!s.empty() && s.back() == '/') s.pop_back();
    return text::to_lower(s);
}

bool is_desktop_dir(std::string_view path, std::string_view desktop) {
    // "/" loses its only slash and has an empty key, so an unknown Desktop would otherwise match
    // it.
    if (desktop.empty()) return false;
    return key_of(path) == key_of(desktop);
}

}  // namespace vantry::names
