// Base64 with the standard alphabet and padding; white space is ignored when decoding.
#pragma once
#include <string>
#include <string_view>

#include "util/result.h"

namespace vantry {

std::string base64_encode(std::string_view bytes);
Result<std::string> base64_decode(std::string_view text);

}  // namespace vantry
