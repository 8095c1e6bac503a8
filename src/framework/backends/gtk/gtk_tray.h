// A tray icon on the desktop's status-notifier host (Ayatana AppIndicator). Such icons only
// show a menu: a click on the icon opens it, the middle click activates one entry, and the
// tooltip is the indicator's title.
#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "framework/tray_options.h"

typedef struct _AppIndicator AppIndicator;

namespace vantry::platform::gtk {

class GtkTray {
public:
    // A menu entry was clicked: the page that owns the menu is told.
    using Click = std::function<void(const std::string& owner, uint64_t menu_rid, const std::string& item_id)>;

    // icon_dir holds icon_name.png, or icon_name is empty for no icon.
    GtkTray(const std::string& id, std::string icon_dir, std::string icon_name, Click on_click);
    ~GtkTray();
    GtkTray(const GtkTray&) = delete;
    GtkTray& operator=(const GtkTray&) = delete;

    void apply(const fw::TrayOptions& spec);

    GtkMenu* menu() const { return menu_; }
    AppIndicator* indicator() const { return indicator_; }

private:
    void build_menu(const fw::TrayOptions& spec);

    AppIndicator* indicator_ = nullptr;
    GtkMenu* menu_ = nullptr;
    std::string icon_dir_, icon_name_;
    Click on_click_;
};

}  // namespace vantry::platform::gtk
