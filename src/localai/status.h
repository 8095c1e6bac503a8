// What the runtime holds and what the machine offers, read afresh on every call.
#pragma once
#include <filesystem>

#include "localai/state.h"
#include "util/json.h"
#include "util/result.h"

namespace vantry::localai {

// The `Status` object; fails only when the "ai" folder cannot be resolved.
Result<json> local_ai_status(LocalAiState& state);

namespace imp {
namespace fs = std::filesystem;

// The engine's share of what is still to download: 0 when ready or taken from the system.
uint64_t engine_share(const LocalAiEnv& env);
// Bytes still to download before the profile can run, the engine's share included.
uint64_t remaining_for(const LocalAiEnv& env, const ModelProfile& profile);
// Recursive byte total; what cannot be read counts 0.
uint64_t dir_size(const fs::path& dir);
double total_ram_gb(const LocalAiEnv& env);
// Free bytes on the volume of the nearest existing ancestor; 0 when unknown.
uint64_t free_disk_bytes(const LocalAiEnv& env, const fs::path& path);
}  // namespace imp

}  // namespace vantry::localai
