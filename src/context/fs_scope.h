// Which paths the pages' file-system commands may touch.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "guard/read_rule.h"
#include "util/result.h"

namespace vantry::context {

// Values of the "$" folder variables ("$APPCONFIG" -> "/home/u/.config/<id>", ...).
using ScopeFolders = std::map<std::string, std::string, std::less<>>;
// This machine's folders, named after the application identifier.
ScopeFolders platform_scope_folders();

// Absolute path with "." and ".." folded and repeated or trailing separators dropped;
// nothing for a relative or empty path.
std::optional<std::string> normalize_path(std::string_view path);

class FsScope {
public:
    explicit FsScope(const ScopeFolders& folders);
    // Scope of this machine, resolved afresh (the folders follow the environment).
    static FsScope current();

    enum class Access { read, write };
    // The path to work on, with every link resolved, or "forbidden path: <path>". A ".." name
    // is refused; both the path as written and the resolved one must be permitted (reads also
    // by the read rule, writes by the write rule); the caller then opens the resolved path
    // without following links, so a link swapped in meanwhile is refused.
    Result<std::string> check(std::string_view path, Access access = Access::read) const;
    // Pattern test alone, on a normalised path.
    bool permits(const std::string& normalized, Access access = Access::read) const;

    struct Pattern {
        std::vector<std::string> parts;
        std::vector<bool> literal;  // folder-variable parts compare as written
    };

private:
    std::vector<Pattern> allow_, deny_;
    guard::ReadRule read_rule_;
};

}  // namespace vantry::context
