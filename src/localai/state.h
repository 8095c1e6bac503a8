// The runtime's shared state: the server slot, the serial operation queue and the cancel flag.
#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "localai/env.h"

namespace vantry::localai {

struct Server;  // the running model server (supervisor.h)

// Runs operations one at a time, in arrival order, on a thread of its own, so that a waiting
// operation holds no other thread.
class SerialQueue {
public:
    SerialQueue();
    // Finishes the running operation; those still waiting are dropped unrun.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;
    void submit(std::function<void()> op);
    // Lets the running operation finish, drops the waiting ones and joins; idempotent.
    void shutdown();

private:
    std::mutex mu_;
    std::condition_variable_any cv_;
    std::deque<std::function<void()>> ops_;
    std::jthread thread_;
};

struct LocalAiState {
    explicit LocalAiState(LocalAiEnv env);
    ~LocalAiState();
    LocalAiState(const LocalAiState&) = delete;
    LocalAiState& operator=(const LocalAiState&) = delete;

    const LocalAiEnv env;

    // Never held across a wait, a spawn or a kill.
    std::mutex server_mu;
    std::unique_ptr<Server> server;

    // Install, uninstall and start run here, never overlapping.
    SerialQueue op_lock;

    std::atomic<bool> cancel{false};

    // The idle watcher (supervisor.h), stopped and joined before the rest goes.
    std::jthread idle_watcher;
};

}  // namespace vantry::localai
