// The names of a folder's direct entries that this platform marks hidden.
#pragma once
#include <string>
#include <vector>

namespace vantry::inventory {

// Lower-cased, in listing order; empty when the folder cannot be listed. Never fails.
std::vector<std::string> hidden_names_in(const std::string& folder);

}  // namespace vantry::inventory
