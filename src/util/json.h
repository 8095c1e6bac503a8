#pragma once
#include <nlohmann/json.hpp>

namespace vantry {
using json = nlohmann::json;
// Records whose key order is part of their contract use the ordered form.
using ojson = nlohmann::ordered_json;
}  // namespace vantry
