#include "localai/supervisor.h"

namespace vantry::localai::imp {

void stop_server(LocalAiState& state) {
    std::unique_ptr<Server> taken;
    {
        std::lock_guard lock(state.server_mu);
        taken = std::move(state.server);
    }
}

void shutdown(LocalAiState& state) {
    state.cancel.store(true);
    stop_server(state);
    state.op_lock.shutdown();
    stop_server(state);  // one the last operation may have started
}

// No server can be started yet: the slot stays empty and no adapter is probed.
std::optional<uint16_t> running_port(LocalAiState&) { return std::nullopt; }
std::optional<std::string> detect_gpu(LocalAiState&) { return std::nullopt; }

}  // namespace vantry::localai::imp
