/*
 * Reads one folder without descending and keeps the names marked hidden, skipping entries whose
 * info cannot be read.
 */
#include "inventory/hidden_names.h"

#include "inventory/names.h"
#include "platform/dir_reader.h"

namespace vantry::inventory {

std::vector<std::string> hidden_names_in(const std::string& folder) {
    std::vector<std::string> out;
    auto dir = platform::DirReader::open(folder);
    if (!dir) return out;
    std::string raw;
    while (dir->next(raw)) {
        if (!dir->info(raw)) continue;
        if (dir->hidden(raw)) out.push_back(lower_name(shown_name(raw)));
    }
    return out;
}

}  // namespace vantry::inventory
