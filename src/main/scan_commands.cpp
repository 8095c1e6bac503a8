#include "main/scan_commands.h"

#include "hash/hash.h"
#include "inventory/format_counts.h"
#include "inventory/hidden_names.h"
#include "inventory/scan.h"
#include "main/blocking.h"
#include "main/read_scope.h"

namespace vantry {

void arm_hash_files(fw::App& app, const fw::Invocation& inv) {
    auto paths = cmd::arg<std::vector<std::string>>(inv, "paths");
    if (!paths) return inv.reject(paths.error());
    if (auto s = all_absolute(paths.value()); !s) return inv.reject(s.error());
    // A failed task answers its error's text alone.
    cmd::answer_from_blocking_pool(app, inv, "", [paths = std::move(paths).value()]() -> Result<JsonText> {
        // A refused path hashes to null, as a missing file does. Judged as named, then on the
        // file the system opened: a link out of the scope is refused without a walk per name.
        ReadScope scope;
        return hash::hash_files(paths, [&](const std::string& p) { return scope.permits_as_named(p); });
    });
}

void arm_scan_directory_inventory(fw::App& app, const fw::Invocation& inv) {
    auto path = cmd::arg<std::string>(inv, "path");
    if (!path) return inv.reject(path.error());
    cmd::answer_from_blocking_pool(app, inv, "scan_failed:", [path = std::move(path).value()]() -> Result<JsonText> {
        if (!ReadScope().permits(path)) return Err{"Le chemin n'existe pas: " + path};
        auto r = inventory::scan(path, inventory::kMaxEntries, inventory::kMaxDepth);
        if (!r) return Err{r.error()};
        return inventory::to_json_text(r.value());
    });
}

void arm_hidden_names(fw::App& app, const fw::Invocation& inv) {
    auto path = cmd::arg<std::string>(inv, "path");
    if (!path) return inv.reject(path.error());
    cmd::answer_from_blocking_pool(app, inv, "scan_failed:", [path = std::move(path).value()]() -> Result<json> {
        if (!ReadScope().permits(path)) return json::array();
        return json(inventory::hidden_names_in(path));
    });
}

void arm_folder_format_counts(fw::App& app, const fw::Invocation& inv) {
    auto paths = cmd::arg<std::vector<std::string>>(inv, "paths");
    if (!paths) return inv.reject(paths.error());
    cmd::answer_from_blocking_pool(app, inv, "scan_failed:", [paths = std::move(paths).value()]() -> Result<json> {
        ReadScope scope;  // a refused folder becomes an empty path, counted as a missing one
        std::vector<std::string> readable;
        for (const auto& p : paths) readable.push_back(scope.permits(p) ? p : std::string());
        json out = json::array();
        for (auto& counts : inventory::folder_format_counts(readable)) out.push_back(json(counts));
        return out;
    });
}

}  // namespace vantry
