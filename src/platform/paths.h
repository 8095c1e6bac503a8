// Per-user folders: the program's own (named after its identifier) and the user's.
#pragma once
#include <string>
#include <vector>

namespace vantry::platform {

std::string home_dir();
// XDG base folders with their documented defaults.
std::string data_home();    // $XDG_DATA_HOME or ~/.local/share
std::string config_home();  // $XDG_CONFIG_HOME or ~/.config
std::string cache_home();   // $XDG_CACHE_HOME or ~/.cache
std::string state_home();   // $XDG_STATE_HOME or ~/.local/state

std::string app_config_dir(const std::string& identifier);
std::string app_data_dir(const std::string& identifier);
std::string app_local_data_dir(const std::string& identifier);
std::string app_cache_dir(const std::string& identifier);
std::string app_log_dir(const std::string& identifier);
// The web view's own data (local storage), inside the local-data folder.
std::string webview_data_dir(const std::string& identifier);

// XDG user directories (user-dirs.dirs), else the usual English names under home.
std::string user_dir(const std::string& xdg_name);  // "DESKTOP", "DOWNLOAD", "DOCUMENTS"
// The eight user directories (Desktop, Documents, Downloads, Music, Pictures, Public, Templates,
// Videos), read in one pass; one set to the home folder itself counts as unset.
std::vector<std::string> user_dirs();
std::string desktop_dir();
std::string download_dir();
std::string document_dir();

}  // namespace vantry::platform
