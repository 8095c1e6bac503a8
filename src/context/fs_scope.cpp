/*
 * Decides whether a path may be read or written by matching its components against allow and deny
 * patterns compiled once in the constructor. A check folds the path, tests it, resolves its links
 * and tests the result again, so a link inside an allowed folder does not open a place outside the
 * scope. A deny match wins over any allow match. Reads must also pass the read rule, and writes
 * the write rule.
 */
#include "context/fs_scope.h"

#include "context/config.h"
#include "context/permission_table.h"
#include "guard/protected_roots.h"
#include "guard/read_rule.h"
#include "guard/write_rule.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace vantry::context {

namespace {

// Empty components vanish, so "/a//b/" gives a and b, and "/" gives an empty list.
std::vector<std::string> split(std::string_view path) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        if (j > i) out.emplace_back(path.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// "*" and "?" within one name; dot-named entries are not special.
bool match_name(std::string_view pat, std::string_view name) {
    size_t p = 0, n = 0, star = std::string_view::npos, back = 0;
    while (n < name.size()) {
        if (p < pat.size() && (pat[p] == '?' || pat[p] == name[n])) {
            ++p, ++n;
        } else if (p < pat.size() && pat[p] == '*') {
            star = p++;
            back = n;
        } else if (star != std::string_view::npos) {
            // Backtracks to the latest star and lets it take one more character. With "a*b" and
            // "axbb", the star first takes "x", then "xb" when the first b turns out not to be the
            // end of the name.
            p = star + 1;
            n = ++back;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    return p == pat.size();
}

// Matches from component pi of the pattern and ci of the path; both must run out together, so a
// pattern for a folder does not cover what lies inside it.
bool match(const FsScope::Pattern& pat, size_t pi, const std::vector<std::string>& path, size_t ci) {
    if (pi == pat.parts.size()) return ci == path.size();
    if (!pat.literal[pi] && pat.parts[pi] == "**") {
        // "**" spans any number of levels; closing a longer pattern it needs at least one.
        bool last = pi > 0 && pi + 1 == pat.parts.size();
        for (size_t k = ci + (last ? 1 : 0); k <= path.size(); ++k)
            if (match(pat, pi + 1, path, k)) return true;
        return false;
    }
    if (ci == path.size()) return false;
    bool ok = pat.literal[pi] ? pat.parts[pi] == path[ci] : match_name(pat.parts[pi], path[ci]);
    return ok && match(pat, pi + 1, path, ci + 1);
}

// Compiles a pattern once per value of its variable (as written and with links resolved);
// a variable without a value drops the pattern.
void compile(std::string_view text, const ScopeFolders& folders, std::vector<FsScope::Pattern>& out) {
    std::vector<std::string> prefixes{""};
    std::string_view rest = text;
    if (!text.empty() && text[0] == '$') {
        size_t slash = text.find('/');
        auto it = folders.find(text.substr(0, slash));
        if (it == folders.end() || it->second.empty()) return;
        auto norm = normalize_path(it->second);
        if (!norm) return;
        prefixes = {*norm};
        // Paths are tested both as folded and with links resolved, so a folder that is reached
        // through a link needs a pattern for each form.
        if (auto real = platform::resolve_links(*norm); real && *real != *norm) prefixes.push_back(*real);
        rest = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
    }
    for (auto& prefix : prefixes) {
        FsScope::Pattern p;
        for (auto& part : split(prefix)) {
            p.parts.push_back(part);
            // Folder names taken from the system are compared literally: a home folder with "*" or
            // "?" in its name must not act as a wildcard.
            p.literal.push_back(true);
        }
        for (auto& part : split(rest)) {
            p.parts.push_back(part);
            p.literal.push_back(false);
        }
        out.push_back(std::move(p));
    }
}

}  // namespace

ScopeFolders platform_scope_folders() {
    const std::string id(kIdentifier);
    return {
        {"$APPCONFIG", platform::app_config_dir(id)},
        {"$APPDATA", platform::app_data_dir(id)},
        {"$APPLOCALDATA", platform::app_local_data_dir(id)},
        {"$APPCACHE", platform::app_cache_dir(id)},
        {"$APPLOG", platform::app_log_dir(id)},
        {"$WEBVIEWDATA", platform::webview_data_dir(id)},
        {"$WEBVIEWCACHE", platform::app_cache_dir(id) + "/webview"},
        {"$HOME", platform::home_dir()},
        {"$XDGCONFIG", platform::config_home()},
        {"$XDGDATA", platform::data_home()},
        {"$DOWNLOAD", platform::download_dir()},
        {"$DESKTOP", platform::desktop_dir()},
        {"$DOCUMENT", platform::document_dir()},
    };
}

// Works on the text alone and never asks the file system. "/a/./b//../c" becomes "/a/c", ".." at
// the root stays at the root, and a relative path or one with a NUL byte gives nothing.
std::optional<std::string> normalize_path(std::string_view path) {
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string_view::npos) return std::nullopt;
    std::vector<std::string> parts;
    for (auto& part : split(path)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string out;
    for (auto& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

FsScope::FsScope(const ScopeFolders& folders) : read_rule_(guard::ReadRule::current()) {
    for (auto p : table::fs_allow()) compile(p, folders, allow_);
    for (auto p : table::fs_deny()) compile(p, folders, deny_);
    // Protected trees join the deny list, so no allow pattern can open them. Each needs two
    // patterns, since a closing "**" does not match the folder itself.
    for (auto tree : guard::protected_trees()) {
        compile(tree, folders, deny_);
        compile(std::string(tree) + "/**", folders, deny_);
    }
}

FsScope FsScope::current() { return FsScope(platform_scope_folders()); }

// Expects a path already folded by normalize_path, because "." and ".." would be compared here as
// ordinary names. The read rule is asked only for reads; the write rule is left to check.
bool FsScope::permits(const std::string& normalized, Access access) const {
    auto parts = split(normalized);
    auto any = [&](const std::vector<Pattern>& list) {
        for (auto& p : list)
            if (match(p, 0, parts, 0)) return true;
        return false;
    };
    return any(allow_) && !any(deny_) && (access == Access::write || read_rule_.readable(normalized));
}

Result<std::string> FsScope::check(std::string_view path, Access access) const {
    Err forbidden{"forbidden path: " + std::string(path)};
    // ".." would be folded here but taken after a link by the system: never the same place.
    for (const auto& part : split(path))
        if (part == "..") return forbidden;
    auto norm = normalize_path(path);
    if (!norm || !permits(*norm, access)) return forbidden;
    // The folded path may pass through a link to somewhere else, so the resolved one must pass the
    // same test. A path that cannot be resolved is refused.
    auto real = platform::resolve_links(*norm);
    if (!real || !permits(*real, access)) return forbidden;
    // Writes take the program's one rule besides the scope, on both forms of the path.
    if (access == Access::write) {
        // Fetched anew for each write check, unlike the read rule, which is taken once at
        // construction.
        const auto rule = guard::WriteRule::current();
        if (!rule.check(*norm) || !rule.check(*real)) return forbidden;
    }
    // The caller gets the resolved path, not the text it passed in, and should open that one,
    // since it is the form the last tests were made on.
    return *real;
}

}  // namespace vantry::context
