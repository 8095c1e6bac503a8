// The pages' file-system service: exists, stat (and its list form), read_dir, mkdir, copy_file, read_file,
// write_text_file. Every path argument is tested against the file-system scope.
#pragma once
#include <string_view>

#include <functional>
#include <string>

#include "framework/plugin.h"
#include "util/json.h"
#include "util/result.h"

namespace vantry::fw::plugins {

Plugin fs_plugin();

// The path a command may work on (links resolved), or the error to answer; `write` for the
// paths a command creates or changes.
using PathCheck = std::function<Result<std::string>(std::string_view path, bool write)>;

// One command under the given scope; the plug-in uses the application's authority.
Result<json> run_fs_command(std::string_view command, const Invocation& inv, const PathCheck& scope);

}  // namespace vantry::fw::plugins
