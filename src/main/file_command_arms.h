// Command arms of the folder, move and open commands: decode the arguments, call the module.
#pragma once
#include "framework/app.h"

namespace vantry {

void arm_create_folder_structure(fw::App& app, const fw::Invocation& inv);
void arm_move_to_trash(fw::App& app, const fw::Invocation& inv);
void arm_move_file_safe(fw::App& app, const fw::Invocation& inv);
void arm_move_files_safe(fw::App& app, const fw::Invocation& inv);
void arm_remove_dir_if_empty(fw::App& app, const fw::Invocation& inv);
void arm_read_directory(fw::App& app, const fw::Invocation& inv);
void arm_open_in_explorer(fw::App& app, const fw::Invocation& inv);
void arm_open_document(fw::App& app, const fw::Invocation& inv);
void arm_open_url(fw::App& app, const fw::Invocation& inv);

}  // namespace vantry
