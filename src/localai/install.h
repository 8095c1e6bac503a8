// Installing the engine and a profile's model into the "ai" folder, checking them, and
// removing the whole folder.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "localai/state.h"
#include "util/result.h"

namespace vantry::localai {

// Whether an engine can run here without a download that could not end well: one is installed,
// the archive can be downloaded, or the system's llama-server is found. Quick; takes no lock.
bool engine_can_run(const LocalAiEnv& env);

// Serial operations (run them on state.op_lock). `profile`: nothing keeps the active one.
Status local_ai_install(LocalAiState& state, const std::optional<std::string>& profile);
Status local_ai_uninstall(LocalAiState& state);

namespace imp {
namespace fs = std::filesystem;

// Digest of the file, reported as "verify" progress between `from` and `to`; "checksum" when
// it differs from `expected` (an empty or malformed expected value never matches).
Status verify(const LocalAiEnv& env, const fs::path& file, std::string_view expected, double from, double to,
              uint64_t size);
// Unpacks every file of the archive flat into `dest` (emptied first).
Status extract_engine(const fs::path& archive, const fs::path& dest);
// The system's llama-server: the canonical path of the first executable regular file of that
// name in the search folders (only absolute ones) that `trusted` accepts.
std::optional<fs::path> find_system_engine(const std::vector<std::string>& search_dirs,
                                          const std::function<bool(const std::string&)>& trusted);
// The system's llama-server in the environment's search folders, as its trust rule accepts it.
std::optional<fs::path> locate_system_engine(const LocalAiEnv& env);
}  // namespace imp

}  // namespace vantry::localai
