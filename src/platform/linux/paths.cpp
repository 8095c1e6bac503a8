#include "platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace vantry::platform {

namespace {
std::string env_or(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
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

std::string app_config_dir(const std::string& id) { return config_home() + "/" + id; }
std::string app_data_dir(const std::string& id) { return data_home() + "/" + id; }
std::string app_local_data_dir(const std::string& id) { return data_home() + "/" + id; }
std::string app_cache_dir(const std::string& id) { return cache_home() + "/" + id; }
std::string app_log_dir(const std::string& id) { return data_home() + "/" + id + "/logs"; }
std::string webview_data_dir(const std::string& id) { return app_local_data_dir(id) + "/webview"; }

std::string user_dir(const std::string& xdg_name) {
    static const struct {
        const char* name;
        const char* fallback;
    } defaults[] = {{"DESKTOP", "Desktop"}, {"DOWNLOAD", "Downloads"}, {"DOCUMENTS", "Documents"}};
    std::string fallback = home_dir();
    for (auto& d : defaults)
        if (xdg_name == d.name) fallback = home_dir() + "/" + d.fallback;

    std::ifstream in(config_home() + "/user-dirs.dirs");
    std::string line, key = "XDG_" + xdg_name + "_DIR=";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = home_dir() + v.substr(5);
        if (v.empty() || v.front() != '/') continue;
        while (v.size() > 1 && v.back() == '/') v.pop_back();
        // A directory equal to home means "not set" by convention.
        if (v == home_dir()) return fallback;
        return v;
    }
    return fallback;
}

std::string desktop_dir() { return user_dir("DESKTOP"); }
std::string download_dir() { return user_dir("DOWNLOAD"); }
std::string document_dir() { return user_dir("DOCUMENTS"); }

}  // namespace vantry::platform
