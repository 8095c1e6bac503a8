/*
 * Runs submitted operations one after another on a single background thread, and shuts the runtime
 * down in a fixed order when its state is destroyed.
 */
#include "localai/state.h"

#include "localai/supervisor.h"

namespace vantry::localai {

SerialQueue::SerialQueue()
    : thread_([this](std::stop_token stop) {
          for (;;) {
              std::function<void()> op;
              {
                  std::unique_lock lock(mu_);
                  // After a stop request this still returns true while operations are queued, so
                  // shutdown waits for the whole backlog to run. The thread ends only once the
                  // queue is empty.
                  if (!cv_.wait(lock, stop, [this] { return !ops_.empty(); })) return;
                  op = std::move(ops_.front());
                  ops_.pop_front();
              }
              // Runs without the lock, so an operation may itself submit another.
              op();
          }
      }) {}

SerialQueue::~SerialQueue() { shutdown(); }

void SerialQueue::shutdown() {
    thread_.request_stop();
    // The test allows a second call, which the destructor makes. An operation must not call this,
    // as the thread would join itself.
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mu_);
    ops_.clear();
}

void SerialQueue::submit(std::function<void()> op) {
    {
        std::lock_guard lock(mu_);
        ops_.push_back(std::move(op));
    }
    cv_.notify_one();
}

LocalAiState::LocalAiState(LocalAiEnv e) : env(std::move(e)) {}

LocalAiState::~LocalAiState() {
    cancel.store(true);  // a running download ends at its next piece of data
    if (idle_watcher.joinable()) {
        idle_watcher.request_stop();
        idle_watcher.join();
    }
    // The queue ends before the server is stopped, so no operation can run after stop_server.
    op_lock.shutdown();
    imp::stop_server(*this);
}

}  // namespace vantry::localai
