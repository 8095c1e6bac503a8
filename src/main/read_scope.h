// The pages' read scope, applied to the program's reading commands: a path outside it is
// answered as that command answers a missing one.
#pragma once
#include <string>
#include <vector>

#include "context/fs_scope.h"
#include "util/result.h"

namespace vantry {

class ReadScope {
public:
    ReadScope() : scope_(context::FsScope::current()) {}
    bool permits(const std::string& path) const { return static_cast<bool>(scope_.check(path)); }
    // The path as named, its links left as they are: for a file judged again once opened, on
    // the path the system opened.
    bool permits_as_named(const std::string& path) const {
        auto norm = context::normalize_path(path);
        return norm && scope_.permits(*norm);
    }

private:
    context::FsScope scope_;
};

// "forbidden_path" when any path is empty or relative: the system would read it against the
// program's current folder.
Status all_absolute(const std::vector<std::string>& paths);

}  // namespace vantry
