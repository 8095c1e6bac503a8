// The framework services the pages may call, in the order they are added.
#pragma once
#include <vector>

#include "framework/plugin.h"

namespace vantry {

std::vector<fw::Plugin> framework_plugins();

}  // namespace vantry
