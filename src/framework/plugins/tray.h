// The tray icon of the pages: icon, tooltip, title and a menu whose clicks reach the page.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "framework/plugin.h"
#include "framework/plugins/menu.h"
#include "framework/tray_options.h"
#include "util/result.h"

namespace vantry::fw::plugins {

// What one tray command changes; absent fields stay as they are.
struct TrayChange {
    std::optional<bool> app_icon;  // icon: "app" (the program's icon) or null (none)
    std::optional<std::string> tooltip, title;
    std::optional<uint64_t> menu;  // 0 removes the menu
    std::optional<bool> visible;
};

// Reads the fields of a change from a command's arguments or the options of `new`.
Result<TrayChange> tray_change_from_json(const json& args);
// Applies a change; a menu must exist.
Status apply_tray_change(TrayOptions& spec, const TrayChange& change, const MenuStore& menus);

Plugin tray_plugin(std::shared_ptr<MenuStore> menus);

}  // namespace vantry::fw::plugins
