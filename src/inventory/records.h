// The records of a folder scan, with their JSON forms (every key always written).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "util/json.h"

namespace vantry::inventory {

struct InventoryEntry {
    std::string name;
    std::string path;
    bool is_dir = false;
    std::optional<std::string> extension;   // files only; "" for a name ending with a dot
    std::optional<uint64_t> size;           // files only
    std::optional<uint64_t> modified_at;    // seconds since 1970; none before 1970
};

struct Inventory {
    std::vector<InventoryEntry> entries;
    uint64_t files = 0;
    uint64_t folders = 0;
    bool truncated = false;
};

ojson to_json(const InventoryEntry& e);
ojson to_json(const Inventory& inv);
// The same as to_json(inv) printed, written directly: a large scan's answer is mostly this.
JsonText to_json_text(const Inventory& inv);

}  // namespace vantry::inventory
