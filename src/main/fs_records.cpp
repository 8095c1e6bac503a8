/*
 * Converts the folder commands' records: listing entries become JSON, and JSON becomes trees of
 * folder nodes. Decoding goes down level by level, from decode_nodes to decode_folder_node, then
 * by shape to from_object or from_list, and through decode_children back to decode_nodes. The
 * first error goes up unchanged and the partly built tree is dropped.
 */
#include "main/fs_records.h"

namespace vantry {

// Both optional fields keep their key and are written as null when unset, so a reader finds the
// same five keys in every entry.
void to_json(json& j, const FileSystemItem& item) {
    j = json{{"name", item.name},
             {"path", item.path},
             {"type", item.type},
             {"size", item.size ? json(*item.size) : json(nullptr)},
             {"modifiedAt", item.modified_at ? json(*item.modified_at) : json(nullptr)}};
}

namespace {

Result<std::vector<FolderNode>> decode_nodes(const json& v) {
    if (!v.is_array()) return Err{cmd::type_mismatch(v, "a sequence")};
    std::vector<FolderNode> out;
    out.reserve(v.size());
    for (const auto& e : v) {
        auto node = decode_folder_node(e);
        if (!node) return Err{node.error()};
        out.push_back(std::move(node).value());
    }
    return out;
}

Result<std::string> decode_text(const json& v) {
    if (!v.is_string()) return Err{cmd::type_mismatch(v, "a string")};
    return v.get<std::string>();
}

// Absent or null children mean none.
Status decode_children(const json& v, FolderNode& node) {
    if (v.is_null()) return ok_status();
    auto children = decode_nodes(v);
    if (!children) return Err{children.error()};
    node.children = std::move(children).value();
    return ok_status();
}

// The positional form needs exactly three elements, and its id must be a string, though the object
// form may omit it. ["a", "Docs", null] gives a node without children; ["a", "Docs"] fails with
// "invalid length 2".
Result<FolderNode> from_list(const json& v) {
    if (v.size() < 3)
        return Err{"invalid length " + std::to_string(v.size()) + ", expected struct FolderNode with 3 elements"};
    if (v.size() > 3) return Err{"invalid length " + std::to_string(v.size()) + ", expected fewer elements in array"};
    FolderNode node;
    auto id = decode_text(v[0]);
    if (!id) return Err{id.error()};
    auto name = decode_text(v[1]);
    if (!name) return Err{name.error()};
    node.id = std::move(id).value();
    node.name = std::move(name).value();
    if (auto c = decode_children(v[2], node); !c) return Err{c.error()};
    return node;
}

// Keys other than the three known ones are ignored. A flag records that a name was seen, because
// an empty name is present too and must not be reported as missing.
Result<FolderNode> from_object(const json& v) {
    FolderNode node;
    bool has_name = false;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it.key() == "id" || it.key() == "name") {
            auto t = decode_text(it.value());
            if (!t) return Err{t.error()};
            if (it.key() == "id") node.id = std::move(t).value();
            else node.name = std::move(t).value(), has_name = true;
        } else if (it.key() == "children") {
            if (auto c = decode_children(it.value(), node); !c) return Err{c.error()};
        }
    }
    if (!has_name) return Err{"missing field `name`"};
    return node;
}

}  // namespace

Result<FolderNode> decode_folder_node(const json& v) {
    if (v.is_object()) return from_object(v);
    if (v.is_array()) return from_list(v);
    return Err{cmd::type_mismatch(v, "struct FolderNode")};
}

// Lets cmd::arg read a folder tree as an argument; the list may be empty, but null is a type
// mismatch here, unlike for children.
Result<std::vector<FolderNode>> cmd::ArgDecoder<std::vector<FolderNode>>::decode(const json& v) {
    return decode_nodes(v);
}

}  // namespace vantry
