#pragma once
#include <nlohmann/json.hpp>

namespace vantry {
// Ordered everywhere: records and answers keep the key order they are written in.
using json = nlohmann::ordered_json;
using ojson = nlohmann::ordered_json;
}  // namespace vantry
