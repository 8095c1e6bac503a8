/*
 * Works out per-user folders from the environment, the password database and user-dirs.dirs. The
 * base folders take an absolute XDG variable or a default below home, and the program's own
 * folders append the identifier to them. The user's folders come from user-dirs.dirs in the config
 * folder, with a table of English names to fall back on. Nothing here creates a folder or checks
 * that it exists.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>

namespace vantry::platform {

namespace {
std::string env_or(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    // A relative or empty value counts as unset, since the XDG rules accept absolute paths only.
    return (v && *v == '/') ? std::string(v) : fallback;
}
}  // namespace

std::string home_dir() {
    const char* h = std::getenv("HOME");
    if (h && *h) return h;
    if (auto* pw = getpwuid(getuid())) return pw->pw_dir;
    return "/";
}

std::string data_home() { return env_or("XDG_DATA_HOME", home_dir() + "/.local/share"); }
std::string config_home() { return env_or("XDG_CONFIG_HOME", home_dir() + "/.config"); }
std::string cache_home() { return env_or("XDG_CACHE_HOME", home_dir() + "/.cache"); }
std::string state_home() { return env_or("XDG_STATE_HOME", home_dir() + "/.local/state"); }

std::string app_config_dir(const std::string& id) { return config_home() + "/" + id; }
std::string app_data_dir(const std::string& id) { return data_home() + "/" + id; }
std::string app_local_data_dir(const std::string& id) { return data_home() + "/" + id; }
std::string app_cache_dir(const std::string& id) { return cache_home() + "/" + id; }
// Logs sit below the data folder, not below state_home().
std::string app_log_dir(const std::string& id) { return data_home() + "/" + id + "/logs"; }
std::string webview_data_dir(const std::string& id) { return app_local_data_dir(id) + "/webview"; }

namespace {

// The order of this table is the order of the list user_dirs() returns.
constexpr struct {
    const char* name;
    const char* fallback;
} kUserDirs[] = {{"DESKTOP", "Desktop"},   {"DOCUMENTS", "Documents"}, {"DOWNLOAD", "Downloads"},
                 {"MUSIC", "Music"},       {"PICTURES", "Pictures"},   {"PUBLICSHARE", "Public"},
                 {"TEMPLATES", "Templates"}, {"VIDEOS", "Videos"}};

// The value user-dirs.dirs gives `key` ("XDG_<NAME>_DIR="), or nothing.
std::optional<std::string> configured(const std::vector<std::string>& lines, const std::string& key, const std::string& home) {
    for (const auto& line : lines) {
        if (line.rfind(key, 0) != 0) continue;
        // With home /home/u, the line XDG_DOWNLOAD_DIR="$HOME/Downloads/" loses its quotes, has
        // the five characters of $HOME replaced and drops the last slash, which gives
        // /home/u/Downloads.
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        // An unusable value does not end the search: a later line with the same key may still
        // supply one.
        if (v.empty() || v.front() != '/') continue;
        while (v.size() > 1 && v.back() == '/') v.pop_back();
        // A directory equal to home means "not set" by convention.
        if (v == home) return std::nullopt;
        return v;
    }
    return std::nullopt;
}

std::vector<std::string> user_dirs_file() {
    std::vector<std::string> lines;
    // A missing file leaves the list empty, so callers end up with their fallbacks.
    std::ifstream in(config_home() + "/user-dirs.dirs");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

std::string user_dir(const std::string& xdg_name) {
    const std::string home = home_dir();
    // A name that is not in the table falls back to home itself.
    std::string fallback = home;
    for (auto& d : kUserDirs)
        if (xdg_name == d.name) fallback = home + "/" + d.fallback;
    return configured(user_dirs_file(), "XDG_" + xdg_name + "_DIR=", home).value_or(fallback);
}

std::vector<std::string> user_dirs() {
    const std::string home = home_dir();
    const auto lines = user_dirs_file();
    std::vector<std::string> out;
    for (auto& d : kUserDirs)
        out.push_back(configured(lines, std::string("XDG_") + d.name + "_DIR=", home).value_or(home + "/" + d.fallback));
    return out;
}

std::string desktop_dir() { return user_dir("DESKTOP"); }
std::string download_dir() { return user_dir("DOWNLOAD"); }
std::string document_dir() { return user_dir("DOCUMENTS"); }

}  // namespace vantry::platform
