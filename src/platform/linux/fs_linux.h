// The Linux file services' building blocks, one file each.
#pragma once
#include <string>

#include "util/result.h"

namespace vantry::platform::linux_fs {

Status copy_regular_file(const std::string& from, const std::string& to);
Result<bool> same_bytes(const std::string& a, const std::string& b);

// Opens `path` without following a link in any of its names (ELOOP or ENOTDIR when one is met),
// so a link swapped in after a check cannot redirect the call.
int open_no_links(const std::string& path, int flags, unsigned mode = 0);

// The mode call of the copy; tests stand in a file system that refuses modes.
using ChmodFd = int (*)(int fd, unsigned mode);
extern ChmodFd chmod_fd;
// Errors by which a file system says it cannot hold a mode at all.
bool mode_unsupported(int error);
Status trash_with_gio(const std::string& path);
Status can_trash_with_gio(const std::string& path);
Status remove_own_tree(const std::string& path);
// Writes a file or a folder with everything in it to its device.
Status sync_tree(const std::string& path);

}  // namespace vantry::platform::linux_fs
