/*
 * Looks a folder name up in a fixed list by exact comparison, so the caller must lower-case it
 * first: "Build" would not match "build".
 */
#include "inventory/heavy.h"

#include <array>

namespace vantry::inventory {

bool is_heavy(std::string_view lower_name) {
    static constexpr std::array<std::string_view, 23> kHeavy = {
        ".hg",    "out",    "env",    ".git",   ".svn",   "dist",    "venv",    ".npm",
        "build",  ".next",  ".nuxt",  ".idea",  ".venv",  "target",  ".cache",  ".cargo",
        "vendor", ".gradle", ".vscode", "__pycache__", "node_modules", "$recycle.bin",
        "system volume information"};
    for (auto h : kHeavy)
        if (lower_name == h) return true;
    return false;
}

}  // namespace vantry::inventory
