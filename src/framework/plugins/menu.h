// Menus the pages build (for the tray icon); a click reaches the page that built the menu.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "framework/plugin.h"
#include "framework/tray_options.h"

namespace vantry::fw::plugins {

struct Menu {
    std::string owner;  // label of the window whose page built it
    std::vector<MenuItemSpec> items;
};

// Menus by resource id, shared with the tray service.
class MenuStore {
public:
    uint64_t add(Menu menu);
    std::optional<Menu> get(uint64_t rid) const;

private:
    mutable std::mutex mu_;
    std::map<uint64_t, Menu> menus_;
    uint64_t next_ = 1;
};

Plugin menu_plugin(std::shared_ptr<MenuStore> store);

}  // namespace vantry::fw::plugins
