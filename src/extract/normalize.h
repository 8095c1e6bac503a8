// The excerpt's final form.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vantry::extract {

// NUL characters dropped, white space (the Unicode property) collapsed to single spaces, cut
// to max_chars characters, trimmed.
std::string finalize(std::string_view text, size_t max_chars);

}  // namespace vantry::extract
