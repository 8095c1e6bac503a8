// The parts of the text helpers that need ICU's tables, apart so that a program using none of
// them does not link ICU.
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "util/text.h"

namespace vantry::text {

std::string to_lower(std::string_view utf8) {
    auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

bool is_control(char32_t c) { return u_iscntrl(static_cast<UChar32>(c)) && u_charType(static_cast<UChar32>(c)) == U_CONTROL_CHAR; }

}  // namespace vantry::text
