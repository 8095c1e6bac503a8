/*
 * Installs the engine and one model into the "ai" folder, and removes that folder again.
 * local_ai_install checks memory and disk space first, then obtains the engine (a link to the
 * system's program or an unpacked archive), then the model, and records the chosen profile last.
 * Each step is skipped when its marker shows it is done, so a repeated call carries on after a
 * failure. Progress runs on one scale: the archive takes 0 to 4 and the model 4 to 100. Markers
 * are written only after the checks have passed.
 */
#include "localai/install.h"

#include <thread>

#include "hash/hash.h"
#include "localai/download.h"
#include "localai/folder.h"
#include "localai/status.h"
#include "localai/supervisor.h"
#include "platform/file_handle.h"
#include "platform/system_info.h"

namespace vantry::localai {

namespace imp {

Status verify(const LocalAiEnv& env, const fs::path& file, std::string_view expected, double from, double to,
              uint64_t size) {
    // Starting one second in the past makes the first callback pass the 300 ms limit, so progress
    // shows at once; later reports come at least 300 ms apart.
    auto last = Clock::now() - std::chrono::seconds(1);
    auto digest = hash::sha256_file_reporting(file.string(), [&](uint64_t hashed) {
        auto now = Clock::now();
        if (now - last < std::chrono::milliseconds(300)) return;
        last = now;
        emit(env, "verify", percent_of(from, to, hashed, size), hashed, size);
    });
    if (digest.error) return Err{io_code(digest.error)};
    // The shape of the expected text is tested too, so an empty or malformed digest fails as
    // "checksum" instead of switching the check off.
    if (!is_sha256_text(expected) || digest.hex != expected) return Err{"checksum"};
    return ok_status();
}

std::optional<fs::path> find_system_engine(const std::vector<std::string>& search_dirs,
                                          const std::function<bool(const std::string&)>& trusted) {
    for (const auto& dir : search_dirs) {
        // Relative entries are skipped because they would depend on the current directory.
        if (dir.empty() || dir[0] != '/') continue;
        fs::path candidate = fs::path(dir) / std::string(SYSTEM_ENGINE_PROGRAM);
        if (!platform::is_executable_file(candidate.string())) continue;
        std::error_code ec;
        // Links are resolved before the trust question, so the rule judges the real file and the
        // caller gets that same path. A link in a root-owned folder that leads elsewhere is judged
        // by where it leads.
        auto canonical = fs::canonical(candidate, ec);
        // An untrusted one is passed over, never run; a later folder may still hold the system's.
        if (!ec && trusted && trusted(canonical.string())) return canonical;
    }
    return std::nullopt;
}

std::optional<fs::path> locate_system_engine(const LocalAiEnv& env) {
    auto dirs = env.sources.engine.search_dirs.empty() ? platform::absolute_path_dirs() : env.sources.engine.search_dirs;
    return find_system_engine(dirs, env.sources.engine.trusted);
}

}  // namespace imp

// The cheap tests come first: the folders are searched only when no engine is installed and the
// system's one is wanted.
bool engine_can_run(const LocalAiEnv& env) {
    return imp::engine_ready(env) || !env.sources.engine.system || imp::locate_system_engine(env).has_value();
}

namespace {

using namespace imp;

// Old builds go, and so do the adapter marks, so that a new engine is tried on the adapter.
void after_engine_install(const fs::path& ai) {
    std::error_code ec;
    for (fs::directory_iterator it(ai / "engine", ec), end; !ec && it != end; it.increment(ec)) {
        // The current build's folder was just filled, so it is kept. A folder that cannot be
        // removed is left behind without failing the install.
        if (it->path().filename() == std::string(ENGINE_BUILD)) continue;
        std::error_code e;
        fs::remove_all(it->path(), e);
    }
    remove_file_quietly(ai / "gpu-off");
    remove_file_quietly(ai / "device.txt");
}

// Must be the last write into the engine folder: engine_ready takes this file as proof that the
// rest is complete.
Status write_engine_marker(const fs::path& dir) {
    if (auto ec = write_small_file(dir / "engine.ok", ENGINE_BUILD)) return Err{io_code(ec)};
    return ok_status();
}

// The engine folder holds a link to the system's llama-server under the engine's usual name.
Status link_system_engine(const LocalAiEnv& env, const fs::path& ai, const fs::path& dir) {
    auto found = locate_system_engine(env);
    if (!found) return Err{"unsupported:llama-server"};
    std::error_code ec;
    fs::remove_all(dir, ec);  // never follows links
    fs::create_directories(dir, ec);
    if (ec) return Err{io_code(ec)};
    fs::create_symlink(*found, dir / std::string(ENGINE_EXE), ec);
    // A failed link returns before the marker is written, so the half-made folder does not count
    // as an engine.
    if (ec) return Err{io_code(ec)};
    if (auto st = write_engine_marker(dir); !st) return st;
    after_engine_install(ai);
    return ok_status();
}

Status install_zip_engine(LocalAiState& state, const fs::path& ai, const fs::path& dir) {
    const auto& env = state.env;
    const auto& src = env.sources.engine.zip;
    fs::path archive = ai / "tmp" / "engine.zip";
    if (auto st = download(env, {src.url, archive, src.size, "engine", 0, 3}, state.cancel); !st) return st;
    if (auto st = verify(env, archive, src.sha256, 3, 4, src.size); !st) {
        // The rejected archive is deleted so that the next attempt does not start from the same
        // bad bytes.
        remove_file_quietly(archive);
        return st;
    }
    if (auto st = extract_engine(archive, dir); !st) return st;
    remove_file_quietly(archive);
    std::this_thread::sleep_for(env.waits.unpack_pause);
    // Looks again after the pause: if the program is no longer there, the install ends as
    // "blocked" and no marker is written.
    if (!is_file(dir / std::string(ENGINE_EXE))) return Err{"blocked"};
    if (auto st = write_engine_marker(dir); !st) return st;
    after_engine_install(ai);
    return ok_status();
}

Status install_model(LocalAiState& state, const ModelProfile& profile) {
    const auto& env = state.env;
    auto path = model_path_for(env, profile);
    if (!path) return Err{path.error()};
    const fs::path& model = path.value();
    // The old marker goes before the file is touched. If the download stops halfway,
    // model_ready_for cannot pair a stale marker with new content.
    remove_file_quietly(marker(model));
    const auto& src = model_source(env, profile);
    if (auto st = download(env, {src.url, model, src.size, "model", 4, 96}, state.cancel); !st) return st;
    if (auto st = verify(env, model, src.sha256, 96, 100, src.size); !st) {
        remove_file_quietly(model);
        return st;
    }
    // The model reaches the disk before its marker says it is there.
    if (auto ec = platform::sync_file(model.string())) return Err{io_code(ec)};
    if (auto ec = write_small_file(marker(model), src.sha256)) return Err{io_code(ec)};
    return ok_status();
}

Status write_profile(const fs::path& ai, const ModelProfile& profile) {
    if (auto ec = write_small_file(ai / "profile.txt", profile.id)) return Err{io_code(ec)};
    return ok_status();
}

}  // namespace

Status local_ai_install(LocalAiState& state, const std::optional<std::string>& requested) {
    const auto& env = state.env;
    // Clears a cancel left from an earlier run, which would otherwise end this download at once.
    state.cancel.store(false);
    auto ai_r = ai_dir(env);
    if (!ai_r) return Err{ai_r.error()};
    const fs::path ai = ai_r.value();
    // A request with an unknown name selects the default profile, not the active one; only an
    // absent request keeps the active one.
    const ModelProfile& profile = requested ? profile_by_id(*requested) : active_profile(env);

    // When the memory size is unknown, the check is skipped and the install goes on. A machine
    // reporting 6.5 GiB is below 7.0 and gets "ram_low:6.5".
    if (auto ram = env.total_ram ? env.total_ram() : std::nullopt) {
        double gb = static_cast<double>(*ram) / GIB;
        if (gb > 0 && gb < MIN_RAM_GB) return Err{"ram_low:" + one_decimal(gb)};
    }

    uint64_t remaining = remaining_for(env, profile);
    std::error_code ec;
    // Everything is in place, so only the profile choice is written; the server is not stopped and
    // the other profile's files stay.
    if (remaining == 0 && engine_ready(env) && model_ready_for(env, profile)) {
        fs::create_directories(ai, ec);
        if (ec) return Err{io_code(ec)};
        if (auto st = write_profile(ai, profile); !st) return st;
        emit(env, "start", 100, 0, 0);
        return ok_status();
    }

    fs::create_directories(ai, ec);
    if (ec) return Err{io_code(ec)};
    uint64_t need = remaining + DISK_MARGIN;
    // The message carries the space needed, not the space free. With 2 GiB remaining, the 400 MiB
    // margin makes 2.39 GiB, reported as "disk_full:2.4".
    if (free_disk_bytes(env, ai) < need) return Err{"disk_full:" + one_decimal(static_cast<double>(need) / GIB)};

    if (!engine_ready(env)) {
        // Stopped first because the engine folder is about to be emptied and filled again.
        stop_server(state);
        auto dir = engine_dir(env);
        if (!dir) return Err{dir.error()};
        auto st = env.sources.engine.system ? link_system_engine(env, ai, dir.value())
                                            : install_zip_engine(state, ai, dir.value());
        if (!st) return st;
    }

    if (!model_ready_for(env, profile))
        if (auto st = install_model(state, profile); !st) return st;

    // The server is stopped before the profile changes and before the other model's files are
    // deleted, as it may still be using that model.
    stop_server(state);
    if (auto st = write_profile(ai, profile); !st) return st;
    for (const auto& other : PROFILES) {
        if (other.id == profile.id) continue;
        auto path = model_path_for(env, other);
        if (!path) continue;
        // The marker goes first, so an interruption cannot leave one that vouches for a deleted
        // model.
        remove_file_quietly(marker(path.value()));
        remove_partials(path.value());
        remove_file_quietly(path.value());
    }
    emit(env, "start", 100, 0, 0);
    return ok_status();
}

Status local_ai_uninstall(LocalAiState& state) {
    stop_server(state);
    auto ai = ai_dir(state.env);
    if (!ai) return Err{ai.error()};
    std::error_code ec;
    auto st = fs::symlink_status(ai.value(), ec);
    // A folder that does not exist counts as uninstalled, so calling this twice succeeds.
    if (ec || !fs::exists(st)) return ok_status();
    // remove_all deletes links themselves and not their targets, so the system's llama-server
    // linked in the engine folder stays untouched.
    fs::remove_all(ai.value(), ec);
    if (ec) return Err{io_code(ec)};
    return ok_status();
}

}  // namespace vantry::localai
