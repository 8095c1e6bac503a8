/*
 * Converts tray menus between the pages' JSON and MenuItemSpec, and picks the entry for a
 * secondary click. Parsing is all or nothing: the first faulty entry ends it with an error.
 */
#include "framework/tray_options.h"

namespace vantry::fw {

Result<std::vector<MenuItemSpec>> menu_items_from_json(const json& items) {
    if (!items.is_array()) return Err{"menu items must be a list"};
    std::vector<MenuItemSpec> out;
    for (size_t i = 0; i < items.size(); ++i) {
        const json& e = items[i];
        std::string where = "menu item " + std::to_string(i);
        if (!e.is_object()) return Err{where + " must be an object"};
        MenuItemSpec m;
        // A true `separator` wins over all other fields; false or a non-boolean leaves an ordinary
        // entry that needs id and text.
        if (auto s = e.find("separator"); s != e.end() && s->is_boolean() && s->get<bool>()) {
            m.separator = true;
            out.push_back(std::move(m));
            continue;
        }
        auto id = e.find("id");
        auto text = e.find("text");
        if (id == e.end() || !id->is_string() || id->get<std::string>().empty())
            return Err{where + " needs a text `id`"};
        if (text == e.end() || !text->is_string()) return Err{where + " needs a text `text`"};
        m.id = id->get<std::string>();
        m.text = text->get<std::string>();
        // A missing or null `enabled` keeps the default, true.
        if (auto en = e.find("enabled"); en != e.end() && !en->is_null()) {
            if (!en->is_boolean()) return Err{where + ": `enabled` must be a boolean"};
            m.enabled = en->get<bool>();
        }
        out.push_back(std::move(m));
    }
    return out;
}

json menu_items_to_json(const std::vector<MenuItemSpec>& items) {
    json out = json::array();
    for (const auto& m : items) {
        // Separators are written without id and text, the form the parser accepts back.
        if (m.separator) out.push_back({{"separator", true}});
        else out.push_back({{"id", m.id}, {"text", m.text}, {"enabled", m.enabled}});
    }
    return out;
}

const MenuItemSpec* secondary_activation_item(const std::vector<MenuItemSpec>& items) {
    // The result points into the caller's vector, so it is valid only while that vector is
    // unchanged.
    for (const auto& m : items)
        if (!m.separator && m.enabled) return &m;
    return nullptr;
}

}  // namespace vantry::fw
