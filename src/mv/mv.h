// The safe move: never replaces anything, never loses the source, optionally stays inside a root.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "guard/write_rule.h"
#include "util/result.h"

namespace vantry::mv {

// Number of files and total bytes of a tree; a folder counts only through its entries.
struct TreeSize {
    uint64_t files = 0;
    uint64_t bytes = 0;
    bool operator==(const TreeSize&) const = default;
};

// The command: the write rule on both paths, then move_path_in judging the paths it renames
// by the same rule. Returns `to` or an error text. A batch passes one rule for all its moves.
// `restore` is an undo putting an item back: see retire_source.
Result<std::string> move_file_safe(const std::string& from, const std::string& to,
                                   const std::optional<std::string>& root, bool restore = false);
Result<std::string> move_file_safe(const std::string& from, const std::string& to,
                                   const std::optional<std::string>& root, const guard::WriteRule& rule,
                                   bool restore = false);

// Judges the two paths a move renames, each in its folder as resolved just before the rename.
using Judge = std::function<Status(const std::string& from, const std::string& to)>;
// Everything after the first check. The rename (and the copy fallback) works on the two
// folders resolved once, after the target's folder is made; `judge`, when given, decides on
// them, and a link swapped into either folder after that ends the move with "forbidden_path".
Result<std::string> move_path_in(const std::string& from, const std::string& to,
                                 const std::optional<std::string>& root, bool restore = false,
                                 const Judge& judge = {});

// "<to>.vantry.part": where the copy is built beside the target.
std::string part_path(const std::string& to);
// Comparison key of the into-itself test: "\" separators, no trailing ones, lower case.
std::string move_key(std::string_view path);
// Both made canonical; true when the root's components lead the path's.
bool resolved_inside(const std::string& path, const std::string& root);

// Iterative, never following a link: a link anywhere is link_error().
Result<TreeSize> measure(const std::string& path);
// Copies a tree to a new name. `made` says whether anything was created at `to`, so that a
// failure only ever removes the move's own copy.
Status copy_recursive(const std::string& from, const std::string& to, bool* made = nullptr);
// Removes the move's own copy, file or folder; every error is ignored.
void remove_copy(const std::string& path);
Err link_error();

// The same names, kinds, sizes and bytes throughout; a link anywhere makes them differ.
Result<bool> same_tree(const std::string& a, const std::string& b);
// `to` is what a cross-volume move of `from` cut off before the source left would have left:
// on another volume than `from`, and the same tree.
bool left_by_interrupted_move(const std::string& from, const std::string& to);
// The source leaves once its copy stands at `to`: to the trash. A restore (an undo) removes it
// instead, but only once `to` is compared byte for byte with it, each file only while it is
// still the one compared; "verify_failed" when they differ.
Status retire_source(const std::string& from, const std::string& to, bool restore);

// Joins a folder and a name with this platform's separator.
std::string join(const std::string& folder, const std::string& name);

}  // namespace vantry::mv
