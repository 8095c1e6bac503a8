// What the pages may read besides the permission tables' patterns: never the program's private
// folders, the user's configuration, data and state folders, nor a hidden name below home.
#pragma once
#include <string>
#include <vector>

namespace vantry::guard {

// The rule as the machine is now; build one for a batch of checks.
class ReadRule {
public:
    static ReadRule current();
    // For one form of a path (absolute, ".." folded or absent): false when it is a private
    // program folder or lies inside one, lies in (or is) the XDG configuration, data or state
    // folder, or has a name beginning with "." below the home folder.
    bool readable(const std::string& form) const;

private:
    std::vector<std::string> closed_, homes_;
};

}  // namespace vantry::guard
