#include "framework/invocation.h"

namespace vantry::fw {

Responder::Responder(Sink sink) : sink_(std::move(sink)) {}

Responder::~Responder() {
    if (!done_.load()) answer(Err{"command ended without an answer"});
}

void Responder::answer(Result<json> result) {
    bool expected = false;
    if (!done_.compare_exchange_strong(expected, true)) return;
    if (sink_) sink_(std::move(result));
}

}  // namespace vantry::fw
