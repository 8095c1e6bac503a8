// Runs window-system work on the event loop and waits for its answer (direct on the loop).
#pragma once
#include <chrono>
#include <future>
#include <memory>

#include "framework/app.h"

namespace vantry::fw::plugins {

template <class T, class F>
Result<T> on_loop(App& app, F work) {
    if (app.on_loop_thread()) return work();
    auto promise = std::make_shared<std::promise<Result<T>>>();
    auto fut = promise->get_future();
    app.post([promise, work = std::move(work)]() mutable { promise->set_value(work()); });
    if (fut.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return Err{"window request timed out"};
    return fut.get();
}

}  // namespace vantry::fw::plugins
