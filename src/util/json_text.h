// JSON text written directly, for answers too large to build as a value first. Writes the
// same bytes as json::dump(-1, ' ', false, error_handler_t::replace) of the same value.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vantry::json_text {

// A string, quoted and escaped.
void append_string(std::string& out, std::string_view text);
void append_uint(std::string& out, uint64_t value);
inline void append_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

}  // namespace vantry::json_text
