// The real desktop backend: GTK 3 windows hosting WebKitGTK views.
#pragma once
#include <memory>
#include <string>

#include "framework/backend.h"

namespace vantry::platform {

std::unique_ptr<fw::Backend> make_gtk_backend();
// Opens the display; false when GTK cannot start here (no display, or a refused one).
bool gtk_can_start();

}  // namespace vantry::platform
