// Runs a command's file work on the blocking pool and answers from there.
#pragma once
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "framework/app.h"
#include "framework/args.h"

namespace vantry::cmd {

// A task that never ran (pool shut down) or threw still answers, with the prefix and the
// failure's text.
template <class Work>
void answer_from_blocking_pool(fw::App& app, const fw::Invocation& inv, std::string failure_prefix, Work work) {
    struct Guard {
        Guard(fw::Invocation i, std::string p) : inv(std::move(i)), prefix(std::move(p)) {}
        Guard(const Guard&) = delete;
        fw::Invocation inv;
        std::string prefix;
        ~Guard() {
            if (!inv.reply->answered()) inv.reject(prefix + "task was cancelled");
        }
    };
    // The answer needs the caller, not the arguments: a long argument list is not copied again.
    fw::Invocation caller{inv.name, json(), inv.window, inv.bytes_payload, inv.reply};
    auto guard = std::make_shared<Guard>(std::move(caller), std::move(failure_prefix));
    app.spawn_blocking([guard, work = std::move(work)]() mutable {
        try {
            answer(guard->inv, work());
        } catch (const std::exception& e) {
            guard->inv.reject(guard->prefix + e.what());
        }
    });
}

}  // namespace vantry::cmd
