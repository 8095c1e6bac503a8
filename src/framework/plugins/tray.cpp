/*
 * Lets pages create, change, look up and remove tray icons. Page options are parsed into a
 * TrayChange, in which an unset field means leave as it is. The change is applied to a separate
 * set of options, which is sent to the window system on the event loop and stored once that
 * succeeds. One mutex is held from the lookup of the icon to the answer.
 */
#include "framework/plugins/tray.h"

#include <map>
#include <mutex>

#include "framework/app.h"
#include "framework/plugins/on_loop.h"
#include "framework/args.h"

namespace vantry::fw::plugins {

namespace {

// Tells three cases apart: a missing key gives nullopt (leave the text), null gives an empty
// string (clear it), and a string gives itself. Anything else is an error.
Result<std::optional<std::string>> optional_text(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end()) return std::optional<std::string>{};
    if (it->is_null()) return std::optional<std::string>(std::string());
    if (!it->is_string()) return Err{std::string("`") + key + "` must be a text or null"};
    return std::optional<std::string>(it->get<std::string>());
}

}  // namespace

Result<TrayChange> tray_change_from_json(const json& o) {
    TrayChange c;
    if (!o.is_object()) return Err{"the tray options must be an object"};
    if (auto it = o.find("icon"); it != o.end()) {
        if (it->is_null()) c.app_icon = false;
        else if (it->is_string() && it->get<std::string>() == "app") c.app_icon = true;
        else return Err{"`icon` must be \"app\" or null"};
    }
    auto tooltip = optional_text(o, "tooltip");
    if (!tooltip) return Err{tooltip.error()};
    c.tooltip = tooltip.value();
    auto title = optional_text(o, "title");
    if (!title) return Err{title.error()};
    c.title = title.value();
    if (auto it = o.find("menu"); it != o.end()) {
        // 0 stands for removing the menu, which is free because MenuStore numbers from 1. An id
        // above the signed 64-bit range turns negative in the test below and is refused too.
        if (it->is_null()) c.menu = 0;
        else if (it->is_number_integer() && it->get<int64_t>() > 0) c.menu = it->get<uint64_t>();
        else return Err{"`menu` must be a menu id or null"};
    }
    if (auto it = o.find("visible"); it != o.end()) {
        if (!it->is_boolean()) return Err{"`visible` must be a boolean"};
        c.visible = it->get<bool>();
    }
    return c;
}

// Copies the set fields of `c` into `spec`. The menu lookup is the one step that can fail and
// comes first, so a refusal leaves `spec` unchanged.
Status apply_tray_change(TrayOptions& spec, const TrayChange& c, const MenuStore& menus) {
    if (c.menu) {
        if (*c.menu == 0) {
            spec.menu.clear();
            spec.menu_rid = 0;
        } else {
            auto menu = menus.get(*c.menu);
            if (!menu) return Err{"menu not found"};
            spec.menu = menu->items;
            spec.menu_rid = *c.menu;
            // Clicks go to the page that built the menu, which need not be the page that made the
            // icon.
            spec.owner = menu->owner;
        }
    }
    if (c.app_icon) spec.app_icon = *c.app_icon;
    if (c.tooltip) spec.tooltip = *c.tooltip;
    if (c.title) spec.title = *c.title;
    if (c.visible) spec.visible = *c.visible;
    return ok_status();
}

namespace {

// The tray icons by id, with the options last pushed. Handlers lock `mu_` before they touch
// `trays_` or `next_`.
class Trays {
public:
    explicit Trays(std::shared_ptr<MenuStore> menus) : menus_(std::move(menus)) {}

    // One change at a time, in arrival order, so the window system sees the same sequence.
    void create(App& app, const Invocation& inv) {
        auto it = inv.args.find("options");
        json options = it == inv.args.end() ? json::object() : *it;
        auto change = tray_change_from_json(options);
        if (!change) return inv.reject(cmd::invalid_args("options", "new", change.error()));
        std::lock_guard lock(mu_);
        // A missing, empty or non-text id gets a generated one, tray-1 first. A page may have
        // chosen that name itself, so the duplicate check below covers both.
        TrayOptions spec;
        if (auto id = options.find("id"); id != options.end() && id->is_string() && !id->get<std::string>().empty())
            spec.id = id->get<std::string>();
        else
            spec.id = "tray-" + std::to_string(next_++);
        if (trays_.count(spec.id)) return inv.reject("a tray icon with id `" + spec.id + "` already exists");
        // The creating window is the default owner; a menu in the options replaces it with the
        // menu's own.
        spec.owner = inv.window;
        if (auto st = apply_tray_change(spec, change.value(), *menus_); !st) return inv.reject(st.error());
        if (auto st = push(app, spec); !st) return inv.reject(st.error());
        trays_[spec.id] = spec;
        inv.resolve(spec.id);
    }

    // Serves the set_ commands: `key` is the argument the page sends, `field` the option it stands
    // for. Wrapping the value in a one-field object reuses the parser of `new`, so set_tooltip
    // with null becomes {tooltip: null} and clears the text.
    void change(App& app, const Invocation& inv, const char* command, const char* key, const char* field) {
        auto id = cmd::arg<std::string>(inv, "id");
        if (!id) return inv.reject(id.error());
        json one = json::object();
        if (auto it = inv.args.find(key); it != inv.args.end()) one[field] = *it;
        else return inv.reject(cmd::invalid_args(key, command, std::string("command ") + command + " missing required key " + key));
        auto change = tray_change_from_json(one);
        if (!change) return inv.reject(cmd::invalid_args(key, command, change.error()));
        std::lock_guard lock(mu_);
        auto t = trays_.find(id.value());
        if (t == trays_.end()) return inv.reject("tray icon not found");
        // Works on a copy: if the menu is unknown or the push fails, the stored options stay as
        // they were.
        TrayOptions spec = t->second;
        if (auto st = apply_tray_change(spec, change.value(), *menus_); !st) return inv.reject(st.error());
        if (auto st = push(app, spec); !st) return inv.reject(st.error());
        t->second = std::move(spec);
        inv.resolve(nullptr);
    }

    void get_by_id(const Invocation& inv) {
        auto id = cmd::arg<std::string>(inv, "id");
        if (!id) return inv.reject(id.error());
        std::lock_guard lock(mu_);
        inv.resolve(trays_.count(id.value()) ? json(id.value()) : json(nullptr));
    }

    void remove_by_id(App& app, const Invocation& inv) {
        auto id = cmd::arg<std::string>(inv, "id");
        if (!id) return inv.reject(id.error());
        std::lock_guard lock(mu_);
        // An unknown id counts as removed already and is answered with null.
        if (!trays_.erase(id.value())) return inv.resolve(nullptr);
        auto r = on_loop<json>(app, [&app, label = id.value()]() -> Result<json> {
            auto st = app.backend().remove_tray(label);
            if (!st) return Err{st.error()};
            return json(nullptr);
        });
        inv.answer(std::move(r));
    }

    void left_click_menu(const Invocation& inv) {
        auto id = cmd::arg<std::string>(inv, "id");
        if (!id) return inv.reject(id.error());
        auto on_left = cmd::arg<bool>(inv, "onLeft");
        if (!on_left) return inv.reject(on_left.error());
        std::lock_guard lock(mu_);
        if (!trays_.count(id.value())) return inv.reject("tray icon not found");
        // This tray opens its menu on any click; nothing to change.
        inv.resolve(nullptr);
    }

private:
    // Sends the full options, not the difference, and waits for the answer. The work owns its copy
    // of `spec` because after a time-out it can still run when this call has returned.
    static Status push(App& app, const TrayOptions& spec) {
        auto r = on_loop<json>(app, [&app, spec]() -> Result<json> {
            auto st = app.backend().set_tray(spec);
            if (!st) return Err{st.error()};
            return json(nullptr);
        });
        if (!r) return Err{r.error()};
        return ok_status();
    }

    std::shared_ptr<MenuStore> menus_;
    std::mutex mu_;
    std::map<std::string, TrayOptions> trays_;
    uint64_t next_ = 1;
};

}  // namespace

Plugin tray_plugin(std::shared_ptr<MenuStore> menus) {
    // One Trays is shared by all the commands and lives as long as any of them.
    auto trays = std::make_shared<Trays>(std::move(menus));
    Plugin p;
    p.name = "tray";
    p.commands["new"] = [trays](App& app, const Invocation& inv) { trays->create(app, inv); };
    p.commands["get_by_id"] = [trays](App&, const Invocation& inv) { trays->get_by_id(inv); };
    p.commands["remove_by_id"] = [trays](App& app, const Invocation& inv) { trays->remove_by_id(app, inv); };
    p.commands["set_menu"] = [trays](App& app, const Invocation& inv) { trays->change(app, inv, "set_menu", "menu", "menu"); };
    p.commands["set_tooltip"] = [trays](App& app, const Invocation& inv) {
        trays->change(app, inv, "set_tooltip", "tooltip", "tooltip");
    };
    p.commands["set_title"] = [trays](App& app, const Invocation& inv) { trays->change(app, inv, "set_title", "title", "title"); };
    p.commands["set_icon"] = [trays](App& app, const Invocation& inv) { trays->change(app, inv, "set_icon", "icon", "icon"); };
    p.commands["set_visible"] = [trays](App& app, const Invocation& inv) {
        trays->change(app, inv, "set_visible", "visible", "visible");
    };
    p.commands["set_show_menu_on_left_click"] = [trays](App&, const Invocation& inv) { trays->left_click_menu(inv); };
    return p;
}

}  // namespace vantry::fw::plugins
