// The pages' updater: check (answers the offer or null), download (progress events to the
// calling window), install, download_and_install.
#pragma once
#include "framework/plugin.h"

namespace vantry::fw::plugins {

// download sends {"event": "Started", "data": {"contentLength"}}, then "Progress" with
// {"chunkLength"}, then "Finished", as the event named by its `event` argument.
Plugin updater_plugin();

}  // namespace vantry::fw::plugins
