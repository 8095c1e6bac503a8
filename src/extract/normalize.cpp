#include "extract/normalize.h"

#include "util/text.h"

namespace vantry::extract {

std::string finalize(std::string_view raw, size_t max_chars) {
    std::u32string out;
    bool pending_space = false;
    for (char32_t c : text::to_u32(raw)) {
        if (out.size() >= max_chars) break;
        if (c == 0) continue;  // padding of binary or UTF-16 text without its mark: no character of the text
        if (text::is_unicode_space(c)) {
            pending_space = !out.empty();
            continue;
        }
        if (pending_space) {
            out.push_back(U' ');
            pending_space = false;
            if (out.size() >= max_chars) break;
        }
        out.push_back(c);
    }
    while (!out.empty() && out.back() == U' ') out.pop_back();  // the cut may end on a space
    return text::from_u32(out);
}

}  // namespace vantry::extract
