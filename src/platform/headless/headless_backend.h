// A backend without a display: pages go to a test browser over loopback HTTP.
#pragma once
#include <memory>
#include <string>

#include "framework/backend.h"

namespace vantry::platform {

std::unique_ptr<fw::Backend> make_headless_backend();

}  // namespace vantry::platform
