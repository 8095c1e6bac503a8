// Arms of the local AI commands, and the runtime's state as the program builds it.
#pragma once
#include <atomic>
#include <functional>
#include <memory>

#include "framework/app.h"
#include "localai/state.h"

namespace vantry {

inline constexpr const char* kLocalAiProgressEvent = "local-ai:progress";

// The state with the machine's measures, the published sources and events sent to every
// window of the app that `target` will point at. `adjust` may override the environment.
std::shared_ptr<localai::LocalAiState> make_local_ai_state(std::shared_ptr<std::atomic<fw::App*>> target,
                                                           const std::function<void(localai::LocalAiEnv&)>& adjust);

void arm_local_ai_status(fw::App& app, const fw::Invocation& inv);
void arm_local_ai_install(fw::App& app, const fw::Invocation& inv);
void arm_local_ai_cancel(fw::App& app, const fw::Invocation& inv);
void arm_local_ai_start(fw::App& app, const fw::Invocation& inv);
void arm_local_ai_key(fw::App& app, const fw::Invocation& inv);
void arm_local_ai_stop(fw::App& app, const fw::Invocation& inv);
void arm_local_ai_uninstall(fw::App& app, const fw::Invocation& inv);

}  // namespace vantry
