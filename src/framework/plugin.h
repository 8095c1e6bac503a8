// A framework service reachable from pages as "plugin:<name>|<command>".
#pragma once
#include <functional>
#include <map>
#include <string>

#include "framework/invocation.h"

namespace vantry::fw {

class App;

struct Plugin {
    std::string name;
    // Each command answers through the invocation; handlers run on the worker pool and post
    // to the event loop themselves for window work.
    std::map<std::string, std::function<void(App&, const Invocation&)>> commands;
    std::function<void(App&)> setup;   // on the loop thread, before the app's set-up hook
    std::function<void(App&)> on_exit;  // on the final exit event
};

}  // namespace vantry::fw
