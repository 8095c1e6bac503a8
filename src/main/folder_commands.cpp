#include "main/folder_commands.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "guard/guard.h"
#include "guard/write_rule.h"
#include "main/read_scope.h"
#include "mv/mv.h"
#include "names/names.h"
#include "platform/fs.h"
#include "util/text.h"

namespace vantry {

namespace {

struct SplitPath {
    std::string parent, name;
};

// The parent folder and the last name; nothing for a root or an empty path.
std::optional<SplitPath> split_last(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == path.size()) return std::nullopt;
    return SplitPath{slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string time_text(int64_t sec) {
    std::time_t t = static_cast<std::time_t>(sec);
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return std::to_string(sec);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

}  // namespace

Result<std::vector<std::string>> create_folder_structure(const std::string& base_path,
                                                         const std::vector<FolderNode>& folders) {
    auto& fs = platform::fs();
    if (auto g = guard::check(base_path); !g) return Err{g.error()};
    auto split = split_last(base_path);
    if (!split) return Err{"invalid_name"};
    auto clean = names::safe_component(split->name);
    if (!clean) return Err{"invalid_name"};
    const std::string base = mv::join(split->parent, *clean);
    // What is made is the cleaned name: "bin " or a no-break space before ".ssh" is judged as
    // the folder it becomes.
    const auto rule = guard::WriteRule::current();
    if (auto g = rule.check(base); !g) return Err{g.error()};
    if (fs.attributes(base)) return Err{"exists"};

    if (auto s = fs.make_dirs(split->parent); !s) return Err{"create_failed:" + s.error()};
    // Made here and nowhere else: a folder that appeared meanwhile is never adopted, so
    // undoing the creation can only ever recycle what this call made.
    auto made_base = fs.make_dir_new(base);
    if (!made_base) return Err{"create_failed:" + made_base.error()};
    if (!made_base.value()) return Err{"exists"};
    auto real_base = fs.canonical(base);
    if (!real_base) return Err{"create_failed:" + real_base.error()};

    std::vector<std::string> made{base};
    if (auto s = create_folders({base, real_base.value()}, folders, made, rule); !s) return Err{s.error()};
    return made;
}

Status create_folders(const MadeFolder& parent, const std::vector<FolderNode>& nodes, std::vector<std::string>& made,
                      const guard::WriteRule& rule) {
    auto& fs = platform::fs();
    struct Pending {
        MadeFolder parent;
        const FolderNode* node;
    };
    std::vector<Pending> pending;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) pending.push_back({parent, &*it});
    while (!pending.empty()) {
        Pending p = std::move(pending.back());
        pending.pop_back();
        auto clean = names::safe_component(p.node->name);
        if (!clean) continue;
        MadeFolder folder{mv::join(p.parent.path, *clean), mv::join(p.parent.real, *clean)};
        // Every folder by its cleaned name: a hidden one, or one a zone of the write rule names
        // (a search-path folder not made yet), is left out with what it holds.
        if (!rule.check_below_made(folder.path, folder.real)) continue;
        // The parent was made just before: one folder per call keeps a deep tree linear.
        auto made_now = fs.make_dir_new(folder.path);
        if (!made_now) return Err{"create_failed:" + made_now.error()};
        if (!made_now.value()) {
            // Two nodes of one name share their folder; a file of that name does not.
            auto a = fs.own_attributes(folder.path);
            if (!a || !a.value().is_dir) return Err{"create_failed:" + platform::os_error_text(EEXIST)};
        }
        made.push_back(folder.path);
        for (auto it = p.node->children.rbegin(); it != p.node->children.rend(); ++it)
            pending.push_back({folder, &*it});
    }
    return ok_status();
}

Result<std::vector<FileSystemItem>> read_directory(const std::string& path) {
    auto& fs = platform::fs();
    // Outside the pages' read scope reads as missing.
    auto a = ReadScope().permits(path) ? fs.attributes(path) : Result<platform::Attr>(Err{""});
    if (!a) return Err{"Le chemin n'existe pas: " + path};
    if (!a.value().is_dir) return Err{"Le chemin n'est pas un dossier: " + path};
    auto names = fs.list_dir(path);
    if (!names) return Err{"Erreur lecture dossier: " + names.error()};

    std::vector<FileSystemItem> items;
    std::vector<std::string> keys;
    for (const auto& raw : names.value()) {
        const std::string entry = mv::join(path, raw);
        FileSystemItem item;
        item.name = text::lossy_utf8(raw);
        item.path = mv::join(path, item.name);
        auto followed = fs.attributes(entry);
        item.type = followed && followed.value().is_dir ? "directory" : "file";
        if (auto own = fs.own_attributes(entry)) {
            if (own.value().is_file) item.size = own.value().size;
            item.modified_at = time_text(own.value().mtime_sec);
        }
        items.push_back(std::move(item));
    }
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (const auto& item : items) keys.push_back(text::to_lower(item.name));
    // UTF-8 bytes sort as code points do.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        bool dx = items[x].type == "directory", dy = items[y].type == "directory";
        if (dx != dy) return dx;
        return keys[x] < keys[y];
    });
    std::vector<FileSystemItem> sorted;
    sorted.reserve(items.size());
    for (size_t i : order) sorted.push_back(std::move(items[i]));
    return sorted;
}

Status move_to_trash(const std::string& path) {
    auto& fs = platform::fs();
    if (auto g = guard::check_change(path, guard::Change::source); !g) return Err{g.error()};
    if (!fs.own_attributes(path)) return Err{"not_found"};
    if (auto t = fs.trash(path); !t) return Err{"trash_failed:" + t.error()};
    return ok_status();
}

bool remove_dir_if_empty(const std::string& path) {
    auto& fs = platform::fs();
    if (!guard::check_change(path, guard::Change::source)) return false;
    auto a = fs.attributes(path);
    if (!a || !a.value().is_dir) return false;
    return static_cast<bool>(fs.remove_empty_dir(path));
}

}  // namespace vantry
