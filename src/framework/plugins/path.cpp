/*
 * Turns a folder name from a page into a path: the name picks a platform lookup, and an optional
 * sub-path is appended to the result.
 */
#include "framework/plugins/path.h"

#include "framework/app.h"
#include "framework/args.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace vantry::fw::plugins {

// Names match exactly, case included. The App folders also depend on the application identifier,
// while the others ignore it; an unknown name gives nullopt, which the command turns into a
// rejection.
std::optional<std::string> resolve_directory(std::string_view name, const std::string& id) {
    if (name == "Download") return platform::download_dir();
    if (name == "Desktop") return platform::desktop_dir();
    if (name == "Document") return platform::document_dir();
    if (name == "Home") return platform::home_dir();
    if (name == "Temp") return platform::temp_dir();
    if (name == "AppConfig") return platform::app_config_dir(id);
    if (name == "AppData") return platform::app_data_dir(id);
    if (name == "AppLocalData") return platform::app_local_data_dir(id);
    if (name == "AppCache") return platform::app_cache_dir(id);
    if (name == "AppLog") return platform::app_log_dir(id);
    return std::nullopt;
}

Plugin path_plugin() {
    Plugin p;
    p.name = "path";
    p.commands["resolve_directory"] = [](App& app, const Invocation& inv) {
        auto dir = cmd::arg<std::string>(inv, "directory");
        if (!dir) return inv.reject(dir.error());
        auto path = resolve_directory(dir.value(), app.context().identifier);
        if (!path) return inv.reject("unknown directory: " + dir.value());
        auto sub = cmd::opt_arg<std::string>(inv, "path");
        if (!sub) return inv.reject(sub.error());
        std::string out = *path;
        // Joined as plain text; an absent or empty `path` adds no slash. With Home at /home/u,
        // `notes/a.txt` gives /home/u/notes/a.txt.
        if (sub.value() && !sub.value()->empty()) out += "/" + *sub.value();
        inv.resolve(out);
    };
    return p;
}

}  // namespace vantry::fw::plugins
