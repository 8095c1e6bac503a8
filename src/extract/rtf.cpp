// The RTF reader: a single pass with a stack of group states.
#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <vector>

#include "extract/decode.h"
#include "extract/readers.h"
#include "util/text.h"

namespace vantry::extract {

namespace {

// Groups whose content is no text of the document.
constexpr std::array<std::string_view, 20> kSkippedDestinations = {
    "fonttbl",    "colortbl",  "stylesheet",         "info",         "pict",      "listtable", "listoverridetable",
    "revtbl",     "rsidtbl",   "generator",          "filetbl",      "nonshppict", "themedata", "colorschememapping",
    "latentstyles", "datastore", "xmlnstbl",         "objdata",      "objclass",  "fldinst",
};

struct Replacement {
    std::string_view word, text;
};
constexpr std::array<Replacement, 17> kTextWords = {{
    {"par", "\n"},        {"line", "\n"},       {"sect", "\n"},       {"page", "\n"},
    {"row", "\n"},        {"cell", "\t"},       {"tab", "\t"},        {"emspace", " "},
    {"enspace", " "},     {"qmspace", " "},     {"emdash", "\u2014"}, {"endash", "\u2013"},
    {"bullet", "\u2022"}, {"lquote", "\u2018"}, {"rquote", "\u2019"}, {"ldblquote", "\u201C"},
    {"rdblquote", "\u201D"},
}};

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// State of one brace level. A nested group starts as a copy of its parent, and what it changes
// ends at its closing brace.
struct Group {
    bool skip = false;
    int fallback = 1;  // characters after \uN that stand in for it (\ucN)
};

// Walks the bytes once with at_ moving only forward. Text reaches out_ through emit; code-page
// bytes wait in bytes_ until a flush decodes them, and other text flushes first, so the order of
// the input is kept. in_ is a view: the bytes must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}

    // Callable once, since the result is moved out. The final flush decodes bytes with which the
    // input ends.
    std::string run() {
        while (at_ < in_.size()) step();
        flush();
        return std::move(out_);
    }

private:
    void step() {
        char c = in_[at_++];
        switch (c) {
            case '{':
                fallback_left_ = 0;
                groups_.push_back(groups_.back());
                return;
            case '}':
                fallback_left_ = 0;
                // The base group stays, so back() is valid even after a surplus "}".
                if (groups_.size() > 1) groups_.pop_back();
                return;
            case '\\':
                control();
                return;
            case '\r':
            case '\n':
                return;  // line breaks of the file are no text
            default:
                if (consume_fallback()) return;
                if (static_cast<unsigned char>(c) >= 0x80) byte(static_cast<unsigned char>(c));
                else emit(std::string_view(&c, 1));
        }
    }

    void control() {
        if (at_ >= in_.size()) return;
        char c = in_[at_];
        if (!is_letter(c)) {
            ++at_;
            symbol(c);
            return;
        }
        size_t start = at_;
        while (at_ < in_.size() && is_letter(in_[at_])) ++at_;
        std::string_view word = in_.substr(start, at_ - start);
        std::optional<long> param;
        size_t num = at_;
        // A "-" counts as a sign only before a digit; in "\par-x" it stays in the input as text.
        if (num < in_.size() && in_[num] == '-') ++num;
        if (num < in_.size() && is_digit(in_[num])) {
            while (num < in_.size() && is_digit(in_[num])) ++num;
            long v = 0;
            auto [end, ec] = std::from_chars(in_.data() + at_, in_.data() + num, v);
            if (ec == std::errc()) param = v;
            at_ = num;
        }
        // One space ends the word and is not text; a second one is.
        if (at_ < in_.size() && in_[at_] == ' ') ++at_;
        word_control(word, param);
    }

    void symbol(char c) {
        if (c == '*') {
            groups_.back().skip = true;  // an optional destination this reader does not know
            return;
        }
        if (c == '\'') {
            int hi = at_ < in_.size() ? hex_value(in_[at_]) : -1;
            int lo = at_ + 1 < in_.size() ? hex_value(in_[at_ + 1]) : -1;
            if (hi < 0 || lo < 0) return;
            at_ += 2;
            // \'e9 gives 14 * 16 + 9 = 233, and the whole escape counts as one fallback character.
            if (!consume_fallback()) byte(static_cast<unsigned char>(hi * 16 + lo));
            return;
        }
        if (consume_fallback()) return;
        if (c == '\\' || c == '{' || c == '}') emit(std::string_view(&c, 1));
        else if (c == '~') emit(" ");
        else if (c == '_') emit("-");
        else if (c == '\r' || c == '\n') emit("\n");  // an escaped line break is a paragraph
    }

    void word_control(std::string_view word, std::optional<long> param) {
        if (word == "bin") {
            // Raw data may hold braces and backslashes, so it is stepped over whole, before the
            // fallback check could swallow the word and leave the data to be parsed. A negative
            // length counts as 0, and one past the end stops there.
            at_ = std::min(in_.size(), at_ + static_cast<size_t>(std::max(0L, param.value_or(0))));
            return;
        }
        if (consume_fallback()) return;
        for (auto d : kSkippedDestinations)
            if (word == d) {
                // emit and byte drop everything up to the group's end, while braces and control
                // words are still followed.
                groups_.back().skip = true;
                return;
            }
        if (word == "ansicpg" && param) set_codepage(static_cast<int>(*param));
        else if (word == "mac") set_codepage(10000);
        else if (word == "pc") set_codepage(437);
        else if (word == "pca") set_codepage(850);
        else if (word == "uc" && param) groups_.back().fallback = static_cast<int>(std::max(0L, *param));
        else if (word == "u" && param) unicode(*param);
        else
            for (auto& r : kTextWords)
                if (word == r.word) emit(r.text);
    }

    // \uN is a signed 16-bit unit; a pair of them may form one character.
    void unicode(long value) {
        // Negative values wrap into 16 bits: -10179 + 65536 = 55357, which is 0xD83D.
        char32_t unit = static_cast<char32_t>(value < 0 ? value + 65536 : value) & 0xFFFF;
        if (!groups_.back().skip) {
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                high_surrogate_ = unit;
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                // The pair 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A low
                // half with no high half before it is dropped.
                if (high_surrogate_) code_point(0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit - 0xDC00));
                high_surrogate_ = 0;
            } else {
                code_point(unit);
            }
        }
        fallback_left_ = groups_.back().fallback;
    }

    void set_codepage(int codepage) {
        // Bytes gathered so far belong to the old code page and must be decoded before it changes.
        flush();
        codepage_ = codepage;
    }

    bool consume_fallback() {
        if (fallback_left_ == 0) return false;
        --fallback_left_;
        return true;
    }

    void code_point(char32_t cp) {
        std::string s;
        text::append_utf8(s, cp);
        emit(s);
    }

    void byte(unsigned char b) {
        // Held back rather than decoded singly, since a character may take two bytes in some code
        // pages.
        if (!groups_.back().skip) bytes_.push_back(static_cast<char>(b));
    }

    void emit(std::string_view s) {
        if (groups_.back().skip) return;
        // Earlier bytes go out first: for "\'e9 x" the accented letter precedes the space.
        flush();
        out_ += s;
    }

    void flush() {
        if (bytes_.empty()) return;
        out_ += codepage_to_utf8(bytes_, codepage_);
        bytes_.clear();
    }

    std::string_view in_;
    size_t at_ = 0;
    std::vector<Group> groups_{Group{}};
    int codepage_ = 1252;
    int fallback_left_ = 0;
    char32_t high_surrogate_ = 0;
    std::string bytes_;  // code-page bytes waiting to be decoded together
    std::string out_;
};

}  // namespace

std::string rtf_text(std::string_view rtf) { return Reader(rtf).run(); }

}  // namespace vantry::extract
