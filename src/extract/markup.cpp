// The tag stripper for XML and HTML.
#include <array>
#include <optional>

#include "extract/readers.h"
#include "util/text.h"

namespace vantry::extract {

namespace {

// Word, DrawingML, spreadsheet, OpenDocument and HTML block elements.
constexpr std::array<std::string_view, 21> kBreakTags = {
    "p",   "si",   "br",   "li",    "tr",    "td",     "h1",     "h2",      "h3",       "w:p",            "a:p",
    "row", "div",  "w:br", "a:br",  "w:tab", "title",  "text:p", "text:h",  "text:tab", "text:line-break",
};

bool is_break_tag(std::string_view name) {
    for (auto t : kBreakTags)
        if (t == name) return true;
    return false;
}

std::string lower(const std::string& s) {
    bool ascii = true;
    for (unsigned char c : s) ascii = ascii && c < 0x80;
    if (!ascii) return text::to_lower(s);
    std::string out = s;
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Length of a UTF-8 sequence by its lead byte. A stray continuation byte (0x80 to 0xBF) counts as
// one, so the scan moves on by at least a byte on bad input.
size_t char_length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The search resumes behind the inserted text, so a result is not matched again: "&amp;amp;"
// becomes "&amp;", not "&".
void replace_all(std::string& s, std::string_view from, std::string_view to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

// Takes what stands between the marks: "x41" gives 4 * 16 + 1 = 65, the letter A. No value comes
// back for an empty body, a foreign digit, a surrogate or anything above 0x10FFFF.
std::optional<char32_t> reference_value(std::string_view body) {
    int base = 10;
    if (!body.empty() && (body[0] == 'x' || body[0] == 'X')) {
        base = 16;
        body.remove_prefix(1);
    }
    if (!body.empty() && body[0] == '+') body.remove_prefix(1);
    if (body.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : body) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        v = v * base + d;  // at most 8 digits: no overflow
    }
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(v);
}

// Each reference is decoded once: the scan resumes after what replaced it.
void decode_numeric_references(std::string& s) {
    for (size_t from = 0;;) {
        size_t at = s.find("&#", from);
        if (at == std::string::npos) return;
        size_t semi = s.find(';', at + 2);
        if (semi == std::string::npos || semi - at - 2 > 8) return;
        std::string with;
        // A reference without a valid value leaves the replacement empty and so vanishes from the
        // text.
        if (auto v = reference_value(std::string_view(s).substr(at + 2, semi - at - 2))) text::append_utf8(with, *v);
        s.replace(at, semi + 1 - at, with);
        from = at + with.size();
    }
}

void decode_entities(std::string& s) {
    replace_all(s, "&lt;", "<");
    replace_all(s, "&gt;", ">");
    replace_all(s, "&quot;", "\"");
    replace_all(s, "&apos;", "'");
    replace_all(s, "&nbsp;", " ");
    decode_numeric_references(s);
    // Last, so that "&amp;lt;" ends as the text "&lt;"; decoded first, it would go on to become
    // "<".
    replace_all(s, "&amp;", "&");
}

}  // namespace

// One pass with two states. in_tag collects a tag up to its ">"; skipping drops text until the
// matching end tag. The budget counts characters taken from the text, not the spaces put in for
// break tags, and is spent before entities are decoded.
std::string xml_to_text(std::string_view in, size_t budget) {
    std::string out, tag;
    std::string_view skipping;  // "script", "style" or empty
    bool in_tag = false;
    size_t written = 0;
    for (size_t i = 0; i < in.size() && written < budget;) {
        size_t len = std::min(char_length(static_cast<unsigned char>(in[i])), in.size() - i);
        std::string_view ch = in.substr(i, len);
        i += len;
        if (!in_tag) {
            if (ch == "<") {
                in_tag = true;
                tag.clear();
            } else if (skipping.empty()) {
                out += ch;
                ++written;
            }
            continue;
        }
        if (ch == "<" && !skipping.empty()) {
            tag.clear();  // inside skipped content a "<" is not markup; what follows may be the end tag
            continue;
        }
        if (ch != ">") {
            tag += ch;
            continue;
        }
        in_tag = false;
        std::string t = lower(tag);
        std::string_view name = t;
        size_t slashes = name.find_first_not_of('/');
        // End tags lose their slash here, so both ends of a block give a space. A tag of slashes
        // alone has an empty name.
        name.remove_prefix(slashes == std::string_view::npos ? name.size() : slashes);
        if (!skipping.empty()) {
            if (slashes > 0 && slashes != std::string_view::npos && name.starts_with(skipping)) skipping = {};
            continue;
        }
        // A self-closing script or style has no content, and waiting for its end tag would swallow
        // the rest of the text.
        bool self_closing = t.ends_with('/');
        if (t.starts_with("script")) {
            if (!self_closing) skipping = "script";
            continue;
        }
        if (t.starts_with("style")) {
            if (!self_closing) skipping = "style";
            continue;
        }
        name = name.substr(0, name.find_first_of(" \t\r\n\f\v/"));
        // Adjacent breaks share one space: two td cells holding a and b give " a b ".
        if (is_break_tag(name) && !out.ends_with(' ')) out.push_back(' ');
    }
    // Only now, so that an escaped "<" is text and cannot open a tag.
    decode_entities(out);
    return out;
}

}  // namespace vantry::extract
