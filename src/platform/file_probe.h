// Questions about one file that the auto-sort engine asks while files settle.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantry::platform {

struct FileStat {
    bool is_dir = false;
    uint64_t size = 0;
    // Creation time where the file system keeps one, else modification time; ms since 1970.
    std::optional<int64_t> time_ms;
};

// Follows links; none when the path is gone or unreadable.
std::optional<FileStat> stat_follow(const std::string& path);
// True only when nothing can be read at the path any more (no entry, a dangling link or a
// link loop); a refused or failed read is not gone.
bool path_gone(const std::string& path);

// Hidden here means listed in the folder's ".hidden" file, the file managers' convention.
bool listed_as_hidden(const std::string& path);

// The probe's write lease makes the kernel signal us when another process opens the file
// (indexers, thumbnailers and browsers do with fresh downloads): that signal must never end
// the program. Called at start-up, and by the probe itself.
void make_lease_breaks_harmless();

// True while another descriptor of the file is open anywhere (this process included).
bool file_in_use(const std::string& path);
// The fallback where leases are refused: a descriptor of the same device and inode among
// this user's processes.
bool open_in_any_process(const std::string& path);

// Names of the folder's entries (raw bytes); none when it cannot be listed.
std::optional<std::vector<std::string>> entry_names(const std::string& folder);

}  // namespace vantry::platform
