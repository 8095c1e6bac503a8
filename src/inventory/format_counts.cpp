/*
 * Walks a folder depth first with an explicit stack and counts its visible files by extension,
 * leaving out links, hidden entries, dot names and ignored names. A folder that cannot be opened
 * is skipped, so the result may be partial or empty.
 */
#include "inventory/format_counts.h"

#include <utility>

#include "inventory/heavy.h"
#include "inventory/names.h"
#include "names/file_names.h"
#include "platform/dir_reader.h"

namespace vantry::inventory {

FormatCounts format_counts(const std::string& folder) {
    FormatCounts counts;
    uint64_t counted = 0;
    std::vector<std::pair<std::string, size_t>> stack{{folder, 0}};
    std::string raw;
    while (!stack.empty()) {
        auto [path, depth] = std::move(stack.back());
        stack.pop_back();
        auto dir = platform::DirReader::open(path);
        if (!dir) continue;
        while (dir->next(raw)) {
            auto info = dir->info(raw);
            if (!info || info->is_link || dir->hidden(raw)) continue;
            if (raw.starts_with('.')) continue;
            std::string lower = lower_name(shown_name(raw));
            if (info->is_dir) {
                // The start folder is depth 0, so folders down to depth 7 are read; it is not
                // itself tested for being heavy.
                if (depth + 1 < kFormatDepth && !is_heavy(lower)) stack.emplace_back(join_path(path, raw), depth + 1);
                continue;
            }
            if (names::is_ignored_name(lower)) continue;
            ++counts[names::extension_of(lower).value_or("")];
            // The cap covers the whole walk, all extensions together.
            if (++counted >= kCountedFilesCap) return counts;
        }
    }
    return counts;
}

std::vector<FormatCounts> folder_format_counts(const std::vector<std::string>& paths) {
    std::vector<FormatCounts> out;
    out.reserve(paths.size());
    for (const auto& p : paths) out.push_back(format_counts(p));
    return out;
}

}  // namespace vantry::inventory
