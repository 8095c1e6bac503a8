// Entry names as the scans see them: valid UTF-8, lower case, with a fast path for ASCII.
#pragma once
#include <string>
#include <string_view>

#include "util/text.h"

namespace vantry::inventory {

inline bool is_ascii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

inline std::string shown_name(std::string_view raw) { return is_ascii(raw) ? std::string(raw) : text::lossy_utf8(raw); }

inline std::string lower_name(std::string_view utf8) {
    if (!is_ascii(utf8)) return text::to_lower(utf8);
    std::string out(utf8);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Joined with "/", without doubling a separator the folder already ends with.
inline std::string join_path(const std::string& folder, std::string_view name) {
    std::string out = folder;
    if (out.empty() || out.back() != '/') out += '/';
    out.append(name);
    return out;
}

}  // namespace vantry::inventory
