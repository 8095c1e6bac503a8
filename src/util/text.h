// Unicode helpers shared by the native modules (ICU underneath).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vantry::text {

// Invalid UTF-8 becomes U+FFFD, one per maximal invalid subsequence.
std::string lossy_utf8(std::string_view bytes);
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
