/*
 * Decides whether a path may be changed. The program's folders are recorded under a lock, and
 * WriteRule::current() copies them into a snapshot with the user's folders, the choices, the
 * search path and the home folder; folders recorded later don't reach a rule already built. A
 * check runs the refusals first and looks for an allowed place last, so choosing a folder never
 * opens a sealed one inside it. Both the folded path and its link-resolved form have to pass.
 */
#include "guard/write_rule.h"

#include <mutex>

#include "guard/chosen.h"
#include "guard/guard.h"
#include "guard/protected_roots.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system_info.h"

namespace vantry::guard {

namespace {

// Guards both lists below; the getters return copies, so callers iterate without holding it.
std::mutex folders_mu;
std::vector<std::string> recorded_folders, recorded_private;

// Relative entries are dropped too. The test folds first, so a spelling such as "//" also counts
// as the root, but the entry is kept as it was written.
std::vector<std::string> kept(std::vector<std::string> folders) {
    std::vector<std::string> out;
    for (auto& f : folders)
        if (!f.empty() && f[0] == '/' && fold(f) != "/") out.push_back(std::move(f));
    return out;
}


bool hidden_name_in(const std::string& path, size_t from) {
    for (size_t i = from; i < path.size(); ++i)
        if (path[i] == '/' && i + 1 < path.size() && path[i + 1] == '.') return true;
    return false;
}

// Strictly below: the root itself doesn't count, nor do dots in its own path. The scan must begin
// on a slash, which sits at root.size() for "/home/u" but at index 0 for "/".
bool hidden_below(const std::string& path, const std::string& root) {
    if (path.size() <= root.size() || !components_inside(path, root)) return false;
    return hidden_name_in(path, root == "/" ? 0 : root.size());
}

// "/a/b" gives "/a", and "/a" gives "/". The parent of "/" is "/" again, so a loop climbing with
// this needs its own stop.
std::string parent_of(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// A Python environment (a folder holding pyvenv.cfg, whatever its name) runs its `.pth` files
// and its `bin` at the next use: a page changes nothing in one, from its place down.
bool in_python_environment(const std::string& real, const std::string& root) {
    // Climbs from the parent up to and including the allowed place. For "/d/env/bin/x" within "/d"
    // it looks for pyvenv.cfg in "/d/env/bin", then "/d/env", then "/d".
    for (std::string dir = parent_of(real); components_inside(dir, root); dir = parent_of(dir)) {
        if (platform::path_exists(dir + "/pyvenv.cfg")) return true;
        if (dir == root || dir == "/") break;
    }
    return false;
}

// A source must be strictly inside, so an allowed folder can't itself be moved away or trashed.
bool inside(const std::string& path, const std::string& root, Change use) {
    return use == Change::source ? path != root && components_inside(path, root) : components_inside(path, root);
}

}  // namespace

void set_program_folders(std::vector<std::string> folders, std::vector<std::string> private_folders) {
    auto all = kept(std::move(folders));
    auto priv = kept(std::move(private_folders));
    std::lock_guard lock(folders_mu);
    recorded_folders = std::move(all);
    recorded_private = std::move(priv);
}

std::vector<std::string> program_folders() {
    std::lock_guard lock(folders_mu);
    return recorded_folders;
}

std::vector<std::string> private_folders() {
    std::lock_guard lock(folders_mu);
    return recorded_private;
}

WriteRule WriteRule::current() {
    WriteRule r;
    for (const auto& f : program_folders()) add_path_forms(r.sealed_, f);
    for (const auto& f : private_folders()) add_path_forms(r.sealed_, f);
    add_path_forms(r.sealed_, platform::config_home());
    add_path_forms(r.sealed_, platform::data_home());
    add_path_forms(r.sealed_, platform::state_home());
    add_path_forms(r.homes_, platform::home_dir());
    for (const auto& home : std::vector<std::string>(r.homes_)) r.sealed_.push_back(home + "/bin");
    for (const auto& dir : platform::absolute_path_dirs()) add_path_forms(r.programs_, dir);
    for (const auto& dir : platform::user_dirs()) {
        if (dir.empty() || dir[0] != '/') continue;
        const std::string folded = fold(dir);
        if (folded == "/") continue;
        // A folder that can't be resolved keeps its folded form in both fields, so the comparisons
        // in check still have a real path to use.
        r.allowed_.push_back({folded, resolve_existing(folded).value_or(folded), false});
    }
    for (auto& f : chosen_folders()) r.allowed_.push_back({std::move(f.path), std::move(f.real), false});
    for (auto& f : chosen_files()) r.allowed_.push_back({std::move(f.path), std::move(f.real), true});
    return r;
}

Status WriteRule::check(const std::string& path, Change use) const {
    // Runs before fold, which keeps ".." as written; the component comparisons below rely on such
    // paths being gone.
    if (auto g = guard::check(path); !g) return g;
    const Err forbidden{"forbidden_path"};
    const std::string written = fold(path);
    auto resolved = resolve_existing(written);
    if (!resolved) return forbidden;
    const std::string& real = *resolved;
    // A hidden name anywhere in what the page wrote.
    if (hidden_name_in(written, 0)) return forbidden;

    if (in_a_zone(written, use) || in_a_zone(real, use)) return forbidden;

    for (const auto& place : allowed_) {
        if (place.exact) {
            // The resolved path must still equal the one recorded with the choice: if the name now
            // leads through a link to another file, it is refused.
            if (use == Change::target && (written == place.path || written == place.real) && real == place.real)
                return ok_status();
            continue;
        }
        const bool as_written = inside(written, place.path, use) || inside(written, place.real, use);
        // The hidden-name test is repeated on the resolved path, since a plainly named link may
        // lead to a hidden folder. A place that doesn't fit isn't final, as a later one may still
        // accept.
        if (as_written && inside(real, place.real, use) && !hidden_below(real, place.real))
            return use == Change::target && in_python_environment(real, place.real) ? forbidden : ok_status();
    }
    return forbidden;
}

bool WriteRule::in_a_zone(const std::string& form, Change use) const {
    for (const auto& root : sealed_) {
        if (components_inside(form, root)) return true;
        // The arguments are swapped here: moving "/home/u/a" would carry a sealed "/home/u/a/b"
        // along with it.
        if (use == Change::source && components_inside(root, form)) return true;
    }
    for (const auto& dir : programs_) {
        // Only the folder and its direct children are covered: with "/opt/bin" listed,
        // "/opt/bin/x" is refused here but "/opt/bin/x/y" is not.
        if (form == dir || parent_of(form) == dir) return true;
        if (use == Change::source && components_inside(dir, form)) return true;
    }
    for (const auto& home : homes_) {
        if (hidden_below(form, home)) return true;
        // A home folder always holds its start files.
        if (use == Change::source && components_inside(home, form)) return true;
    }
    if (use == Change::source)
        for (const auto& tree : protected_trees())
            if (components_inside(tree, form)) return true;
    return false;
}

// The allowed places aren't consulted again, because the parent was already accepted by check;
// calling this without that earlier check would leave the location unjudged.
Status WriteRule::check_below_made(const std::string& written, const std::string& real) const {
    if (hidden_name_in(written, 0) || in_a_zone(written, Change::target) || in_a_zone(real, Change::target))
        return Err{"forbidden_path"};
    return ok_status();
}

Status check_change(const std::string& path, Change use) { return WriteRule::current().check(path, use); }

}  // namespace vantry::guard
