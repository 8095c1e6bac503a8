/*
 * Builds and compares the path strings a move needs. Paths are edited purely as text, except in
 * the containment test, which first resolves both through the file system.
 */
#include "guard/guard.h"
#include "mv/mv.h"
#include "platform/fs.h"
#include "util/text.h"

namespace vantry::mv {

std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string part_path(const std::string& to) {
    // Trailing separators go first, so "/a/b/" gives "/a/b.vantry.part" beside the folder, not a
    // name inside it.
    std::string base = to;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + ".vantry.part";
}

std::string move_key(std::string_view path) {
    std::string s(path);
    for (auto& c : s)
        if (c == '/') c = '\\';
    while (!s.empty() && s.back() == '\\') s.pop_back();
#ifdef _WIN32
    return text::to_lower(s);
#else
    // Names that differ in letter case are two folders here.
    return s;
#endif
}

bool resolved_inside(const std::string& path, const std::string& root) {
    auto p = platform::fs().canonical(path);
    auto r = platform::fs().canonical(root);
    // A path that cannot be resolved counts as outside.
    if (!p || !r) return false;
    return guard::components_inside(p.value(), r.value());
}

Err link_error() { return Err{"reparse_point"}; }

}  // namespace vantry::mv
