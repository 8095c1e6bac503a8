// Native dialogs for the pages: folder and file pickers, save dialog, message box.
#pragma once
#include "framework/plugin.h"

namespace vantry::fw::plugins {

Plugin dialog_plugin();

}  // namespace vantry::fw::plugins
