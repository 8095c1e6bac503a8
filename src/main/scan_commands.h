// Arms of the folder scan and hashing commands (asynchronous; the work goes to the blocking pool).
#pragma once
#include "framework/app.h"

namespace vantry {

void arm_hash_files(fw::App& app, const fw::Invocation& inv);
void arm_scan_directory_inventory(fw::App& app, const fw::Invocation& inv);
void arm_hidden_names(fw::App& app, const fw::Invocation& inv);
void arm_folder_format_counts(fw::App& app, const fw::Invocation& inv);

}  // namespace vantry
