/*
 * Runs submitted tasks on a fixed set of workers that share one queue, guarded by a mutex and a
 * condition variable.
 */
#include "framework/thread_pool.h"

#include <cstdio>
#include <exception>

namespace vantry::fw {

ThreadPool::ThreadPool(unsigned threads) {
    // With no worker the queued tasks would never run.
    if (threads == 0) threads = 1;
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { loop(); });
}

ThreadPool::~ThreadPool() { shutdown(); }

void ThreadPool::submit(std::function<void()> task) {
    {
        std::lock_guard lock(mu_);
        // Tasks that arrive after shutdown has begun are dropped without notice.
        if (stopping_) return;
        tasks_.push_back(std::move(task));
    }
    cv_.notify_one();
}

void ThreadPool::shutdown() {
    {
        std::lock_guard lock(mu_);
        // Lets the destructor follow an explicit shutdown() without doing the work twice.
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) {
        if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
        else if (t.joinable()) t.detach();
    }
    threads_.clear();
}

void ThreadPool::loop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mu_);
            cv_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            // The wait ends with an empty queue only when stopping, so workers finish the queued
            // tasks before they leave.
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        try {
            task();
        } catch (const std::exception& e) {
            // A task must answer by value; an escaped exception is a bug, not a crash.
            std::fprintf(stderr, "vantry: task failed: %s\n", e.what());
        }
    }
}

}  // namespace vantry::fw
