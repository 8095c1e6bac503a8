// The model server's supervisor.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "localai/state.h"

namespace vantry::localai {

struct Server {
    uint16_t port = 0;
    std::string api_key;
    Clock::time_point last_used;
};

namespace imp {
// Takes the record out of the slot and ends its process; never fails.
void stop_server(LocalAiState& state);
// The program's exit: cancels a download, ends the server, lets the running operation
// finish and drops the waiting ones.
void shutdown(LocalAiState& state);
// The port of a server in the slot whose process has not exited; the record stays either way.
std::optional<uint16_t> running_port(LocalAiState& state);
// The graphics adapter's name, or nothing.
std::optional<std::string> detect_gpu(LocalAiState& state);
}  // namespace imp

}  // namespace vantry::localai
