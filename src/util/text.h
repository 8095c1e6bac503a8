// Unicode helpers shared by the native modules (ICU underneath for lower case and controls).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vantry::text {

// Invalid UTF-8 becomes U+FFFD, one per maximal invalid subsequence.
std::string lossy_utf8(std::string_view bytes);
// Bytes of the longest valid UTF-8 prefix; *incomplete_tail tells whether what follows it is
// only the start of a character cut by the end of the input.
size_t valid_utf8_prefix(std::string_view bytes, bool* incomplete_tail = nullptr);
void append_utf8(std::string& out, char32_t cp);
// Full Unicode lower case (root locale).
std::string to_lower(std::string_view utf8);
bool is_unicode_space(char32_t c);
bool is_control(char32_t c);
// Trims Unicode white space at both ends.
std::string trim(std::string_view utf8);
size_t code_points(std::string_view utf8);
// The first n code points.
std::string take_code_points(std::string_view utf8, size_t n);
std::u32string to_u32(std::string_view utf8);
std::string from_u32(std::u32string_view s);

}  // namespace vantry::text
