/*
 * Walks a folder depth first from an explicit stack and builds a flat list in which a folder's own
 * entry comes before those of its content. Each name passes the cheap name tests, then the info
 * lookup, and only then becomes an entry. Direct subfolders of the start each open a counter
 * shared by their whole subtree, so that one huge subtree cannot use up the entry budget alone.
 */
#include "inventory/scan.h"

#include <optional>
#include <vector>

#include "inventory/heavy.h"
#include "inventory/names.h"
#include "names/file_names.h"
#include "platform/dir_reader.h"
#include "platform/file_probe.h"
#include "platform/paths.h"

namespace vantry::inventory {

namespace {
// Two paths are kept because the shown one may have been altered to become valid UTF-8 and might
// no longer open the folder.
struct PendingFolder {
    std::string raw;    // for opening
    std::string shown;  // for the entries' paths
    size_t depth;
    // Index into the scan's group counters; none for the start folder, whose own entries are not
    // charged to a group.
    std::optional<size_t> group;
};

bool is_shortcut_extension(const std::optional<std::string>& ext) {
    return ext && (*ext == "lnk" || *ext == "url" || *ext == "desktop");
}
}  // namespace

Result<Inventory> scan(const std::string& path, size_t max_entries, size_t max_depth) {
    return scan(path, max_entries, max_depth, platform::desktop_dir());
}

Result<Inventory> scan(const std::string& path, size_t max_entries, size_t max_depth, std::string_view desktop) {
    using names::extension_of;
    using names::is_ignored_name;

    auto st = platform::stat_follow(path);
    if (!st) return Err{"Le chemin n'existe pas: " + path};
    if (!st->is_dir) return Err{"Le chemin n'est pas un dossier: " + path};

    const bool on_desktop = names::is_desktop_dir(path, desktop);
    std::vector<PendingFolder> stack{{path, shown_name(path), 0, std::nullopt}};
    std::vector<uint64_t> groups;
    Inventory inv;
    std::string raw;

    while (!stack.empty()) {
        PendingFolder cur = std::move(stack.back());
        stack.pop_back();
        auto dir = platform::DirReader::open(cur.raw);
        if (!dir) continue;
        while (dir->next(raw)) {
            // Tested only once another name has been read, so a listing that ends exactly at the
            // limit is not marked truncated.
            if (inv.entries.size() >= max_entries) {
                inv.truncated = true;
                return inv;
            }
            if (cur.group) {
                // Leaves this folder only: pending folders of the same group stop at their first
                // name, while other groups go on.
                if (groups[*cur.group] >= kGroupLimit) {
                    inv.truncated = true;
                    break;
                }
                // Counted before the filters, so skipped names use up the group's limit too.
                ++groups[*cur.group];
            }
            // Names first: skipped entries cost no stat (a folder may hold thousands of dot files).
            if (raw.starts_with('.') || dir->hidden(raw)) continue;
            const auto listed = dir->listed();
            if (listed == platform::DirReader::Listed::link) continue;
            std::string shown = shown_name(raw);
            std::string lower = lower_name(shown);
            if (listed == platform::DirReader::Listed::other && is_ignored_name(lower)) continue;
            auto info = dir->info(raw);
            if (!info || info->is_link) continue;

            InventoryEntry e;
            e.path = join_path(cur.shown, shown);
            e.name = std::move(shown);
            e.is_dir = info->is_dir;
            if (!info->is_dir) {
                // Repeated for files whose listing did not already report them as other.
                if (is_ignored_name(lower)) continue;
                auto ext = extension_of(lower);
                // Shortcuts are dropped only directly on the Desktop; those in its subfolders are
                // listed.
                if (cur.depth == 0 && on_desktop && is_shortcut_extension(ext)) continue;
                if (auto own = extension_of(e.name)) e.extension = lower_name(*own);
                e.size = info->size;
            }
            if (info->mtime_sec >= 0) e.modified_at = static_cast<uint64_t>(info->mtime_sec);

            if (info->is_dir) {
                ++inv.folders;
                // With max_depth 1 only the start folder's entries are listed. A heavy or too deep
                // folder still gets its own entry.
                if (cur.depth + 1 < max_depth && !is_heavy(lower)) {
                    std::optional<size_t> group = cur.group;
                    if (!group) {
                        group = groups.size();
                        groups.push_back(0);
                    }
                    stack.push_back({join_path(cur.raw, raw), e.path, cur.depth + 1, group});
                }
            } else {
                ++inv.files;
            }
            // Moved last, since the pending folder above copies e.path.
            inv.entries.push_back(std::move(e));
        }
    }
    return inv;
}

}  // namespace vantry::inventory
