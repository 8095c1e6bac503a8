/*
 * Holds the grants and scopes as constant arrays and hands them out as read-only spans.
 * check_command looks up a window label and a command name in the first two and refuses the call
 * unless both are found, so every listed window gets every listed command. The path patterns form
 * an allow list and a deny list that are read together, a deny match overruling an allow match.
 * The URL patterns go to check_http_url, which puts the running server's port in place of the
 * placeholder.
 */
#include "context/permission_table.h"

#include <array>

namespace vantry::context::table {

namespace {

// Labels are compared whole, so "main" does not admit "main-2". The array size is written out and
// must follow the list: a count larger than the number of labels would leave an empty entry, and
// an empty window label would then match it.
constexpr std::array<std::string_view, 2> kWindows = {"main", "vantry-notifier"};

// Entries are compared as whole strings, prefix included: "plugin:fs|write_text_file" does not
// grant "plugin:fs|write", and a misspelt entry leaves its command refused with the ACL message.
// The lookup is a linear search, so order and grouping serve the reader only. An entry admits the
// command by name; which paths or URLs it may then use is judged separately against the scope
// tables below.
constexpr std::string_view kCommands[] = {
    // app
    "plugin:app|bundle_type",
    "plugin:app|default_window_icon",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|supports_multiple_windows",
    "plugin:app|version",
    "plugin:app|framework_version",
    // autostart
    "plugin:autostart|disable",
    "plugin:autostart|enable",
    "plugin:autostart|is_enabled",
    // dialog
    "plugin:dialog|message",
    "plugin:dialog|open",
    "plugin:dialog|save",
    // event
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    // fs
    "plugin:fs|copy_file",
    "plugin:fs|exists",
    "plugin:fs|fstat",
    "plugin:fs|lstat",
    "plugin:fs|mkdir",
    "plugin:fs|open",
    "plugin:fs|read",
    "plugin:fs|read_dir",
    "plugin:fs|read_file",
    "plugin:fs|read_text_file",
    "plugin:fs|read_text_file_lines",
    "plugin:fs|read_text_file_lines_next",
    "plugin:fs|seek",
    "plugin:fs|stat",
    "plugin:fs|stat_many",
    "plugin:fs|unwatch",
    "plugin:fs|watch",
    "plugin:fs|write_text_file",
    // http
    "plugin:http|fetch",
    "plugin:http|fetch_cancel",
    "plugin:http|fetch_cancel_body",
    "plugin:http|fetch_read_body",
    "plugin:http|fetch_send",
    // image
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    // menu
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    // path
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    // process
    "plugin:process|restart",
    // resources
    "plugin:resources|close",
    // tray
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_icon_with_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    // updater
    "plugin:updater|check",
    "plugin:updater|download",
    "plugin:updater|download_and_install",
    "plugin:updater|install",
    // webview
    "plugin:webview|create_webview_window",
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    // window
    "plugin:window|activity_name",
    "plugin:window|available_monitors",
    "plugin:window|center",
    "plugin:window|close",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|hide",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|maximize",
    "plugin:window|minimize",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|scene_identifier",
    "plugin:window|set_always_on_top",
    "plugin:window|set_background_color",
    "plugin:window|set_focus",
    "plugin:window|set_focusable",
    "plugin:window|set_min_size",
    "plugin:window|set_position",
    "plugin:window|set_size",
    "plugin:window|set_theme",
    "plugin:window|set_title",
    "plugin:window|show",
    "plugin:window|start_dragging",
    "plugin:window|theme",
    "plugin:window|title",
    "plugin:window|toggle_maximize",
    "plugin:window|unmaximize",
    "plugin:window|unminimize",
};

constexpr std::string_view kFsAllow[] = {
    "$APPCONFIG",   "$APPCONFIG/**",   "$APPDATA",  "$APPDATA/**",  "$APPLOCALDATA", "$APPLOCALDATA/**",
    "$APPCACHE",    "$APPCACHE/**",    "$APPLOG",   "$APPLOG/**",   "$DOWNLOAD",     "$DOWNLOAD/**",
    "$DESKTOP",     "$DESKTOP/**",     "$DOCUMENT", "$DOCUMENT/**", "**",            "**/.*",
    "**/.*/**",
};

// The web view's own data (local storage of both pages) and the local AI folder, whose
// programs the AI runtime starts: no page may touch either, nor list them. The system trees
// come from the path guard's list (added by the scope itself, so the two lists never drift
// apart); hidden names under home and the XDG configuration, data and state folders are the
// read rule's (guard/read_rule.h).
constexpr std::string_view kFsDeny[] = {
    "$WEBVIEWDATA",        "$WEBVIEWDATA/**", "$WEBVIEWCACHE", "$WEBVIEWCACHE/**",
    "$APPLOCALDATA/ai",    "$APPLOCALDATA/ai/**",
#ifdef _WIN32
    "C:/Windows", "C:/Windows/**", "C:/Program Files", "C:/Program Files/**",
    "C:/Program Files (x86)", "C:/Program Files (x86)/**", "C:/ProgramData", "C:/ProgramData/**",
#endif
};

// Nothing else on loopback: another listener there may be another user's. Not "localhost"
// either: it may resolve to ::1, where the server does not listen and anyone may.
constexpr UrlPattern kHttpAllow[] = {
    {"http", "127.0.0.1", kModelServerPort},
};

}  // namespace

// The spans returned here and below point into constant arrays that live as long as the program,
// so callers may keep them without copying. The arrays are initialised at compile time, which also
// makes them usable from other static initialisers.
std::span<const std::string_view> granted_commands() { return kCommands; }
std::span<const std::string_view> granted_windows() { return kWindows; }
std::span<const std::string_view> fs_allow() { return kFsAllow; }
// The length depends on the platform: six patterns everywhere, fourteen on Windows.
std::span<const std::string_view> fs_deny() { return kFsDeny; }
// The port in the entry is the text "$MODEL", not a number; a caller that compared it directly
// with a URL's port would match no running server.
std::span<const UrlPattern> http_allow() { return kHttpAllow; }

}  // namespace vantry::context::table
