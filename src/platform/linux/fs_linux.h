// The Linux file services' building blocks, one file each.
#pragma once
#include <string>

#include "util/result.h"

namespace vantry::platform::linux_fs {

Status copy_regular_file(const std::string& from, const std::string& to);
Status trash_with_gio(const std::string& path);
Status remove_own_tree(const std::string& path);

}  // namespace vantry::platform::linux_fs
