// The model server's supervisor: starts the engine on a free loopback port with a fresh key
// passed in its environment, waits for its health check, falls back to the processor when a
// start on the graphics adapter fails (and stays there once its log named an adapter failure),
// stops it when idle, on request and at exit.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "localai/state.h"
#include "platform/child_process.h"
#include "util/result.h"

namespace vantry::localai {

struct Server {
    std::unique_ptr<platform::ChildProcess> child;
    std::string api_key;  // 64 lower-case hex characters; kept in memory only
    Clock::time_point last_used;
    uint16_t port = 0;
    // Answered its first health check: until then its start owns it, however long the model
    // takes to load, and the idle watcher leaves it alone.
    bool ready = false;
};

// Serial operation (run it on state.op_lock): the running server's port, or a new one's.
Result<uint16_t> local_ai_start(LocalAiState& state);
// The held server's key; nothing when the slot is empty.
std::optional<std::string> local_ai_key(LocalAiState& state);
void local_ai_stop(LocalAiState& state);

namespace imp {
// Takes the record out of the slot and ends its process; never fails.
void stop_server(LocalAiState& state);
// The program's exit: cancels a download, ends the server, lets the running operation
// finish and drops the waiting ones.
void shutdown(LocalAiState& state);
// The port of a server in the slot whose process has not exited; the record stays either way.
std::optional<uint16_t> running_port(LocalAiState& state);
// Every idle-check wait, stops a server unused for the idle limit; ends with the state.
void spawn_idle_watcher(LocalAiState& state);
// The graphics adapter's name (cached in device.txt), or nothing.
std::optional<std::string> detect_gpu(LocalAiState& state);
std::optional<std::string> gpu_name_from_list(std::string_view text);
std::string new_api_key();
// The first of the options the server is started with that the engine's `--help` does not
// list (an older build); nothing when all are listed or the help cannot be read.
std::optional<std::string> missing_server_option(const LocalAiEnv& env, const std::filesystem::path& exe);
// Whether a line of the server's log names a failure of the graphics adapter. Only such a
// failure switches the adapter off for good ("gpu-off"): a port taken by another program or a
// server that never answered names none.
bool names_device_error(std::string_view log);
// "engine_old:" with the build the program is made for and the missing option.
std::string engine_old_error(std::string_view option);
}  // namespace imp

}  // namespace vantry::localai
