/*
 * Keeps GTK's dark-theme setting in step with the desktop's over the session bus, without a
 * blocking call. The constructor takes GTK's current setting as a starting point and asks for the
 * bus; once connected, it subscribes to changes and then reads the present value. Both routes
 * unwrap the value and end in `State::apply`, which lets the program's own choice win over the
 * desktop's. The callbacks share one `State` by reference count, so an answer that arrives after
 * the follower is destroyed still finds valid memory and sees `gone`.
 */
#include "framework/backends/gtk/gtk_color_scheme.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

namespace vantry::platform::gtk {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

// The portal wraps the value in one or two variants depending on the call and its version.
// Takes the reference it is given.
std::optional<uint32_t> unwrap(GVariant* given) {
    // A ReadOne reply `(<uint32 1>)` comes in here as a plain 1 and skips the loop; a Read reply
    // `(<<uint32 1>>)` still has one variant around it and takes one turn. Stealing `v` lets
    // `outer` free each wrapper at the end of its turn. Null or another type gives nullopt.
    g_autoptr(GVariant) v = given;
    while (v && g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
        g_autoptr(GVariant) outer = static_cast<GVariant*>(g_steal_pointer(&v));
        v = g_variant_get_variant(outer);
    }
    if (v && g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) return g_variant_get_uint32(v);
    return std::nullopt;
}

void set_dark(bool dark) {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings) g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

}  // namespace

std::optional<bool> prefers_dark_from_portal(uint32_t value) {
    if (value == 1) return true;
    if (value == 0 || value == 2) return false;
    return std::nullopt;
}

// Kept alive by every pending call and subscription, so late callbacks find it whole.
struct ColorSchemeFollower::State {
    GDBusConnection* bus = nullptr;
    guint subscription = 0;
    GCancellable* cancel = g_cancellable_new();
    bool tried_read = false;
    bool gone = false;
    // What the desktop wants (GTK's own setting until the portal says), and the program's choice.
    bool desktop_dark = false;
    std::optional<bool> chosen;
    void apply(uint32_t value) {
        // A value with no meaning here, such as 3, leaves the last known preference alone. The
        // desktop's wish is stored even while a choice overrides it: with `chosen` false and value
        // 1, GTK stays light, but taking the choice back turns it dark at once.
        if (auto dark = prefers_dark_from_portal(value)) desktop_dark = *dark;
        set_dark(chosen.value_or(desktop_dark));
    }
    ~State() {
        g_clear_object(&cancel);
        g_clear_object(&bus);
    }
};

namespace {

void read_value(const std::shared_ptr<ColorSchemeFollower::State>& state, const char* method);

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
    // The call's own heap-allocated reference ends here on every path. GIO runs this callback for
    // a cancelled call too, so nothing else has to free it.
    auto* holder = static_cast<std::shared_ptr<ColorSchemeFollower::State>*>(data);
    std::shared_ptr<ColorSchemeFollower::State> state = *holder;
    delete holder;
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!reply) {
        const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        const bool unknown_method = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
        // Older portals have only Read, which wraps the value once more.
        if (!cancelled && unknown_method && !state->tried_read) {
            state->tried_read = true;
            read_value(state, "Read");
        }
        return;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    auto v = unwrap(value);
    if (v && !state->gone) state->apply(*v);
}

void read_value(const std::shared_ptr<ColorSchemeFollower::State>& state, const char* method) {
    g_dbus_connection_call(state->bus, kPortal, kPath, kSettings, method, g_variant_new("(ss)", kNamespace, kKey),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, state->cancel, on_read,
                           new std::shared_ptr<ColorSchemeFollower::State>(state));
}

using StateRef = std::shared_ptr<ColorSchemeFollower::State>;

void on_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params, gpointer data) {
    // A signal already queued when the follower went away is dropped.
    if ((*static_cast<StateRef*>(data))->gone) return;
    const gchar* ns = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    // Checked first because `g_variant_get` requires the format to match. `ns` and `key` point
    // into `params` and are not freed; `value` is a new reference, which `unwrap` releases even
    // when the signal is about some other setting.
    if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(ssv)"))) return;
    g_variant_get(params, "(&s&sv)", &ns, &key, &value);
    auto v = unwrap(value);
    if (v && g_strcmp0(ns, kNamespace) == 0 && g_strcmp0(key, kKey) == 0) (*static_cast<StateRef*>(data))->apply(*v);
}

}  // namespace

namespace {

// Connected without blocking the start: the window never waits for the bus.
void on_bus(GObject*, GAsyncResult* result, gpointer data) {
    auto* holder = static_cast<StateRef*>(data);
    StateRef state = *holder;
    delete holder;
    g_autoptr(GDBusConnection) bus = g_bus_get_finish(result, nullptr);
    // With the follower gone, its destructor has already run and could no longer remove a
    // subscription made now.
    if (!bus || state->gone) return;
    state->bus = static_cast<GDBusConnection*>(g_steal_pointer(&bus));
    // Subscribed before the first read, so a change made while that read is under way is still
    // heard. The subscription holds its own reference to the state, freed by the destroy function
    // after unsubscribing.
    state->subscription = g_dbus_connection_signal_subscribe(state->bus, kPortal, kSettings, "SettingChanged", kPath, nullptr,
                                                             G_DBUS_SIGNAL_FLAGS_NONE, on_changed, new StateRef(state),
                                                             [](gpointer d) { delete static_cast<StateRef*>(d); });
    read_value(state, "ReadOne");
}

}  // namespace

ColorSchemeFollower::ColorSchemeFollower() : state_(std::make_shared<State>()) {
    gboolean dark = FALSE;
    if (GtkSettings* settings = gtk_settings_get_default()) g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
    state_->desktop_dark = dark;
    g_bus_get(G_BUS_TYPE_SESSION, state_->cancel, on_bus, new StateRef(state_));
}

void ColorSchemeFollower::set_override(std::optional<bool> dark) {
    state_->chosen = dark;
    set_dark(dark.value_or(state_->desktop_dark));
}

ColorSchemeFollower::~ColorSchemeFollower() {
    // `gone` goes first, so whatever is still queued does nothing. Unsubscribing also breaks a
    // cycle: the connection holds the subscription's state, and that state holds the connection.
    state_->gone = true;
    g_cancellable_cancel(state_->cancel);
    if (state_->bus && state_->subscription) g_dbus_connection_signal_unsubscribe(state_->bus, state_->subscription);
}

}  // namespace vantry::platform::gtk
