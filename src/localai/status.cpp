/*
 * Collects what is installed, what is still to download and what the machine offers into one JSON
 * object. local_ai_status resolves the "ai" folder first, then fills the fields from helpers that
 * look at the disk, the env's optional callbacks and the server slot. An unknown amount is
 * reported as 0 and a missing port or adapter as null, so neither fails the call. The caller must
 * not hold server_mu, because running_port locks it.
 */
#include "localai/status.h"

#include "localai/download.h"
#include "localai/folder.h"
#include "localai/install.h"
#include "localai/supervisor.h"

namespace vantry::localai {

namespace imp {

uint64_t engine_share(const LocalAiEnv& env) {
    if (env.sources.engine.system || engine_ready(env)) return 0;
    // The full archive size: a partly downloaded archive is not deducted.
    return env.sources.engine.zip.size;
}

uint64_t remaining_for(const LocalAiEnv& env, const ModelProfile& profile) {
    uint64_t engine = engine_share(env);
    if (model_ready_for(env, profile)) return engine;
    uint64_t size = model_source(env, profile).size;
    uint64_t done = 0;
    if (auto path = model_path_for(env, profile)) {
        const fs::path& dest = path.value();
        uint64_t part = file_length(part_of(dest)).value_or(0);
        std::error_code ec;
        if (fs::exists(chunks_of(dest), ec)) {
            for (uint64_t i : read_done_chunks(dest)) {
                // An index too large to multiply is moved to the end of the range, so it counts as
                // 0 bytes instead of wrapping round.
                uint64_t start = i >= (UINT64_MAX / CHUNK_SIZE) ? UINT64_MAX : i * CHUNK_SIZE;
                // A chunk recorded as done counts only as far as the part file reaches: with a
                // part of 2.5 chunks, chunk 2 adds half a chunk and chunk 3 nothing.
                uint64_t held = part > start ? part - start : 0;
                done += std::min(CHUNK_SIZE, held);
            }
        } else {
            // Without a chunk record the part file's length is the progress, together with old
            // segments 0 to 5.
            done = part;
            for (int i = 0; i <= 5; ++i) done += file_length(old_segment_of(dest, i)).value_or(0);
        }
    }
    // The comparison keeps the unsigned subtraction from wrapping when more is on disk than the
    // model's size.
    return engine + (size > done ? size - done : 0);
}

uint64_t dir_size(const fs::path& dir) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    if (ec) return 0;
    uint64_t total = 0;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::path p = it->path();
        std::error_code e;
        if (fs::is_directory(p, e)) total += dir_size(p);
        else if (auto n = it->file_size(e); !e) total += n;
    }
    return total;
}

double total_ram_gb(const LocalAiEnv& env) {
    auto bytes = env.total_ram ? env.total_ram() : std::nullopt;
    return bytes ? static_cast<double>(*bytes) / GIB : 0.0;
}

uint64_t free_disk_bytes(const LocalAiEnv& env, const fs::path& path) {
    fs::path p = path;
    std::error_code ec;
    while (!fs::exists(p, ec)) {
        // The parent of a root is the root itself, so without this exit the climb would not end.
        if (!p.has_relative_path() || p == p.parent_path()) return 0;
        p = p.parent_path();
    }
    auto free = env.volume_free ? env.volume_free(p.string()) : std::nullopt;
    return free.value_or(0);
}

}  // namespace imp

Result<json> local_ai_status(LocalAiState& state) {
    const auto& env = state.env;
    auto ai = imp::ai_dir(env);
    if (!ai) return Err{ai.error()};
    auto running = imp::running_port(state);
    bool engine = imp::engine_ready(env);
    const auto& active = imp::active_profile(env);

    json st = json::object();
    st["engineReady"] = engine;
    // Asked before any download is offered: without an engine to run, a model is of no use.
    st["engineAvailable"] = engine || engine_can_run(env);
    st["modelReady"] = imp::model_ready_for(env, active);
    st["running"] = running.has_value();
    st["port"] = running ? json(*running) : json(nullptr);
    st["modelName"] = std::string(active.name);
    st["profile"] = std::string(active.id);
    json profiles = json::array();
    for (const auto& p : PROFILES) {
        json info = json::object();
        info["id"] = std::string(p.id);
        info["name"] = std::string(p.name);
        info["downloadBytes"] = imp::remaining_for(env, p);
        info["installed"] = imp::model_ready_for(env, p);
        profiles.push_back(std::move(info));
    }
    st["profiles"] = std::move(profiles);
    st["diskBytes"] = imp::dir_size(ai.value());
    st["remainingBytes"] = imp::remaining_for(env, imp::active_profile(env));
    st["totalRamGb"] = imp::total_ram_gb(env);
    st["freeDiskGb"] = static_cast<double>(imp::free_disk_bytes(env, ai.value())) / GIB;
    st["minRamGb"] = MIN_RAM_GB;
    st["minDiskGb"] = MIN_DISK_GB;
    std::optional<std::string> gpu;
    // Asked only with an engine in place, since without a cached answer detect_gpu runs the engine
    // and waits for it.
    if (engine) gpu = imp::detect_gpu(state);
    st["gpu"] = gpu ? json(*gpu) : json(nullptr);
    st["cpuName"] = env.cpu_name ? env.cpu_name() : std::string();
    return st;
}

}  // namespace vantry::localai
