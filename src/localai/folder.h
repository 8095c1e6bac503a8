// The "ai" folder: its paths, readiness read from its files on every call, the active profile,
// and the runtime's error codes for file-system failures.
#pragma once
#include <filesystem>
#include <string>
#include <system_error>

#include "localai/env.h"
#include "util/result.h"

namespace vantry::localai::imp {

namespace fs = std::filesystem;

Result<fs::path> ai_dir(const LocalAiEnv& env);
Result<fs::path> engine_dir(const LocalAiEnv& env);
Result<fs::path> engine_exe(const LocalAiEnv& env);
Result<fs::path> model_path_for(const LocalAiEnv& env, const ModelProfile& profile);
// The same folder, ".ok" appended to the whole file name.
fs::path marker(const fs::path& file);

// "light" exactly gives the light profile; every other text the default one.
const ModelProfile& profile_by_id(std::string_view id);
// profile.txt, trimmed; any failure reads as empty text.
const ModelProfile& active_profile(const LocalAiEnv& env);

bool engine_ready(const LocalAiEnv& env);
bool model_ready_for(const LocalAiEnv& env, const ModelProfile& profile);

// "blocked" for a refused access, "disk_full:0" for a full disk or quota, otherwise
// "write_failed:" and the system's message with its code.
std::string io_code(const std::error_code& ec);

// Small helpers shared by the install and the downloads.
bool is_file(const fs::path& p);  // links followed, errors read as false
std::optional<uint64_t> file_length(const fs::path& p);
void remove_file_quietly(const fs::path& p);
// Writes a small file whole (created or emptied); the error code on failure.
std::error_code write_small_file(const fs::path& p, std::string_view content);
// "2.8": one decimal, rounded to nearest.
std::string one_decimal(double v);

}  // namespace vantry::localai::imp
