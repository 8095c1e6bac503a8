/*
 * Gathers the closed folders and the home folder into a snapshot, then judges one form of a path
 * at a time against it by comparing names.
 */
#include "guard/read_rule.h"

#include "guard/guard.h"
#include "guard/write_rule.h"
#include "platform/paths.h"

namespace vantry::guard {

ReadRule ReadRule::current() {
    ReadRule r;
    for (const auto& f : private_folders()) add_path_forms(r.closed_, f);
    add_path_forms(r.closed_, platform::config_home());
    add_path_forms(r.closed_, platform::data_home());
    add_path_forms(r.closed_, platform::state_home());
    add_path_forms(r.homes_, platform::home_dir());
    return r;
}

bool ReadRule::readable(const std::string& form) const {
    const std::string path = fold(form);
    for (const auto& root : closed_)
        if (components_inside(path, root)) return false;
    for (const auto& home : homes_) {
        if (path.size() <= home.size() || !components_inside(path, home)) continue;
        // Starts at the slash that follows home, so dots in home's own path don't count. With home
        // "/home/u", "/home/u/.ssh/id" is refused at index 7.
        for (size_t i = home.size(); i + 1 < path.size(); ++i)
            if (path[i] == '/' && path[i + 1] == '.') return false;
    }
    return true;
}

}  // namespace vantry::guard
