// The program's own commands: one table, thin arms that decode arguments and call a module.
#pragma once
#include <string_view>
#include <vector>

#include "framework/app.h"

namespace vantry {

enum class CommandMode { in_handler, sync, async };

struct CommandRow {
    std::string_view name;
    CommandMode mode;
    void (*run)(fw::App& app, const fw::Invocation& inv);
};

// The table in registration order.
const std::vector<CommandRow>& command_table();

// True when the name is ours; the answer has been given (sync) or will follow (async).
bool dispatch_command(fw::App& app, const fw::Invocation& inv);

}  // namespace vantry
