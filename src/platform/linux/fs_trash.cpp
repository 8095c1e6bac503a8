#include <gio/gio.h>

#include "platform/linux/fs_linux.h"

namespace vantry::platform::linux_fs {

// The freedesktop trash. A volume without one is an error, never a deletion.
Status trash_with_gio(const std::string& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    gboolean ok = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (ok) return ok_status();
    std::string text = error && error->message ? error->message : "the trash refused the item";
    g_clear_error(&error);
    return Err{text};
}

}  // namespace vantry::platform::linux_fs
