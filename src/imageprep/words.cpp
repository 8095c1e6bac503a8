// Text measures: word-like tokens and the lines that hold them.
#include <unicode/uchar.h>

#include "imageprep/imageprep.h"
#include "util/text.h"

namespace vantry::imageprep {

// A token counts when it has at least 3 alphabetic code points and they make up at least 70 % of
// it.
size_t word_score(std::string_view utf8) {
    size_t score = 0, letters = 0, chars = 0;
    auto close_token = [&] {
        // Integer form of the 70 % test: "abc1" gives 30 >= 28 and counts, "abc12" gives 30 >= 35
        // and does not.
        if (letters >= 3 && letters * 10 >= chars * 7) ++score;
        letters = chars = 0;
    };
    for (char32_t c : text::to_u32(utf8)) {
        if (text::is_unicode_space(c)) {
            close_token();
            continue;
        }
        ++chars;
        if (u_isUAlphabetic(static_cast<UChar32>(c))) ++letters;
    }
    // The last token has no space after it.
    close_token();
    return score;
}

size_t text_lines(std::string_view utf8) {
    size_t lines = 0;
    while (!utf8.empty()) {
        const size_t end = utf8.find('\n');
        std::string_view line = utf8.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (word_score(line) > 0) ++lines;
        // Going on would add 1 to npos, wrap to 0 and loop forever.
        if (end == std::string_view::npos) break;
        utf8.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace vantry::imageprep
