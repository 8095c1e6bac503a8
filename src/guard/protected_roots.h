// The folders that no file command may change: one list for the guard and the permission tables.
#pragma once
#include <string>
#include <vector>

namespace vantry::guard {

// This platform's system trees ("/bin", "/usr", ...), as absolute paths.
const std::vector<std::string>& protected_trees();

// The comparison keys of every protected root, built anew on each call: the Windows folder
// variables that are set, the fixed Windows roots, then this platform's system trees.
std::vector<std::string> protected_root_keys();

}  // namespace vantry::guard
