#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vantry {
// Ordered everywhere: records and answers keep the key order they are written in.
using json = nlohmann::ordered_json;
using ojson = nlohmann::ordered_json;

// A value already printed as JSON text (as dump() prints it), handed on without parsing.
struct JsonText {
    std::string text;
};

// Copying, printing and comparing a value recurse once per level: text from outside is parsed
// only when its arrays and objects nest no deeper than this.
inline constexpr std::size_t kMaxJsonDepth = 256;

// True when no array or object of `text` opens deeper than `max_depth` (strings skipped).
inline bool json_depth_within(std::string_view text, std::size_t max_depth = kMaxJsonDepth) {
    std::size_t depth = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}
}  // namespace vantry
