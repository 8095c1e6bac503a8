// The pages' process service: restart (the exit event runs first; the new process starts
// once this one has let go of its single-instance lock).
#pragma once
#include "framework/plugin.h"

namespace vantry::fw::plugins {

Plugin process_plugin();

}  // namespace vantry::fw::plugins
