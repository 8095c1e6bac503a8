#include <gio/gio.h>

#include <atomic>

#include "platform/launcher.h"

namespace vantry::platform {

namespace {

Err gio_error(GError* error, const char* fallback) {
    std::string text = error && error->message ? error->message : fallback;
    g_clear_error(&error);
    return Err{text};
}

std::string uri_of_path(const std::string& path) {
    GFile* f = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(f);
    std::string out = uri ? uri : "";
    g_free(uri);
    g_object_unref(f);
    return out;
}

std::string parent_of(const std::string& path) {
    GFile* f = g_file_new_for_path(path.c_str());
    GFile* p = g_file_get_parent(f);
    std::string out;
    if (p) {
        char* s = g_file_get_path(p);
        if (s) out = s;
        g_free(s);
        g_object_unref(p);
    }
    g_object_unref(f);
    return out;
}

// GIO starts the handler directly with the address as one argument; no shell is involved.
class GioLauncher final : public Launcher {
public:
    Status open_uri(const std::string& uri) override {
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return ok_status();
        return gio_error(error, "no handler for this address");
    }

    Status open_file(const std::string& path) override {
        // The application comes from the type the name says, not from the content, so a
        // program dressed as a document is handed to a viewer, never started.
        gboolean uncertain = FALSE;
        char* type = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
        GAppInfo* app = type ? g_app_info_get_default_for_type(type, FALSE) : nullptr;
        std::string type_text = type ? type : "";
        g_free(type);
        if (!app) return Err{"no application is registered for " + type_text};
        GFile* file = g_file_new_for_path(path.c_str());
        GList* files = g_list_append(nullptr, file);
        GError* error = nullptr;
        gboolean ok = g_app_info_launch(app, files, nullptr, &error);
        g_list_free(files);
        g_object_unref(file);
        g_object_unref(app);
        if (ok) return ok_status();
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
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!bus) {
            g_clear_error(&error);
            return false;
        }
        std::string uri = uri_of_path(path);
        GVariantBuilder items;
        g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
        g_variant_builder_add(&items, "s", uri.c_str());
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
            "ShowItems", g_variant_new("(ass)", &items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        g_object_unref(bus);
        if (!reply) {
            g_clear_error(&error);
            return false;
        }
        g_variant_unref(reply);
        return true;
    }
};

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

ScopedLauncher::ScopedLauncher(Launcher& replacement) : previous_(current.exchange(&replacement)) {}
ScopedLauncher::~ScopedLauncher() { current.store(previous_); }

}  // namespace vantry::platform
