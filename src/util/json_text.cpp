/*
 * Appends JSON strings and integers to the caller's buffer without building a JSON value. A string
 * is checked as UTF-8 first: valid text is copied in runs, broken only where a byte needs an
 * escape, and invalid text is left to the JSON library. Both paths add to what the buffer already
 * holds.
 */
#include "util/json_text.h"

#include <charconv>

#include "util/json.h"

namespace vantry::json_text {

namespace {

// Strict UTF-8: what the library passes through unchanged.
bool valid_utf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n;
        uint32_t cp;
        // `n` counts the bytes after the lead. C0 and C1 could only start overlong forms, and F5
        // upward would pass U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) n = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) n = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) n = 3, cp = c & 0x07;
        else return false;
        // The last byte needed is at i + n: E2 82 alone has size 2 and needs index 2, so it is
        // refused before the loop reads past the end.
        if (i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Well-formed bytes can still carry a forbidden value: E0 80 80 gives 0, which is below
        // 0x800 and so overlong. Two-byte forms need no test, as their leads start at C2.
        if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += n + 1;
    }
    return true;
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
    if (!valid_utf8(text)) {
        // Rare (names are made valid before they get here): the library's own replacement.
        out += json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    size_t run = 0;  // start of the bytes not yet copied
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // Bytes from 0x80 up stay in the run, so a multi-byte character is never split.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

void append_uint(std::string& out, uint64_t value) {
    // The largest value, 18446744073709551615, has exactly 20 digits, and to_chars adds no
    // terminator.
    char buf[20];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

}  // namespace vantry::json_text
