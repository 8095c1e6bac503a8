/*
 * Parses version text into numbers and pre-release identifiers and ranks two such versions.
 * parse_semver cuts the text from the outside in and gives nothing for a malformed core, and
 * compare_semver then works on the parsed parts alone. The digit test is shared, since it decides
 * both what parses and how identifiers rank.
 */
#include "framework/updater/version.h"

#include <charconv>

namespace vantry::fw::updater {

namespace {
bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<uint64_t> number(std::string_view s) {
    // "0" is a number but "01" is not. A value beyond 64 bits is caught by from_chars and also
    // gives nothing.
    if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// The pieces are views into the argument, which must outlive them. Empty pieces are kept, so
// "1..2" gives three and the caller can reject the gap.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t i = 0;
    for (;;) {
        size_t j = s.find(sep, i);
        out.push_back(s.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
        if (j == std::string_view::npos) return out;
        i = j + 1;
    }
}
}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
    if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.remove_prefix(1);
    // Build data goes before the dash is looked for, as it may hold one: "v1.4.0-rc.1+b-7" becomes
    // "1.4.0-rc.1", then core "1.4.0" and identifiers "rc" and "1".
    if (auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
    std::string_view pre;
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        pre = text.substr(dash + 1);
        text = text.substr(0, dash);
        if (pre.empty()) return std::nullopt;
    }
    auto core = split(text, '.');
    if (core.size() != 3) return std::nullopt;
    SemVer v;
    auto a = number(core[0]), b = number(core[1]), c = number(core[2]);
    if (!a || !b || !c) return std::nullopt;
    v.major = *a, v.minor = *b, v.patch = *c;
    if (!pre.empty())
        for (auto id : split(pre, '.')) {
            if (id.empty()) return std::nullopt;
            v.pre.emplace_back(id);
        }
    return v;
}

int compare_semver(const SemVer& a, const SemVer& b) {
    auto cmp = [](auto x, auto y) { return x < y ? -1 : x > y ? 1 : 0; };
    if (int c = cmp(a.major, b.major)) return c;
    if (int c = cmp(a.minor, b.minor)) return c;
    if (int c = cmp(a.patch, b.patch)) return c;
    // A release ranks above its pre-releases.
    if (a.pre.empty() || b.pre.empty()) return cmp(a.pre.empty(), b.pre.empty());
    for (size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
        bool an = all_digits(a.pre[i]), bn = all_digits(b.pre[i]);
        // Two numbers compare by length first, so "10" ranks above "9" and no length can overflow.
        // A number ranks below a word.
        int c = an && bn ? (a.pre[i].size() != b.pre[i].size() ? cmp(a.pre[i].size(), b.pre[i].size())
                                                                  : cmp(a.pre[i], b.pre[i]))
                : an != bn ? (an ? -1 : 1)
                           : cmp(a.pre[i], b.pre[i]);
        if (c) return c;
    }
    // With all shared identifiers equal the longer list wins: 1.0.0-rc.1 is above 1.0.0-rc.
    return cmp(a.pre.size(), b.pre.size());
}

}  // namespace vantry::fw::updater
