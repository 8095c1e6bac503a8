/*
 * Starts a program at login by keeping one desktop entry per identifier in the user's autostart
 * folder. That file is the whole state: enabling writes it, disabling removes it and the query
 * reads it back, so all three depend on deriving the same path from the same identifier.
 */
#include "platform/autostart.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/paths.h"

namespace vantry::platform {

std::string autostart_entry_path(const std::string& identifier) {
    return config_home() + "/autostart/" + identifier + ".desktop";
}

// Two layers of escaping, in this order: first the quoting of an Exec argument, then the escapes
// of the string value that holds it. The argument $5 is quoted and becomes "\$5", and the second
// pass doubles the backslash to give "\\$5".
std::string desktop_exec_arg(const std::string& arg) {
    static const std::string kReserved = " \t\n\"'\\><~|&;$*?#()`=";
    bool quote = arg.empty() || arg.find_first_of(kReserved) != std::string::npos;
    std::string out;
    for (char c : arg) {
        // A lone percent sign would start a field code in an Exec line, so 100% is written as
        // 100%%.
        if (c == '%') {
            out += "%%";
            continue;
        }
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        out += c;
    }
    if (quote) out = "\"" + out + "\"";
    // The key's value is itself a string with its own escapes.
    std::string escaped;
    for (char c : out) {
        if (c == '\\') escaped += "\\\\";
        else if (c == '\n') escaped += "\\n";
        else escaped += c;
    }
    return escaped;
}

Status autostart_enable(const std::string& identifier, const std::string& name, const std::string& program,
                        const std::vector<std::string>& args) {
    std::string exec = desktop_exec_arg(program);
    for (auto& a : args) exec += " " + desktop_exec_arg(a);
    std::ostringstream entry;
    entry << "[Desktop Entry]\n"
          << "Type=Application\n"
          << "Version=1.0\n"
          << "Name=" << name << "\n"
          << "Exec=" << exec << "\n"
          << "Terminal=false\n"
          << "NoDisplay=false\n"
          << "X-GNOME-Autostart-enabled=true\n";
    std::string path = autostart_entry_path(identifier);
    auto dir = path.substr(0, path.rfind('/'));
    // The recursive form accepts a folder that is already there.
    if (auto st = make_dir(dir, true); !st) return st;
    return write_file(path, entry.str(), WriteOptions{});
}

Status autostart_disable(const std::string& identifier) {
    std::string path = autostart_entry_path(identifier);
    // An entry that does not exist counts as disabled, so disabling twice succeeds.
    if (std::remove(path.c_str()) != 0 && errno != ENOENT)
        return Err{"failed to remove " + path + ": " + std::strerror(errno)};
    return ok_status();
}

bool autostart_is_enabled(const std::string& identifier) {
    std::ifstream in(autostart_entry_path(identifier));
    if (!in) return false;
    // An entry the desktop was told to hide does not start.
    std::string line;
    while (std::getline(in, line))
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
    return true;
}

}  // namespace vantry::platform
