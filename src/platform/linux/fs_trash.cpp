#include <gio/gio.h>

#include "platform/linux/fs_linux.h"

namespace vantry::platform::linux_fs {

// The freedesktop trash. A volume without one is an error, never a deletion.
Status trash_with_gio(const std::string& path) {
    g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
    g_autoptr(GError) error = nullptr;
    if (g_file_trash(file, nullptr, &error)) return ok_status();
    return Err{error && error->message ? error->message : "the trash refused the item"};
}

// GIO's own answer: no trash on system-internal mounts (tmpfs among them), none where the
// folder cannot be written. An item it cannot read about is left to the trash call to judge.
Status can_trash_with_gio(const std::string& path) {
    g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
    g_autoptr(GFileInfo) info = g_file_query_info(file, G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH,
                                                  G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr);
    if (!info || !g_file_info_has_attribute(info, G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH)) return ok_status();
    if (g_file_info_get_attribute_boolean(info, G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH)) return ok_status();
    return Err{"The trash cannot take this item"};
}

}  // namespace vantry::platform::linux_fs
