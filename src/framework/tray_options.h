// A tray icon and its menu as the pages describe them, independent of the window system.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "util/json.h"
#include "util/result.h"

namespace vantry::fw {

struct MenuItemSpec {
    std::string id;
    std::string text;
    bool separator = false;
    bool enabled = true;
};

struct TrayOptions {
    std::string id;
    bool app_icon = false;  // the program's default icon
    std::string tooltip;
    std::string title;
    std::vector<MenuItemSpec> menu;
    uint64_t menu_rid = 0;  // the page's menu these items came from; 0 for none
    std::string owner;      // the window whose page receives the menu clicks
    bool visible = true;
};

// [{id, text, enabled?} | {separator: true}]; the error names the faulty entry.
Result<std::vector<MenuItemSpec>> menu_items_from_json(const json& items);
json menu_items_to_json(const std::vector<MenuItemSpec>& items);

// The entry a secondary (middle) click activates where the tray cannot report clicks: the
// first enabled entry, or nothing.
const MenuItemSpec* secondary_activation_item(const std::vector<MenuItemSpec>& items);

}  // namespace vantry::fw
