// How a source leaves once its copy stands at the target, and the finish of a cross-volume move
// that was cut off after its copy took the target's name.
#include <algorithm>
#include <utility>
#include <vector>

#include "mv/mv.h"
#include "platform/fs.h"

namespace vantry::mv {

namespace {

// A file's identity when it was compared: another file put in its place, or a write since,
// shows as a difference.
struct Seen {
    std::string path;
    platform::Attr attr;
};

bool unchanged(const platform::Attr& then, const platform::Attr& now) {
    return then.inode == now.inode && then.device == now.device && then.size == now.size &&
           then.mtime_sec == now.mtime_sec && then.mtime_nsec == now.mtime_nsec;
}

// The same walk as same_tree, noting the files and folders of `a` as they were compared.
Result<bool> compare(const std::string& a, const std::string& b, std::vector<Seen>* files, std::vector<std::string>* folders) {
    auto& fs = platform::fs();
    std::vector<std::pair<std::string, std::string>> pending{{a, b}};
    while (!pending.empty()) {
        auto [x, y] = std::move(pending.back());
        pending.pop_back();
        auto ax = fs.own_attributes(x);
        if (!ax) return Err{ax.error()};
        auto ay = fs.own_attributes(y);
        if (!ay) return Err{ay.error()};
        if (ax.value().is_link || ay.value().is_link || ax.value().is_dir != ay.value().is_dir) return false;
        if (ax.value().is_dir) {
            auto nx = fs.list_dir(x);
            if (!nx) return Err{nx.error()};
            auto ny = fs.list_dir(y);
            if (!ny) return Err{ny.error()};
            std::sort(nx.value().begin(), nx.value().end());
            std::sort(ny.value().begin(), ny.value().end());
            if (nx.value() != ny.value()) return false;
            if (folders) folders->push_back(x);
            for (auto& n : nx.value()) pending.emplace_back(join(x, n), join(y, n));
            continue;
        }
        if (!ax.value().is_file || !ay.value().is_file || ax.value().size != ay.value().size) return false;
        auto same = fs.same_bytes(x, y);
        if (!same) return Err{same.error()};
        if (!same.value()) return false;
        if (files) files->push_back({x, ax.value()});
    }
    return true;
}

// Removes `from` once every file of it is verified against the copy at `to`, each file only
// when it is still the one compared. Nothing is removed when the first removal fails; after
// that, what cannot go stays beside the complete copy.
Status remove_verified(const std::string& from, const std::string& to) {
    auto& fs = platform::fs();
    std::vector<Seen> files;
    std::vector<std::string> folders;
    auto same = compare(from, to, &files, &folders);
    if (!same) return Err{same.error()};
    if (!same.value()) return Err{"verify_failed"};
    bool removed_any = false;
    for (const auto& f : files) {
        auto now = fs.own_attributes(f.path);
        Status gone = now && unchanged(f.attr, now.value()) ? fs.remove_file(f.path) : Status(Err{"changed since it was compared"});
        if (!gone && !removed_any) return gone;
        removed_any = removed_any || static_cast<bool>(gone);
    }
    // Deepest first: a folder was noted before anything inside it.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        auto gone = fs.remove_empty_dir(*it);
        if (!gone && !removed_any) return gone;
        removed_any = removed_any || static_cast<bool>(gone);
    }
    return ok_status();
}

}  // namespace

Result<bool> same_tree(const std::string& a, const std::string& b) { return compare(a, b, nullptr, nullptr); }

bool left_by_interrupted_move(const std::string& from, const std::string& to) {
    auto& fs = platform::fs();
    auto a = fs.own_attributes(from);
    auto b = fs.own_attributes(to);
    // Within one volume the move is one rename: it never leaves both behind.
    if (!a || !b || a.value().device == b.value().device) return false;
    auto same = same_tree(from, to);
    return same && same.value();
}

Status retire_source(const std::string& from, const std::string& to, bool restore) {
    // Putting an item back leaves nothing behind where it was sorted to: that volume's trash
    // may be full or missing, and the item is whole at its old place, compared byte for byte
    // before the source goes.
    if (restore) return remove_verified(from, to);
    return platform::fs().trash(from);
}

}  // namespace vantry::mv
