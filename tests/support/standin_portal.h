// A stand-in settings portal on the session bus: answers the colour scheme it holds and
// announces changes, as the desktop's portal does. Shared by the GTK tests and the desktop probe.
#pragma once
#include <gio/gio.h>

#include <cstdint>

namespace vantry::testing {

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

}  // namespace vantry::testing
