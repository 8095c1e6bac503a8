#include "guard/read_rule.h"

#include <vector>

#include "guard/guard.h"
#include "guard/write_rule.h"
#include "platform/paths.h"

namespace vantry::guard {

bool readable(const std::string& form) {
    const std::string path = fold(form);
    std::vector<std::string> closed;
    for (const auto& f : private_folders()) add_path_forms(closed, f);
    add_path_forms(closed, platform::config_home());
    add_path_forms(closed, platform::data_home());
    add_path_forms(closed, platform::state_home());
    for (const auto& root : closed)
        if (components_inside(path, root)) return false;
    std::vector<std::string> homes;
    add_path_forms(homes, platform::home_dir());
    for (const auto& home : homes) {
        if (path.size() <= home.size() || !components_inside(path, home)) continue;
        for (size_t i = home.size(); i + 1 < path.size(); ++i)
            if (path[i] == '/' && path[i + 1] == '.') return false;
    }
    return true;
}

}  // namespace vantry::guard
