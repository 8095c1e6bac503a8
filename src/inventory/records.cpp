#include "inventory/records.h"

namespace vantry::inventory {

namespace {
template <class T>
ojson or_null(const std::optional<T>& v) {
    return v ? ojson(*v) : ojson(nullptr);
}
}  // namespace

ojson to_json(const InventoryEntry& e) {
    ojson o = ojson::object();
    o["name"] = e.name;
    o["path"] = e.path;
    o["is_dir"] = e.is_dir;
    o["extension"] = or_null(e.extension);
    o["size"] = or_null(e.size);
    o["modifiedAt"] = or_null(e.modified_at);
    return o;
}

ojson to_json(const Inventory& inv) {
    ojson entries = ojson::array();
    for (const auto& e : inv.entries) entries.push_back(to_json(e));
    ojson o = ojson::object();
    o["entries"] = std::move(entries);
    o["total_elements"] = static_cast<uint64_t>(inv.entries.size());
    o["files"] = inv.files;
    o["folders"] = inv.folders;
    o["truncated"] = inv.truncated;
    return o;
}

}  // namespace vantry::inventory
