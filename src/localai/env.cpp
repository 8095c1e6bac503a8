/*
 * Builds the environment that the local AI code runs in: download sources, machine measures,
 * clocks and wait times, mostly held as callables. default_env fills it with the real machine's
 * answers, and apply_env_overrides then replaces just the parts that a JSON object names, so it
 * has to run on an environment that is already filled. Later code asks through these callables and
 * through model_source, and so does not notice which of the two supplied an answer.
 */
#include "localai/env.h"

#include <ctime>
#include <filesystem>

#include "platform/system_info.h"

namespace vantry::localai {

LocalAiSources default_sources() {
    LocalAiSources s;
    s.engine.system = true;
    s.engine.trusted = [](const std::string& path) { return platform::installed_by_root(path); };
    s.engine.zip = {std::string(ENGINE_ZIP_URL), ENGINE_ZIP_SIZE, std::string(ENGINE_ZIP_SHA256)};
    // The order matters: model_source finds a profile's entry by its position in PROFILES, so
    // entry i here must belong to PROFILES[i].
    for (const auto& p : PROFILES) s.models.push_back({std::string(p.url), p.size, std::string(p.sha256)});
    return s;
}

LocalAiEnv default_env(std::string data_dir, std::function<void(const json&)> emit) {
    LocalAiEnv env;
    // The empty check runs at each call, not here, so an unknown folder does not stop the
    // environment from being built. It surfaces as an error from the first operation that needs a
    // path.
    env.data_dir = [dir = std::move(data_dir)]() -> Result<std::string> {
        if (dir.empty()) return Err{"the per-user data folder is unknown"};
        return dir;
    };
    env.sources = default_sources();
    env.total_ram = [] { return platform::total_memory_bytes(); };
    env.volume_free = [](const std::string& p) { return platform::volume_free_bytes(p); };
    env.cpu_name = [] { return platform::processor_name(); };
    env.emit = std::move(emit);
    env.wall_seconds = [] { return static_cast<int64_t>(std::time(nullptr)); };
    env.now = [] { return Clock::now(); };
    return env;
}

namespace {

// Keys that are absent keep the value from base. With only "url" given, the download moves to
// another address but must still match the former size and digest.
FileSource source_from(const json& j, FileSource base) {
    if (j.contains("url")) base.url = j["url"].get<std::string>();
    if (j.contains("size")) base.size = j["size"].get<uint64_t>();
    if (j.contains("sha256")) base.sha256 = j["sha256"].get<std::string>();
    return base;
}

}  // namespace

void apply_env_overrides(LocalAiEnv& env, const json& o) {
    if (o.contains("dataDir")) {
        std::string dir = o["dataDir"].get<std::string>();
        env.data_dir = [dir]() -> Result<std::string> { return dir; };
    }
    if (o.contains("engine")) {
        const auto& e = o["engine"];
        if (e.contains("system")) env.sources.engine.system = e["system"].get<bool>();
        if (e.contains("searchDirs")) env.sources.engine.search_dirs = e["searchDirs"].get<std::vector<std::string>>();
        if (e.contains("trustedDirs")) {
            auto dirs = e["trustedDirs"].get<std::vector<std::string>>();
            // The new rule wraps the old one, whose copy is taken before the assignment replaces
            // it. Folders not listed are still judged by the old rule.
            env.sources.engine.trusted = [dirs, base = env.sources.engine.trusted](const std::string& path) {
                for (const auto& d : dirs) {
                    std::error_code ec;
                    // Only programs directly inside a listed folder match. With d = /opt/t,
                    // /opt/t/llama-server is accepted, while /opt/t/bin/llama-server is compared
                    // with /opt/t/llama-server and falls through to base.
                    if (std::filesystem::canonical(d, ec) / std::filesystem::path(path).filename() == path) return true;
                }
                return base(path);
            };
        }
        env.sources.engine.zip = source_from(e, env.sources.engine.zip);
    }
    if (o.contains("models"))
        for (size_t i = 0; i < o["models"].size() && i < env.sources.models.size(); ++i)
            env.sources.models[i] = source_from(o["models"][i], env.sources.models[i]);
    if (o.contains("ramBytes")) {
        // A null leaves this empty, which stands for a failed query; local_ai_install then skips
        // its memory check.
        std::optional<uint64_t> ram;
        if (!o["ramBytes"].is_null()) ram = o["ramBytes"].get<uint64_t>();
        env.total_ram = [ram] { return ram; };
    }
    if (o.contains("freeBytes")) {
        uint64_t free = o["freeBytes"].get<uint64_t>();
        env.volume_free = [free](const std::string&) { return std::optional<uint64_t>(free); };
    }
    if (o.contains("cpuName")) {
        std::string name = o["cpuName"].get<std::string>();
        env.cpu_name = [name] { return name; };
    }
    if (o.contains("waitsMs")) {
        const auto& w = o["waitsMs"];
        auto set = [&](const char* key, Ms& field) {
            if (w.contains(key)) field = Ms(w[key].get<int64_t>());
        };
        set("retryStep", env.waits.retry_step);
        set("unpackPause", env.waits.unpack_pause);
        set("healthLimit", env.waits.health_limit);
        set("healthPoll", env.waits.health_poll);
        set("healthRequest", env.waits.health_request);
        set("idleCheck", env.waits.idle_check);
        set("idleLimit", env.waits.idle_limit);
        set("listDevices", env.waits.list_devices);
        set("engineHelp", env.waits.engine_help);
    }
}

// The index comes from the address, so profile must be a reference to an element of PROFILES
// itself; a copy would give a meaningless index. at() throws if the models list is shorter than
// the table.
const FileSource& model_source(const LocalAiEnv& env, const ModelProfile& profile) {
    size_t i = &profile - PROFILES.data();
    return env.sources.models.at(i);
}

}  // namespace vantry::localai
