// Files per extension inside folders, so that the pages can tell where a folder belongs.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vantry::inventory {

inline constexpr uint64_t kCountedFilesCap = 3000;
inline constexpr size_t kFormatDepth = 8;

// Lower-cased extension without its dot ("" for none) to the number of files.
using FormatCounts = std::map<std::string, uint64_t>;

FormatCounts format_counts(const std::string& folder);
// One result per path, in order; paths walked one after the other.
std::vector<FormatCounts> folder_format_counts(const std::vector<std::string>& paths);

}  // namespace vantry::inventory
