// Removes the updater's leftover download folders from the temporary folder, once per start.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vantry {

// Thread body: one silent pass over the temporary folder.
void clean_stale_updater_temp();
// The pass over one folder at a given time (nanoseconds since 1970).
void clean_stale_updater_folders(const std::string& folder, int64_t now_ns);

// "Vantry" + head + "-updater-" + six ASCII letters or digits.
bool is_updater_folder_name(std::string_view name);
// Unchanged for more than a day; a time in the future is never stale.
bool is_stale(int64_t mtime_ns, int64_t now_ns);

}  // namespace vantry
