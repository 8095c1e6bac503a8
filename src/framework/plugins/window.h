// Window service of the pages: show, hide, sizes, positions, monitors, close requests.
#pragma once
#include <string>

#include "framework/backend.h"
#include "framework/plugin.h"
#include "util/result.h"

namespace vantry::fw::plugins {

enum class Units { none, logical, physical };

struct WindowCall {
    std::string label;  // the window acted on: the `label` argument, else the caller
    WindowOp op;
    json arg = nullptr;
    Units units = Units::none;  // units of the size or position in arg
};

// Decodes one page command of this service; the error text names the faulty argument.
Result<WindowCall> decode_window_call(const std::string& command, const Invocation& inv);

Plugin window_plugin();

}  // namespace vantry::fw::plugins
