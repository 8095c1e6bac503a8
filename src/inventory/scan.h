// The bounded, depth-first inventory walk of a folder.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "inventory/records.h"
#include "util/result.h"

namespace vantry::inventory {

inline constexpr size_t kMaxEntries = 20000;
inline constexpr size_t kMaxDepth = 6;
inline constexpr uint64_t kGroupLimit = 1500;  // raw entries per top-level folder's subtree

Result<Inventory> scan(const std::string& path, size_t max_entries, size_t max_depth);
// Same, with the Desktop folder given (empty: unknown).
Result<Inventory> scan(const std::string& path, size_t max_entries, size_t max_depth, std::string_view desktop);

}  // namespace vantry::inventory
