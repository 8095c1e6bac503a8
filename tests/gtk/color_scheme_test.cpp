// The desktop's colour scheme reaches GTK through a stand-in settings portal on the private
// session bus these tests run on.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>

#include "framework/backends/gtk/gtk_color_scheme.h"

using namespace vantry::platform::gtk;

namespace {

constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  </interface>
</node>)";

// A portal that answers ReadOne with `value` and can announce changes.
struct StandInPortal {
    GDBusConnection* bus = nullptr;
    guint owner = 0, object = 0;
    uint32_t value = 0;
    bool owned = false;

    explicit StandInPortal(uint32_t initial) : value(initial) {
        // A connection of its own, as a real portal is another process.
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        bus = g_dbus_connection_new_for_address_sync(
            address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(address);
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable = {
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, GDBusMethodInvocation* inv,
               gpointer self) {
                auto* p = static_cast<StandInPortal*>(self);
                g_dbus_method_invocation_return_value(inv, g_variant_new("(v)", g_variant_new_uint32(p->value)));
            },
            nullptr, nullptr, {}};
        object = g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", info->interfaces[0], &vtable, this,
                                                   nullptr, nullptr);
        g_dbus_node_info_unref(info);
        owner = g_bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE,
                                             [](GDBusConnection*, const gchar*, gpointer self) { static_cast<StandInPortal*>(self)->owned = true; },
                                             nullptr, this, nullptr);
    }
    ~StandInPortal() {
        g_bus_unown_name(owner);
        g_dbus_connection_unregister_object(bus, object);
        g_object_unref(bus);
    }
    void announce(uint32_t next) {
        value = next;
        g_dbus_connection_emit_signal(bus, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                      "SettingChanged", g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                                                                      g_variant_new_uint32(next)),
                                      nullptr);
    }
};

bool prefers_dark() {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark;
}

bool spin_until(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE);
    return done();
}

TEST(ColorSchemeTest, PortalValuesMapToDarkOrLight) {
    EXPECT_EQ(prefers_dark_from_portal(1), true);
    EXPECT_EQ(prefers_dark_from_portal(0), false);
    EXPECT_EQ(prefers_dark_from_portal(2), false);
    EXPECT_EQ(prefers_dark_from_portal(7), std::nullopt);
}

TEST(ColorSchemeTest, FollowsThePortalLiveAndIgnoresUnknownValues) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    StandInPortal portal(1);
    ASSERT_TRUE(spin_until([&] { return portal.owned; }));
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", FALSE, nullptr);
    ColorSchemeFollower follower;
    EXPECT_TRUE(spin_until(prefers_dark));
    portal.announce(2);
    EXPECT_TRUE(spin_until([] { return !prefers_dark(); }));
    // An unknown value changes nothing; the next known one applies.
    portal.announce(9);
    portal.announce(1);
    EXPECT_TRUE(spin_until(prefers_dark));
    portal.announce(0);
    EXPECT_TRUE(spin_until([] { return !prefers_dark(); }));
}

}  // namespace
