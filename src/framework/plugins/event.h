// Events between pages and native code: listen, unlisten, emit, emit_to.
#pragma once
#include "framework/plugin.h"

namespace vantry::fw::plugins {

Plugin event_plugin();

}  // namespace vantry::fw::plugins
