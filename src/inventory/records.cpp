/*
 * Turns scan records into JSON in two ways: as an ojson tree, or as text appended piece by piece
 * to one string. Both must keep the same keys, order and null rules, so a field added to one has
 * to be added to the other.
 */
#include "inventory/records.h"

#include "util/json_text.h"

namespace vantry::inventory {

namespace {
// Only an empty optional becomes null; one that holds "" or 0 keeps that value.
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

JsonText to_json_text(const Inventory& inv) {
    using namespace json_text;
    std::string out;
    // A guess of 160 bytes per entry plus 96 for the frame, to limit reallocation; longer output
    // still fits because the string grows.
    out.reserve(96 + inv.entries.size() * 160);
    out += "{\"entries\":[";
    for (size_t i = 0; i < inv.entries.size(); ++i) {
        const auto& e = inv.entries[i];
        out += i ? ",{\"name\":" : "{\"name\":";
        append_string(out, e.name);
        out += ",\"path\":";
        append_string(out, e.path);
        out += ",\"is_dir\":";
        append_bool(out, e.is_dir);
        out += ",\"extension\":";
        // Both branches of the conditional must have type void, hence the cast on the append.
        e.extension ? append_string(out, *e.extension) : void(out += "null");
        out += ",\"size\":";
        e.size ? append_uint(out, *e.size) : void(out += "null");
        out += ",\"modifiedAt\":";
        e.modified_at ? append_uint(out, *e.modified_at) : void(out += "null");
        out += '}';
    }
    out += "],\"total_elements\":";
    append_uint(out, inv.entries.size());
    out += ",\"files\":";
    append_uint(out, inv.files);
    out += ",\"folders\":";
    append_uint(out, inv.folders);
    out += ",\"truncated\":";
    append_bool(out, inv.truncated);
    out += '}';
    return JsonText{std::move(out)};
}

}  // namespace vantry::inventory
