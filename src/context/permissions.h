// Which framework commands our windows may call.
#pragma once
#include <memory>

#include "framework/context.h"

namespace vantry::context {

std::shared_ptr<const fw::Authority> make_authority();

}  // namespace vantry::context
