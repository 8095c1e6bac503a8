/*
 * Connects the pages' local AI commands to one shared LocalAiState, which each arm fetches from
 * the app. Install, start and uninstall are submitted to the state's op_lock and answer from
 * inside the submitted task; status, cancel, key and stop run directly in the arm. Progress
 * travels the other way, through a callback set when the state is built.
 */
#include "main/localai_commands.h"

#include "context/config.h"
#include "framework/args.h"
#include "localai/install.h"
#include "localai/status.h"
#include "localai/supervisor.h"
#include "platform/paths.h"

namespace vantry {

std::shared_ptr<localai::LocalAiState> make_local_ai_state(std::shared_ptr<std::atomic<fw::App*>> target,
                                                           const std::function<void(localai::LocalAiEnv&)>& adjust) {
    auto env = localai::default_env(platform::app_local_data_dir(std::string(context::kIdentifier)),
                                    [target](const json& progress) {
                                        // The app may be set after the state is built: while
                                        // target still holds null, progress is dropped.
                                        if (auto* app = target->load()) app->emit(kLocalAiProgressEvent, progress);
                                    });
    if (adjust) adjust(env);
    return std::make_shared<localai::LocalAiState>(std::move(env));
}

namespace {
localai::LocalAiState& state_of(fw::App& app) { return app.state<localai::LocalAiState>(); }
}  // namespace

// Reads the folder and the machine in the command's own task; takes no lock.
void arm_local_ai_status(fw::App& app, const fw::Invocation& inv) { cmd::answer(inv, localai::local_ai_status(state_of(app))); }

void arm_local_ai_install(fw::App& app, const fw::Invocation& inv) {
    auto profile = cmd::opt_arg<std::string>(inv, "profile");
    if (!profile) return inv.reject(profile.error());
    auto& state = state_of(app);
    // The task may run after this arm has returned, so it owns the profile and its own copy of
    // inv. It holds state only by reference, so the state must outlive the task.
    state.op_lock.submit([&state, inv, p = std::move(profile).value()] { cmd::answer(inv, localai::local_ai_install(state, p)); });
}

void arm_local_ai_cancel(fw::App& app, const fw::Invocation& inv) {
    // Set outside op_lock, so a cancel need not queue behind the install submitted there. Relaxed
    // order is enough for a flag that publishes no other data.
    state_of(app).cancel.store(true, std::memory_order_relaxed);
    inv.resolve(nullptr);
}

void arm_local_ai_start(fw::App& app, const fw::Invocation& inv) {
    auto& state = state_of(app);
    state.op_lock.submit([&state, inv] {
        auto port = localai::local_ai_start(state);
        if (port) inv.resolve(port.value());
        else inv.reject(port.error());
    });
}

void arm_local_ai_key(fw::App& app, const fw::Invocation& inv) {
    auto key = localai::local_ai_key(state_of(app));
    // An absent key is answered as null, not as an error.
    inv.resolve(key ? json(*key) : json(nullptr));
}

void arm_local_ai_stop(fw::App& app, const fw::Invocation& inv) {
    localai::local_ai_stop(state_of(app));
    inv.resolve(nullptr);
}

void arm_local_ai_uninstall(fw::App& app, const fw::Invocation& inv) {
    auto& state = state_of(app);
    state.op_lock.submit([&state, inv] { cmd::answer(inv, localai::local_ai_uninstall(state)); });
}

}  // namespace vantry
