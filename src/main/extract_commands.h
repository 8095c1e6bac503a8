// Arm of the document excerpt command (asynchronous; the work goes to the blocking pool).
#pragma once
#include "framework/app.h"

namespace vantry {

void arm_extract_text_excerpts(fw::App& app, const fw::Invocation& inv);

}  // namespace vantry
