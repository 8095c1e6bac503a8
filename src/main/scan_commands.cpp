#include "main/scan_commands.h"

#include "hash/hash.h"
#include "inventory/format_counts.h"
#include "inventory/hidden_names.h"
#include "inventory/scan.h"
#include "main/blocking.h"

namespace vantry {

void arm_hash_files(fw::App& app, const fw::Invocation& inv) {
    auto paths = cmd::arg<std::vector<std::string>>(inv, "paths");
    if (!paths) return inv.reject(paths.error());
    // A failed task answers its error's text alone.
    cmd::answer_from_blocking_pool(app, inv, "", [paths = std::move(paths).value()]() -> Result<json> {
        json out = json::array();
        for (auto& digest : hash::hash_files(paths)) out.push_back(digest ? json(*digest) : json(nullptr));
        return out;
    });
}

void arm_scan_directory_inventory(fw::App& app, const fw::Invocation& inv) {
    auto path = cmd::arg<std::string>(inv, "path");
    if (!path) return inv.reject(path.error());
    cmd::answer_from_blocking_pool(app, inv, "scan_failed:", [path = std::move(path).value()]() -> Result<JsonText> {
        auto r = inventory::scan(path, inventory::kMaxEntries, inventory::kMaxDepth);
        if (!r) return Err{r.error()};
        return inventory::to_json_text(r.value());
    });
}

void arm_hidden_names(fw::App& app, const fw::Invocation& inv) {
    auto path = cmd::arg<std::string>(inv, "path");
    if (!path) return inv.reject(path.error());
    cmd::answer_from_blocking_pool(app, inv, "scan_failed:", [path = std::move(path).value()]() -> Result<json> {
        return json(inventory::hidden_names_in(path));
    });
}

void arm_folder_format_counts(fw::App& app, const fw::Invocation& inv) {
    auto paths = cmd::arg<std::vector<std::string>>(inv, "paths");
    if (!paths) return inv.reject(paths.error());
    cmd::answer_from_blocking_pool(app, inv, "scan_failed:", [paths = std::move(paths).value()]() -> Result<json> {
        json out = json::array();
        for (auto& counts : inventory::folder_format_counts(paths)) out.push_back(json(counts));
        return out;
    });
}

}  // namespace vantry
