// Unicode helpers: lossy decoding, lower case, white space and code-point cuts.
#include <gtest/gtest.h>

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
