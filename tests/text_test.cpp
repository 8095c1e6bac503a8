// Unicode helpers: lossy decoding, lower case, white space and code-point cuts.
#include <gtest/gtest.h>

#include <unicode/uchar.h>

#include <vector>

#include "util/text.h"

using namespace vantry;

TEST(LossyUtf8, OneReplacementPerMaximalInvalidSubpart) {
    const std::string R = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"a\xFF" "b", "a" + R + "b"},
        {"a\xE2\x82" "b", "a" + R + "b"},            // truncated 3-byte sequence: one
        {"\xF0\x9F\x98", R},                          // truncated 4-byte at the end: one
        {"\xC0\xAF", R + R},                          // overlong lead: each byte
        {"\xED\xA0\x80", R + R + R},                  // surrogate: each byte
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},     // emoji intact
    };
    for (auto& [in, out] : cases) EXPECT_EQ(text::lossy_utf8(in), out);
}

TEST(UnicodeText, LowerCaseTrimAndCuts) {
    EXPECT_EQ(text::to_lower("ÉCOLE Straße İ"), "école straße i̇");
    EXPECT_EQ(text::trim("\xC2\xA0 nom \xE2\x80\xAF"), "nom");
    EXPECT_EQ(text::code_points("été"), 3u);
    EXPECT_EQ(text::take_code_points("été🙂x", 4), "été🙂");
    EXPECT_TRUE(text::is_control(U'\x07'));
    EXPECT_FALSE(text::is_control(U'a'));
}

TEST(UnicodeText, WhiteSpaceIsTheUnicodeProperty) {
    // Our own list against ICU's tables, over every code point.
    std::vector<char32_t> differ;
    for (char32_t c = 0; c <= 0x10FFFF; ++c)
        if (text::is_unicode_space(c) != static_cast<bool>(u_isUWhiteSpace(static_cast<UChar32>(c)))) differ.push_back(c);
    EXPECT_TRUE(differ.empty()) << "first difference at U+" << std::hex << static_cast<uint32_t>(differ.front());
}
