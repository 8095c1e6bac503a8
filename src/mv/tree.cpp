// Tree walks of the copy fallback, with explicit stacks so that deep trees cannot exhaust
// the thread's stack.
#include <cerrno>
#include <utility>
#include <vector>

#include "mv/mv.h"
#include "platform/fs.h"

namespace vantry::mv {

// The first unreadable entry or link ends the walk with its error, so a total is returned only for
// a tree read to the end. A folder holding files of 3 and 5 bytes gives 2 files and 8 bytes.
Result<TreeSize> measure(const std::string& path) {
    auto& fs = platform::fs();
    TreeSize total;
    std::vector<std::string> pending{path};
    while (!pending.empty()) {
        std::string p = std::move(pending.back());
        pending.pop_back();
        auto a = fs.own_attributes(p);
        if (!a) return Err{a.error()};
        if (a.value().is_link) return link_error();
        if (!a.value().is_dir) {
            total.files += 1;
            total.bytes += a.value().size;
            continue;
        }
        auto names = fs.list_dir(p);
        if (!names) return Err{names.error()};
        for (auto& n : names.value()) pending.push_back(join(p, n));
    }
    return total;
}

Status copy_recursive(const std::string& from, const std::string& to, bool* made) {
    auto& fs = platform::fs();
    if (made) *made = false;
    struct Folder {
        std::string path;
        int64_t sec, nsec;
    };
    std::vector<Folder> folders;  // their times are set once their content is in place
    std::vector<std::pair<std::string, std::string>> pending{{from, to}};
    // True only while `to` itself is handled: `made` depends on that entry alone, whatever fails
    // deeper down.
    bool top = true;
    while (!pending.empty()) {
        auto [src, dst] = std::move(pending.back());
        pending.pop_back();
        auto a = fs.own_attributes(src);
        if (a && a.value().is_link) return link_error();
        if (a && a.value().is_dir) {
            auto created = fs.make_dir_new(dst);
            if (!created) return Err{created.error()};
            // A folder that was not newly created counts as a name already taken. At the top
            // `made` is still false here, so the caller can tell that what stands at `to` is not
            // this copy.
            if (!created.value()) return Err{platform::os_error_text(EEXIST)};
            if (top && made) *made = true;
            folders.push_back({dst, a.value().mtime_sec, a.value().mtime_nsec});
            auto names = fs.list_dir(src);
            if (!names) return Err{names.error()};
            for (auto& n : names.value()) pending.emplace_back(join(src, n), join(dst, n));
        } else {
            // Unreadable attributes fall through to the copy, which reports the reason.
            auto copied = fs.copy_file(src, dst);
            if (!copied) return copied;
            if (top && made) *made = true;
        }
        top = false;
    }
    // Adding entries changes a folder's modification time, so the times wait until all content is
    // written. Parents were recorded before their children; going backwards sets the children
    // first.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) fs.set_mtime(it->path, it->sec, it->nsec);
    return ok_status();
}

void remove_copy(const std::string& path) {
    auto& fs = platform::fs();
    struct Entry {
        std::string path;
        bool emptied;
    };
    std::vector<Entry> pending{{path, false}};
    while (!pending.empty()) {
        // A copy, because the pops and pushes below would leave a reference into the vector
        // dangling.
        Entry e = pending.back();
        if (e.emptied) {
            pending.pop_back();
            fs.remove_empty_dir(e.path);
            continue;
        }
        auto a = fs.own_attributes(e.path);
        if (!a) {
            pending.pop_back();
            continue;
        }
        if (!a.value().is_dir) {
            pending.pop_back();
            fs.remove_file(e.path);
            continue;
        }
        // Marked before the entries are pushed, while back() is still this folder. The entries
        // then lie above it and are gone when it comes up again, empty. If the listing fails, the
        // mark still gets the folder popped on the next round, so the loop ends.
        pending.back().emptied = true;
        if (auto names = fs.list_dir(e.path))
            for (auto& n : names.value()) pending.push_back({join(e.path, n), false});
    }
}

}  // namespace vantry::mv
