/*
 * Maps the environment's data folder to the paths of the engine, the models and their marker
 * files, and judges from those files what is installed. Nothing is cached: a path is built again
 * from env.data_dir at each call, and readiness is a fresh look at the disk. An item counts as
 * ready only when its marker exists beside it, so installing code has to write the marker last and
 * remove it before replacing the item.
 */
#include "localai/folder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/file_handle.h"

namespace vantry::localai::imp {

Result<fs::path> ai_dir(const LocalAiEnv& env) {
    auto base = env.data_dir();
    if (!base) return Err{"write_failed:" + base.error()};
    return fs::path(base.value()) / "ai";
}

// The build name is part of the path, so a changed ENGINE_BUILD points to a new folder and
// engine_ready turns false until that build is installed.
Result<fs::path> engine_dir(const LocalAiEnv& env) {
    auto ai = ai_dir(env);
    if (!ai) return Err{ai.error()};
    return ai.value() / "engine" / std::string(ENGINE_BUILD);
}

Result<fs::path> engine_exe(const LocalAiEnv& env) {
    auto dir = engine_dir(env);
    if (!dir) return dir;
    return dir.value() / std::string(ENGINE_EXE);
}

Result<fs::path> model_path_for(const LocalAiEnv& env, const ModelProfile& profile) {
    auto ai = ai_dir(env);
    if (!ai) return ai;
    return ai.value() / "models" / std::string(profile.file);
}

fs::path marker(const fs::path& file) {
    fs::path m = file;
    m += ".ok";
    return m;
}

const ModelProfile& profile_by_id(std::string_view id) { return id == "light" ? PROFILES[1] : PROFILES[0]; }

const ModelProfile& active_profile(const LocalAiEnv& env) {
    auto ai = ai_dir(env);
    if (!ai) return PROFILES[0];
    std::ifstream in(ai.value() / "profile.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = in ? ss.str() : std::string();
    // Trimming lets a hand-edited file work: "light\n" gives b = 0 and e = 4, hence "light". Text
    // of blanks alone gives npos and so the default profile.
    auto b = s.find_first_not_of(" \t\r\n\v\f");
    auto e = s.find_last_not_of(" \t\r\n\v\f");
    return profile_by_id(b == std::string::npos ? std::string_view() : std::string_view(s).substr(b, e - b + 1));
}

// Because links are followed, an engine link whose target was removed reads as false. engine_ready
// then fails and the next install links again.
bool is_file(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// No value means missing, unreadable or not a regular file, which callers can tell apart from an
// empty file of length 0.
std::optional<uint64_t> file_length(const fs::path& p) {
    std::error_code ec;
    auto st = fs::status(p, ec);
    if (ec || !fs::is_regular_file(st)) return std::nullopt;
    auto n = fs::file_size(p, ec);
    if (ec) return std::nullopt;
    return static_cast<uint64_t>(n);
}

void remove_file_quietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

bool engine_ready(const LocalAiEnv& env) {
    auto dir = engine_dir(env);
    if (!dir) return false;
    return is_file(dir.value() / std::string(ENGINE_EXE)) && is_file(dir.value() / "engine.ok");
}

// Checks length and marker but does not hash again, which keeps it quick. The digest was compared
// before the marker was written.
bool model_ready_for(const LocalAiEnv& env, const ModelProfile& profile) {
    auto path = model_path_for(env, profile);
    if (!path) return false;
    auto len = file_length(path.value());
    return len && *len == model_source(env, profile).size && is_file(marker(path.value()));
}

std::string io_code(const std::error_code& ec) {
    int v = ec.value();
    // Only these two categories carry errno numbers, so only their values may be compared with
    // EACCES and the like.
    if (ec.category() == std::generic_category() || ec.category() == std::system_category()) {
        if (v == EACCES || v == EPERM) return "blocked";
        if (v == ENOSPC || v == EDQUOT) return "disk_full:0";
        return "write_failed:" + std::string(std::strerror(v)) + " (os error " + std::to_string(v) + ")";
    }
    return "write_failed:" + ec.message();
}

// Success is an empty error code, which converts to false, so callers can write "if (auto ec =
// ...)" for the failure branch.
std::error_code write_small_file(const fs::path& p, std::string_view content) {
    std::error_code ec;
    auto f = platform::FileHandle::open(p.string(), platform::FileHandle::Mode::create_truncate, ec);
    if (!f) return ec;
    return f->write_all(content);
}

std::string one_decimal(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

}  // namespace vantry::localai::imp
