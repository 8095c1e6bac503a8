/*
 * Hands addresses, files and folders to the user's default applications through GIO. Showing an
 * item first asks the file manager over D-Bus and falls back to opening the parent folder. Callers
 * reach all this through launcher(), which returns the system launcher unless a ScopedLauncher has
 * put another in its place.
 */
#include <gio/gio.h>

#include <atomic>

#include "platform/launcher.h"

namespace vantry::platform {

namespace {

Err gio_error(const GError* error, const char* fallback) {
    return Err{error && error->message ? error->message : fallback};
}

std::string uri_of_path(const std::string& path) {
    g_autoptr(GFile) f = g_file_new_for_path(path.c_str());
    g_autofree char* uri = g_file_get_uri(f);
    return uri ? uri : "";
}

// The root has no parent and gives an empty string, which show_item reports as an error.
std::string parent_of(const std::string& path) {
    g_autoptr(GFile) f = g_file_new_for_path(path.c_str());
    g_autoptr(GFile) p = g_file_get_parent(f);
    g_autofree char* s = p ? g_file_get_path(p) : nullptr;
    return s ? s : "";
}

// GIO starts the handler directly with the address as one argument; no shell is involved.
class GioLauncher final : public Launcher {
public:
    Status open_uri(const std::string& uri) override {
        g_autoptr(GError) error = nullptr;
        if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return ok_status();
        return gio_error(error, "no handler for this address");
    }

    Status open_file(const std::string& path) override {
        // The application comes from the type the name says, not from the content, so a
        // program dressed as a document is handed to a viewer, never started.
        gboolean uncertain = FALSE;
        g_autofree char* type = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
        g_autoptr(GAppInfo) app = type ? g_app_info_get_default_for_type(type, FALSE) : nullptr;
        if (!app) return Err{"no application is registered for " + std::string(type ? type : "")};
        g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
        // Cleanup frees only the list cells; the file is released by its own guard.
        g_autoptr(GList) files = g_list_append(nullptr, file);
        g_autoptr(GError) error = nullptr;
        if (g_app_info_launch(app, files, nullptr, &error)) return ok_status();
        return gio_error(error, "the application could not be started");
    }

    Status open_folder(const std::string& path) override { return open_uri(uri_of_path(path)); }

    Status show_item(const std::string& path) override {
        if (show_through_file_manager(path)) return ok_status();
        std::string folder = parent_of(path);
        if (folder.empty()) return Err{"the item has no folder"};
        return open_folder(folder);
    }

private:
    static bool show_through_file_manager(const std::string& path) {
        g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!bus) return false;
        std::string uri = uri_of_path(path);
        GVariantBuilder items;
        g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
        g_variant_builder_add(&items, "s", uri.c_str());
        // Blocks for up to 5000 ms. Any failure, such as no file manager on the bus, gives a null
        // reply and leads to the fallback. The builder is used up by g_variant_new.
        g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
            "ShowItems", g_variant_new("(ass)", &items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        return reply != nullptr;
    }
};

// Null stands for the system launcher.
std::atomic<Launcher*> current{nullptr};

}  // namespace

Launcher& system_launcher() {
    static GioLauncher instance;
    return instance;
}

Launcher& launcher() {
    Launcher* l = current.load();
    return l ? *l : system_launcher();
}

// exchange remembers what was active, so scopes can nest: they must end in reverse order, and the
// replacement has to outlive its scope.
ScopedLauncher::ScopedLauncher(Launcher& replacement) : previous_(current.exchange(&replacement)) {}
ScopedLauncher::~ScopedLauncher() { current.store(previous_); }

}  // namespace vantry::platform
