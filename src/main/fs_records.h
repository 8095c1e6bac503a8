// Records of the folder commands, with their JSON conversion.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/args.h"
#include "util/json.h"

namespace vantry {

// One entry of a folder listing.
struct FileSystemItem {
    std::string name;
    std::string path;
    std::string type;  // "directory" or "file"
    std::optional<uint64_t> size;
    std::optional<std::string> modified_at;
};
void to_json(json& j, const FileSystemItem& item);

// One folder of a tree to create; the pages' `id` is carried but never read here.
struct FolderNode {
    std::string id;
    std::string name;
    std::vector<FolderNode> children;
};
// From an object {id?, name, children?} or a list [id, name, children]; the error is the
// reader's detail.
Result<FolderNode> decode_folder_node(const json& v);

namespace cmd {
template <>
struct ArgDecoder<std::vector<FolderNode>> {
    static Result<std::vector<FolderNode>> decode(const json& v);
};
}  // namespace cmd

}  // namespace vantry
