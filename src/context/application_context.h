// Builds the application context once at start-up, from the embedded-file table alone.
#pragma once
#include "context/embedded.h"
#include "framework/context.h"

namespace vantry::context {

fw::Context ApplicationContext(const EmbeddedFileTable& files);

}  // namespace vantry::context
