/*
 * Builds the plugin list in a fixed order and returns it by value. The menu and tray plugins are
 * tied together by a single MenuStore created during the call.
 */
#include "main/plugins.h"

#include "framework/plugins/dialog.h"
#include "framework/plugins/app.h"
#include "framework/plugins/autostart.h"
#include "framework/plugins/event.h"
#include "framework/plugins/fs.h"
#include "framework/plugins/http.h"
#include "framework/plugins/path.h"
#include "framework/plugins/process.h"
#include "framework/plugins/resource_table.h"
#include "framework/plugins/updater.h"
#include "framework/plugins/menu.h"
#include "framework/plugins/tray.h"
#include "framework/plugins/webview.h"
#include "framework/plugins/window.h"

namespace vantry {

std::vector<fw::Plugin> framework_plugins() {
    std::vector<fw::Plugin> out;
    // Must stay the exact text that started_in_background() compares with: an argument spelled
    // differently, such as "--background=1", would not count as a background start.
    out.push_back(fw::plugins::autostart_plugin({"--background"}));
    out.push_back(fw::plugins::fs_plugin());
    out.push_back(fw::plugins::dialog_plugin());
    out.push_back(fw::plugins::http_plugin());
    out.push_back(fw::plugins::resources_plugin());
    out.push_back(fw::plugins::updater_plugin());
    out.push_back(fw::plugins::process_plugin());
    // The framework's own services.
    out.push_back(fw::plugins::app_plugin());
    out.push_back(fw::plugins::path_plugin());
    out.push_back(fw::plugins::event_plugin());
    out.push_back(fw::plugins::window_plugin());
    out.push_back(fw::plugins::webview_plugin());
    // Both plugins below receive this same store; giving each its own would split the menu state
    // they share.
    auto menus = std::make_shared<fw::plugins::MenuStore>();
    out.push_back(fw::plugins::menu_plugin(menus));
    out.push_back(fw::plugins::tray_plugin(menus));
    return out;
}

}  // namespace vantry
