/*
 * Checks, repairs, converts and trims UTF-8 text. Reading goes through one strict decoder, which
 * gives either a scalar and its length or the number of bad bytes to step over. The callers differ
 * in what they do on failure: the prefix check stops there, while the lossy copy and the
 * conversion to UTF-32 put one U+FFFD and go on. Trimming, counting and cutting work on the UTF-32
 * form, so invalid input is counted and returned as its repaired text.
 */
#include "util/text.h"

#include <algorithm>
#include <array>

namespace vantry::text {

namespace {
// Decodes one scalar at s[i]; returns the length consumed, 0 when invalid. On invalid input,
// `bad` is set to the length of the maximal invalid subpart (at least 1).
size_t decode(std::string_view s, size_t i, char32_t& out, size_t& bad) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    bad = 1;
    if (c < 0x80) {
        out = c;
        return 1;
    }
    size_t need;
    char32_t cp;
    // Narrowing the second byte's range is enough to refuse overlong forms, surrogates and values
    // above U+10FFFF: ED A0 80 would be U+D800, but after ED the second byte may not exceed 9F.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) { need = 1; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) {
        need = 2; cp = c & 0x0F;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3; cp = c & 0x07;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else return 0;
    for (size_t k = 1; k <= need; ++k) {
        // The k bytes before the end were all acceptable, so they count as one bad part: E2 82 at
        // the end gives 2, and a single replacement.
        if (i + k >= s.size()) { bad = k; return 0; }
        unsigned char t = b(i + k);
        unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        // The offending byte is left out of the bad part because it may start the next character:
        // in E2 41 only E2 is skipped, and 41 is then read as "A".
        if (t < l || t > h) { bad = k; return 0; }
        cp = (cp << 6) | (t & 0x3F);
    }
    out = cp;
    return need + 1;
}

}  // namespace

// Writes the value as given, without testing for surrogates or an upper limit. Each trailing byte
// takes six bits: U+20AC becomes E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) out.push_back(static_cast<char>(cp));
    else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

size_t valid_utf8_prefix(std::string_view s, bool* incomplete_tail) {
    if (incomplete_tail) *incomplete_tail = false;
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        size_t bad;
        size_t n = decode(s, i, cp, bad);
        if (n) {
            i += n;
            continue;
        }
        unsigned char lead = static_cast<unsigned char>(s[i]);
        // The tail is incomplete only if the bad part reaches the end and begins with a possible
        // lead byte: a final E2 may still be completed by more input, a final 80 or FF cannot.
        if (incomplete_tail && i + bad >= s.size() && lead >= 0xC2 && lead <= 0xF4) *incomplete_tail = true;
        return i;
    }
    return s.size();
}

std::string lossy_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        size_t bad;
        size_t n = decode(s, i, cp, bad);
        if (n) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            // `bad` is at least 1, so the loop moves on even when the first byte is no lead at
            // all.
            i += bad;
        }
    }
    return out;
}

std::u32string to_u32(std::string_view utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp;
        size_t bad;
        size_t n = decode(utf8, i, cp, bad);
        if (n) { out.push_back(cp); i += n; }
        else { out.push_back(0xFFFD); i += bad; }
    }
    return out;
}

std::string from_u32(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) append_utf8(out, c);
    return out;
}

bool is_unicode_space(char32_t c) {
    // The White_Space property, a fixed list: kept here rather than asked of ICU so that the
    // document workers, which need nothing else of it, do not load ICU at each start.
    static constexpr std::array<char32_t, 25> kSpaces = {
        0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
        0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    // Quick exit for most ASCII and a few controls: no listed space lies between these bounds. The
    // binary search below relies on the list staying in ascending order.
    if (c > 0x20 && c < 0x85) return false;
    return std::binary_search(kSpaces.begin(), kSpaces.end(), c);
}

std::string trim(std::string_view utf8) {
    auto u = to_u32(utf8);
    size_t a = 0, b = u.size();
    while (a < b && is_unicode_space(u[a])) ++a;
    while (b > a && is_unicode_space(u[b - 1])) --b;
    // For text made only of white space the first loop brings a up to b, which leaves an empty
    // view here.
    return from_u32(std::u32string_view(u).substr(a, b - a));
}

size_t code_points(std::string_view utf8) { return to_u32(utf8).size(); }

// Counts scalars, not visible characters: an "e" followed by U+0301 is two, so n = 1 keeps the
// letter and loses its accent.
std::string take_code_points(std::string_view utf8, size_t n) {
    auto u = to_u32(utf8);
    if (u.size() > n) u.resize(n);
    return from_u32(u);
}

}  // namespace vantry::text
