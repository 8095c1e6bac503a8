// Build, cache and repository folders: listed by the scans but never entered.
#pragma once
#include <string_view>

namespace vantry::inventory {

bool is_heavy(std::string_view lower_name);

}  // namespace vantry::inventory
