#include "guard/write_rule.h"

#include <mutex>

#include "guard/guard.h"
#include "guard/protected_roots.h"
#include "platform/paths.h"

namespace vantry::guard {

namespace {

std::mutex folders_mu;
std::vector<std::string> recorded_folders;

// Repeated and trailing "/" and "." names dropped; ".." never reaches here.
std::string fold(const std::string& path) {
    std::string out;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string_view name(path.data() + i, j - i);
        if (!name.empty() && name != ".") (out += '/') += name;
        i = j + 1;
    }
    return out.empty() ? "/" : out;
}

void add_forms(std::vector<std::string>& out, const std::string& path) {
    if (path.empty() || path[0] != '/') return;
    auto folded = fold(path);
    if (folded == "/") return;
    out.push_back(folded);
    if (auto real = resolve_existing(folded); real && *real != folded && *real != "/") out.push_back(*real);
}

// Each zone both as written and with its links resolved.
struct Zones {
    std::vector<std::string> sealed;  // nothing inside may change
    std::vector<std::string> homes;   // hidden names below these may not change
};

Zones current_zones() {
    Zones z;
    for (const auto& f : program_folders()) add_forms(z.sealed, f);
    add_forms(z.sealed, platform::config_home());
    add_forms(z.sealed, platform::data_home());
    add_forms(z.homes, platform::home_dir());
    for (const auto& home : std::vector<std::string>(z.homes)) z.sealed.push_back(home + "/bin");
    return z;
}

bool hidden_below(const std::string& path, const std::string& home) {
    if (path.size() <= home.size() || !components_inside(path, home)) return false;
    for (size_t i = home.size(); i < path.size(); ++i)
        if (path[i] == '/' && i + 1 < path.size() && path[i + 1] == '.') return true;
    return false;
}

bool refused(const std::string& path, const Zones& z, Change use) {
    for (const auto& root : z.sealed) {
        if (components_inside(path, root)) return true;
        if (use == Change::source && components_inside(root, path)) return true;
    }
    for (const auto& home : z.homes) {
        if (hidden_below(path, home)) return true;
        // A home folder always holds its start files.
        if (use == Change::source && components_inside(home, path)) return true;
    }
    if (use == Change::source)
        for (const auto& tree : protected_trees())
            if (components_inside(tree, path)) return true;
    return false;
}

}  // namespace

void set_program_folders(std::vector<std::string> folders) {
    std::vector<std::string> kept;
    for (auto& f : folders)
        if (!f.empty() && fold(f) != "/") kept.push_back(std::move(f));
    std::lock_guard lock(folders_mu);
    recorded_folders = std::move(kept);
}

std::vector<std::string> program_folders() {
    std::lock_guard lock(folders_mu);
    return recorded_folders;
}

Status check_change(const std::string& path, Change use) {
    if (auto g = check(path); !g) return g;
    const Zones zones = current_zones();
    const std::string written = fold(path);
    if (refused(written, zones, use)) return Err{"forbidden_path"};
    auto real = resolve_existing(written);
    if (!real || refused(*real, zones, use)) return Err{"forbidden_path"};
    return ok_status();
}

}  // namespace vantry::guard
