// Which paths the pages' file-system commands may touch.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

    // The normalised path to work on, or "forbidden path: <path>". Both the path as written
    // and the path with its links resolved must be permitted.
    Result<std::string> check(std::string_view path) const;
    // Pattern test alone, on a normalised path.
    bool permits(const std::string& normalized) const;

    struct Pattern {
        std::vector<std::string> parts;
        std::vector<bool> literal;  // folder-variable parts compare as written
    };

private:
    std::vector<Pattern> allow_, deny_;
};

}  // namespace vantry::context
