// The pages' file-system service: exists, stat, read_dir, mkdir, copy_file, read_file,
// write_text_file. Every path argument is tested against the file-system scope.
#pragma once
#include <string_view>

#include "context/fs_scope.h"
#include "framework/plugin.h"
#include "util/json.h"
#include "util/result.h"

namespace vantry::fw::plugins {

Plugin fs_plugin();

// One command under the given scope; the plug-in uses this machine's scope.
Result<json> run_fs_command(std::string_view command, const Invocation& inv, const context::FsScope& scope);

}  // namespace vantry::fw::plugins
