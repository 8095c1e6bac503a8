// Start at log-on through an XDG autostart entry, ~/.config/autostart/<identifier>.desktop.
#pragma once
#include <string>
#include <vector>

#include "util/result.h"

namespace vantry::platform {

std::string autostart_entry_path(const std::string& identifier);
// The entry starts `program` with `args` (quoted as desktop entries require).
Status autostart_enable(const std::string& identifier, const std::string& name, const std::string& program,
                        const std::vector<std::string>& args);
Status autostart_disable(const std::string& identifier);  // no entry is not an error
bool autostart_is_enabled(const std::string& identifier);

// One argument of a desktop entry's Exec key, escaped for the key and its value.
std::string desktop_exec_arg(const std::string& arg);

}  // namespace vantry::platform
