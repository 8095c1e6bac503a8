/*
 * Lets pages store menus and read their items back by id; the store comes from the caller, so
 * other services can look up the same ids.
 */
#include "framework/plugins/menu.h"

#include "framework/app.h"
#include "framework/args.h"

namespace vantry::fw::plugins {

uint64_t MenuStore::add(Menu menu) {
    std::lock_guard lock(mu_);
    // Ids start at 1, so 0 stays free to mean no menu in a tray change.
    uint64_t rid = next_++;
    menus_.emplace(rid, std::move(menu));
    return rid;
}

// Returns a copy, so the caller can use it after the lock is released.
std::optional<Menu> MenuStore::get(uint64_t rid) const {
    std::lock_guard lock(mu_);
    auto it = menus_.find(rid);
    if (it == menus_.end()) return std::nullopt;
    return it->second;
}

Plugin menu_plugin(std::shared_ptr<MenuStore> store) {
    Plugin p;
    p.name = "menu";
    p.commands["new"] = [store](App&, const Invocation& inv) {
        auto it = inv.args.find("items");
        // Missing `items` is read as an empty list.
        auto items = menu_items_from_json(it == inv.args.end() ? json::array() : *it);
        if (!items) return inv.reject(cmd::invalid_args("items", "new", items.error()));
        inv.resolve(store->add({inv.window, std::move(items).value()}));
    };
    p.commands["items"] = [store](App&, const Invocation& inv) {
        auto rid = cmd::arg<uint64_t>(inv, "rid");
        if (!rid) return inv.reject(rid.error());
        auto menu = store->get(rid.value());
        if (!menu) return inv.reject("menu not found");
        inv.resolve(menu_items_to_json(menu->items));
    };
    return p;
}

}  // namespace vantry::fw::plugins
