/*
 * Cleans a name in a fixed order: reserved characters become spaces, whitespace is collapsed,
 * trailing dots and spaces go, a device name is marked, and the length is cut last. The work is
 * done on UTF-32, so the cap counts code points rather than bytes. A name with nothing left at
 * either check is refused.
 */
#include "names/names.h"

#include <algorithm>

#include "util/text.h"

namespace vantry::names {

namespace {

constexpr size_t kMaxChars = 120;

bool is_reserved_char(char32_t c) {
    switch (c) {
        case U'<': case U'>': case U':': case U'"': case U'/': case U'\\': case U'|': case U'?': case U'*':
            return true;
        default:
            return text::is_control(c);
    }
}

void drop_trailing_dots_and_spaces(std::u32string& s) {
    while (!s.empty() && (s.back() == U'.' || s.back() == U' ')) s.pop_back();
}

std::u32string trim(const std::u32string& s) {
    size_t a = 0, b = s.size();
    while (a < b && text::is_unicode_space(s[a])) ++a;
    while (b > a && text::is_unicode_space(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9, whatever follows the first dot.
bool is_device_name(const std::u32string& s) {
    // Trimmed because a space may stand before the dot: "con .txt" has the stem "con " and still
    // counts as CON.
    std::u32string stem = trim(s.substr(0, s.find(U'.')));
    std::string upper;
    for (char32_t c : stem) {
        if (c > 0x7F) return false;
        upper.push_back(static_cast<char>(c >= U'a' && c <= U'z' ? c - 32 : c));
    }
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
    return upper.size() == 4 && (upper.rfind("COM", 0) == 0 || upper.rfind("LPT", 0) == 0) && upper[3] >= '1' &&
           upper[3] <= '9';
}

}  // namespace

std::optional<std::string> safe_component(std::string_view name) {
    std::u32string s = text::to_u32(name);
    for (auto& c : s)
        if (is_reserved_char(c)) c = U' ';

    // Rebuilds the name from its words with single spaces: "a: b" became "a  b" above and ends as
    // "a b".
    std::u32string joined;
    for (size_t i = 0; i < s.size();) {
        while (i < s.size() && text::is_unicode_space(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !text::is_unicode_space(s[i])) ++i;
        if (i > start) {
            if (!joined.empty()) joined.push_back(U' ');
            joined.append(s, start, i - start);
        }
    }
    drop_trailing_dots_and_spaces(joined);
    joined = trim(joined);
    if (joined.empty() || joined == U"." || joined == U"..") return std::nullopt;

    // A name already marked is left alone, so that cleaning a clean name changes nothing.
    if (is_device_name(joined) && joined.back() != U'_') joined.push_back(U'_');
    if (joined.size() > kMaxChars) joined.resize(kMaxChars);
    // The cut can expose a new trailing dot or space: with a space as character 120, 119
    // characters remain.
    drop_trailing_dots_and_spaces(joined);
    // Leading dots are kept until here, so 120 dots followed by "a" are cut to dots alone and end
    // up empty.
    if (joined.empty()) return std::nullopt;
    return text::from_u32(joined);
}

}  // namespace vantry::names
