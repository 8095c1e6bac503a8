/*
 * Turns tray options into a desktop indicator with a menu, and menu clicks into events for the
 * page that owns the menu. GtkBackend keeps one GtkTray per id: set_tray creates it on first use
 * and then applies the options, so a later call with the same id updates the indicator in place. A
 * click runs from the GTK item through its ItemData to the callback stored in the GtkTray, which
 * emits to the owner's label. The items point into the GtkTray, so it must keep its address while
 * they live.
 */
#include "framework/backends/gtk/gtk_tray.h"

#include <libayatana-appindicator/app-indicator.h>

#include "framework/window_events.h"
#include "framework/backends/gtk/gtk_internal.h"
#include "platform/paths.h"

namespace vantry::platform::gtk {

namespace {

// What one menu entry needs when clicked. The strings are copies, since the options may be gone by
// then; click is borrowed from the tray.
struct ItemData {
    GtkTray::Click* click;
    std::string owner;
    uint64_t rid;
    std::string id;
};

}  // namespace

GtkTray::GtkTray(const std::string& id, std::string icon_dir, std::string icon_name, Click on_click)
    : icon_dir_(std::move(icon_dir)), icon_name_(std::move(icon_name)), on_click_(std::move(on_click)) {
    indicator_ = app_indicator_new(id.c_str(), "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
}

GtkTray::~GtkTray() {
    // Hidden explicitly, so the icon goes even if something else still holds a reference to the
    // indicator.
    if (indicator_) app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
    g_clear_object(&indicator_);
    g_clear_object(&menu_);
}

void GtkTray::apply(const fw::TrayOptions& spec) {
    // Without a written icon file the name is empty, and the indicator gets an empty icon name
    // instead of an error.
    if (spec.app_icon && !icon_name_.empty()) {
        app_indicator_set_icon_theme_path(indicator_, icon_dir_.c_str());
        app_indicator_set_icon_full(indicator_, icon_name_.c_str(), spec.tooltip.c_str());
    } else {
        app_indicator_set_icon_full(indicator_, "", spec.tooltip.c_str());
    }
    // Status-notifier hosts show the title where other systems show a tooltip.
    app_indicator_set_title(indicator_, spec.tooltip.c_str());
    app_indicator_set_label(indicator_, spec.title.c_str(), spec.title.c_str());
    build_menu(spec);
    // Status comes last, so the indicator turns active with its icon, texts and menu already in
    // place.
    app_indicator_set_status(indicator_, spec.visible ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
}

void GtkTray::build_menu(const fw::TrayOptions& spec) {
    // One menu for the indicator's life; its entries are replaced.
    bool first = menu_ == nullptr;
    if (first) {
        menu_ = GTK_MENU(gtk_menu_new());
        // A new menu has a floating reference; sinking it makes the menu ours until the destructor
        // releases it.
        g_object_ref_sink(menu_);
    }
    // Taken before the new entries are appended, so the last loop destroys just the old ones. The
    // autoptr frees the list, not the widgets.
    g_autoptr(GList) old = gtk_container_get_children(GTK_CONTAINER(menu_));
    const fw::MenuItemSpec* secondary = fw::secondary_activation_item(spec.menu);
    GtkWidget* secondary_widget = nullptr;
    for (const auto& item : spec.menu) {
        GtkWidget* w = item.separator ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(item.text.c_str());
        if (!item.separator) {
            gtk_widget_set_sensitive(w, item.enabled);
            auto* data = new ItemData{&on_click_, spec.owner, spec.menu_rid, item.id};
            g_signal_connect_data(
                w, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer p) {
                    auto* d = static_cast<ItemData*>(p);
                    (*d->click)(d->owner, d->rid, d->id);
                }),
                data, [](gpointer p, GClosure*) { delete static_cast<ItemData*>(p); }, GConnectFlags(0));
            // Compared by address: secondary points into spec.menu, so the loop must go over that
            // same vector by reference.
            if (&item == secondary) secondary_widget = w;
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu_), w);
        gtk_widget_show(w);
    }
    // An indicator without a menu is not shown at all.
    if (first) app_indicator_set_menu(indicator_, menu_);
    // The middle click's entry moves to the new entries before the old ones go.
    if (secondary_widget || !first) app_indicator_set_secondary_activate_target(indicator_, secondary_widget);
    // Destroying an entry drops its signal closure, which deletes its ItemData.
    for (GList* o = old; o; o = o->next) gtk_widget_destroy(GTK_WIDGET(o->data));
}

std::string GtkBackend::tray_icon_path() {
    if (!ctx_ || ctx_->default_icon_png.empty()) return {};
    std::string dir = app_cache_dir(ctx_->identifier);
    std::string path = dir + "/tray-icon.png";
    g_mkdir_with_parents(dir.c_str(), 0700);
    g_autoptr(GError) error = nullptr;
    const auto& png = ctx_->default_icon_png;
    // GLib writes a temporary file and renames it, so a reader never meets a half-written icon.
    if (!g_file_set_contents(path.c_str(), reinterpret_cast<const char*>(png.data()), static_cast<gssize>(png.size()),
                             &error)) {
        g_warning("tray icon: %s", error ? error->message : "cannot write");
        return {};
    }
    return path;
}

GtkTray* GtkBackend::tray(const std::string& id) {
    auto it = trays_.find(id);
    return it == trays_.end() ? nullptr : it->second.get();
}

Status GtkBackend::set_tray(const fw::TrayOptions& spec) {
    auto it = trays_.find(spec.id);
    if (it == trays_.end()) {
        // The indicator takes icons by file name, so the embedded icon goes to the cache folder.
        std::string path = tray_icon_path();
        std::string dir, name;
        if (!path.empty()) {
            // The icon is looked up by folder and bare name: "/a/b/tray-icon.png" becomes "/a/b"
            // and "tray-icon".
            dir = path.substr(0, path.rfind('/'));
            name = "tray-icon";
        }
        auto click = [this](const std::string& owner, uint64_t rid, const std::string& item) {
            emit_to(owner, fw::events::kMenuEvent, {{"menu", rid}, {"id", item}});
        };
        it = trays_.emplace(spec.id, std::make_unique<GtkTray>(spec.id, dir, name, click)).first;
        // The entry is taken out again, so a later call with this id starts afresh.
        if (!it->second->indicator()) {
            trays_.erase(it);
            return Err{"the tray icon could not be created"};
        }
    }
    it->second->apply(spec);
    return ok_status();
}

Status GtkBackend::remove_tray(const std::string& id) {
    // An unknown id erases nothing and still succeeds.
    trays_.erase(id);
    return ok_status();
}

}  // namespace vantry::platform::gtk
