// Folder commands: create a project's folder tree, list a folder, recycle an item, remove an
// empty folder.
#pragma once
#include <string>
#include <vector>

#include "guard/write_rule.h"
#include "main/fs_records.h"
#include "util/result.h"

namespace vantry {

// The folders made, the base folder first; "forbidden_path", "invalid_name", "exists" or
// "create_failed:<reason>".
Result<std::vector<std::string>> create_folder_structure(const std::string& base_path,
                                                         const std::vector<FolderNode>& folders);
// A folder this call made: its path as asked for, and the same with its links resolved.
struct MadeFolder {
    std::string path, real;
};
// Depth first in list order, each folder listed before its subfolders; a refused name (one the
// write rule refuses too) skips its whole subtree.
Status create_folders(const MadeFolder& parent, const std::vector<FolderNode>& nodes, std::vector<std::string>& made,
                      const guard::WriteRule& rule);

Result<std::vector<FileSystemItem>> read_directory(const std::string& path);
Status move_to_trash(const std::string& path);
// True only when the folder was empty and is now gone; never an error.
bool remove_dir_if_empty(const std::string& path);

}  // namespace vantry
