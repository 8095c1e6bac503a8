// Arms of the watcher commands.
#pragma once
#include "framework/app.h"

namespace vantry {

void arm_auto_watch_set(fw::App& app, const fw::Invocation& inv);
void arm_auto_watch_pause(fw::App& app, const fw::Invocation& inv);
void arm_auto_watch_ignore(fw::App& app, const fw::Invocation& inv);
void arm_auto_watch_status(fw::App& app, const fw::Invocation& inv);

}  // namespace vantry
