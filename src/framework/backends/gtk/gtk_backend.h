// The real desktop backend: GTK 3 windows hosting WebKitGTK views.
#pragma once
#include <memory>
#include <string>

#include "framework/backend.h"

namespace vantry::platform {

std::unique_ptr<fw::Backend> make_gtk_backend();

}  // namespace vantry::platform
