/*
 * Decides whether a path may be used and supplies the path forms that decision needs. check
 * refuses a path by its text first, then by comparing it with the protected roots, once as written
 * and once with links resolved. Two forms are in use and must not be mixed: normalize gives
 * lower-case keys with backslashes for the root comparison, while fold and components_inside work
 * on case-sensitive paths with forward slashes.
 */
#include "guard/guard.h"

#include <cctype>
#include <vector>

#include "guard/protected_roots.h"
#include "platform/fs.h"
#include "util/text.h"

namespace vantry::guard {

namespace {

// Both separators count, as in the Windows rules the key follows.
bool has_parent_component(std::string_view path) {
    // Only a whole component counts, so "a..b" passes. The loop runs one step past the end to
    // close the last component, as in "/a/..".
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            if (path.substr(start, i - start) == "..") return true;
            start = i + 1;
        }
    }
    return false;
}

bool under_a_root(const std::string& key, const std::vector<std::string>& roots) {
    for (const auto& root : roots) {
        if (key == root) return true;
        if (key.size() > root.size() && key.compare(0, root.size(), root) == 0 && key[root.size()] == '\\')
            return true;
    }
    return false;
}

std::vector<std::string> names_of(const std::string& path) {
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            // Skips the empty names that leading, doubled and trailing slashes produce; "." and
            // ".." are kept for the caller.
            if (i > start) names.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return names;
}

}  // namespace

std::string normalize(std::string_view path) {
    std::string s = text::trim(path);
    for (auto& c : s)
        if (c == '/') c = '\\';
    if (s.rfind("\\\\?\\", 0) == 0) s.erase(0, 4);
    while (!s.empty() && s.back() == '\\') s.pop_back();
    return text::to_lower(s);
}

std::optional<std::string> resolve_existing(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const bool absolute = path[0] == '/';
    const auto names = names_of(path);
    // Tries the longest prefix first and runs down to none, which is the root or the current
    // folder. If /a/b links to /m and c does not exist, "/a/b/c" fails, "/a/b" gives "/m", and the
    // result is "/m/c".
    for (size_t k = names.size() + 1; k-- > 0;) {
        std::string candidate = absolute ? "/" : "";
        for (size_t i = 0; i < k; ++i) candidate += (i ? "/" : "") + names[i];
        if (candidate.empty()) candidate = ".";
        auto c = platform::fs().canonical(candidate);
        if (!c) continue;
        std::string out = c.value();
        for (size_t i = k; i < names.size(); ++i) {
            if (names[i] == ".") continue;
            if (names[i] == "..") {
                auto slash = out.find_last_of('/');
                // Stepping up from a top-level name leaves "/", and going up from the root stays
                // there.
                out.erase(slash == 0 ? 1 : slash);
                continue;
            }
            if (out.back() != '/') out += '/';
            out += names[i];
        }
        return out;
    }
    return std::nullopt;
}

// The result starts with "/" even for relative input, so callers must have established that the
// path is absolute. "/a//./b/" gives "/a/b", while ".." stays.
std::string fold(const std::string& path) {
    std::string out;
    for (const auto& name : names_of(path))
        if (name != ".") (out += '/') += name;
    return out.empty() ? "/" : out;
}

void add_path_forms(std::vector<std::string>& out, const std::string& path) {
    if (path.empty() || path[0] != '/') return;
    auto folded = fold(path);
    // The root is left out in both forms, since as a root it would take in every absolute path.
    if (folded == "/") return;
    out.push_back(folded);
    if (auto real = resolve_existing(folded); real && *real != folded && *real != "/") out.push_back(*real);
}

bool components_inside(const std::string& path, const std::string& root) {
    // The general test looks for a slash after the root, which "/" already ends with, so it needs
    // its own case.
    if (root == "/") return !path.empty() && path[0] == '/';
    if (path == root) return true;
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

bool is_absolute(std::string_view path) {
#ifdef _WIN32
    // "C:x" is not absolute: it depends on the drive's current folder.
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
               (path[2] == '\\' || path[2] == '/') ||
           path.rfind("\\\\", 0) == 0;
#else
    return !path.empty() && path[0] == '/';
#endif
}

Status check(const std::string& path) {
    // The system would cut the path at a NUL, or resolve a relative one against the current folder.
    if (path.find('\0') != std::string::npos || !is_absolute(path)) return Err{"forbidden_path"};
    // Refused outright, because ".." after a link means another place to the system than it does
    // in the text.
    if (has_parent_component(path)) return Err{"forbidden_path"};
    const auto roots = protected_root_keys();
    if (under_a_root(normalize(path), roots)) return Err{"forbidden_path"};
    // Catches a path that looks harmless but goes through a link into a protected root; it also
    // works for a file not yet created, by way of its nearest existing folder.
    if (auto resolved = resolve_existing(path); resolved && under_a_root(normalize(*resolved), roots))
        return Err{"forbidden_path"};
    return ok_status();
}

}  // namespace vantry::guard
