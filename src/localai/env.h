// Everything the local AI runtime takes from the world, passed in so that tests and the test
// host can install from loopback with short waits.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "localai/profiles.h"
#include "util/json.h"
#include "util/result.h"

namespace vantry::localai {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

struct FileSource {
    std::string url;
    uint64_t size = 0;
    std::string sha256;
};

// Where the engine comes from: the system's llama-server (linked, nothing downloaded) or a
// release archive that is downloaded, checked and unpacked.
struct EngineSource {
    bool system = true;
    std::vector<std::string> search_dirs;  // system mode; empty means the absolute PATH folders
    // Whether a found program (its canonical path) may be run: by default only one that root
    // installed, so that nothing the user or a page can write is ever taken for the engine.
    std::function<bool(const std::string&)> trusted;
    FileSource zip;                        // archive mode
};

struct LocalAiSources {
    EngineSource engine;
    std::vector<FileSource> models;  // one per profile, in table order
};

struct Waits {
    Ms retry_step{800};        // chunk retries wait 1, 2, 3 times this
    Ms unpack_pause{600};
    Ms health_limit{150000};
    Ms health_poll{300};
    Ms health_request{3000};
    Ms idle_check{30000};
    Ms idle_limit{600000};
    Ms list_devices{20000};
    Ms engine_help{10000};
};

struct LocalAiEnv {
    // The program's per-user data folder; the "ai" folder lies inside. Err: the reason.
    std::function<Result<std::string>()> data_dir;
    LocalAiSources sources;
    std::function<std::optional<uint64_t>()> total_ram;  // nothing when the query fails
    std::function<std::optional<uint64_t>(const std::string& existing)> volume_free;
    std::function<std::string()> cpu_name;
    std::function<void(const json& progress)> emit;  // one "local-ai:progress" payload
    std::function<int64_t()> wall_seconds;            // the statistics line's time stamp
    std::function<Clock::time_point()> now;           // the idle clock
    Waits waits;
};

LocalAiSources default_sources();
// The machine's own measures and the published sources.
LocalAiEnv default_env(std::string data_dir, std::function<void(const json&)> emit);
// Overrides from a JSON object (the test host's seams file): "dataDir", "engine"
// {"system", "searchDirs", "url", "size", "sha256"}, "models" [{"url", "size", "sha256"}],
// "trustedDirs" [folders whose programs count as installed by root: the tests' own engines],
// "ramBytes" (null: the query fails), "freeBytes", "cpuName", "waitsMs" {name: ms}.
void apply_env_overrides(LocalAiEnv& env, const json& overrides);

// The profile's download as the environment gives it.
const FileSource& model_source(const LocalAiEnv& env, const ModelProfile& profile);

}  // namespace vantry::localai
