/*
 * Builds the list of comparison keys for the folders that stay off limits, from environment
 * variables, fixed Windows paths and the platform's own trees. Every candidate goes through one
 * helper that normalizes it and drops blank results; duplicates are kept, so a folder named by two
 * sources appears twice.
 */
#include "guard/protected_roots.h"

#include <cstdlib>

#include "guard/guard.h"
#include "platform/fs.h"
#include "util/text.h"

namespace vantry::guard {

namespace {

constexpr const char* kFolderVariables[] = {"SystemRoot", "windir", "ProgramFiles", "ProgramFiles(x86)",
                                            "ProgramW6432", "ProgramData"};
constexpr const char* kFixedRoots[] = {"C:\\Windows", "C:\\Program Files", "C:\\Program Files (x86)",
                                       "C:\\ProgramData"};

void add_key(std::vector<std::string>& keys, const std::string& root) {
    auto key = normalize(root);
    // A blank root would match every rooted path.
    if (!key.empty()) keys.push_back(std::move(key));
}

}  // namespace

const std::vector<std::string>& protected_trees() { return platform::system_trees(); }

std::vector<std::string> protected_root_keys() {
    std::vector<std::string> keys;
    for (const char* name : kFolderVariables) {
        const char* v = std::getenv(name);
        if (!v) continue;
        std::string value(v);
        // A value that the conversion would alter is skipped: its altered text would name a
        // different folder.
        if (text::lossy_utf8(value) != value) continue;
        add_key(keys, value);
    }
    for (const char* root : kFixedRoots) add_key(keys, root);
    for (const auto& tree : protected_trees()) add_key(keys, tree);
    return keys;
}

}  // namespace vantry::guard
