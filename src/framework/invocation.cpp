/*
 * Passes on one answer per call: both answer forms go through claim, whose atomic exchange lets
 * just the first caller through, and later answers are dropped.
 */
#include "framework/invocation.h"

namespace vantry::fw {

Responder::Responder(Sink sink, TextSink text_sink) : sink_(std::move(sink)), text_sink_(std::move(text_sink)) {}

Responder::~Responder() {
    if (!done_.load()) answer(Err{"command ended without an answer"});
}

bool Responder::claim() {
    bool expected = false;
    return done_.compare_exchange_strong(expected, true);
}

void Responder::answer(Result<json> result) {
    if (claim() && sink_) sink_(std::move(result));
}

void Responder::answer_text(Result<JsonText> result) {
    // Handed over before claiming; a claim here would make answer() drop the error.
    if (!result) return answer(Result<json>(Err{result.error()}));
    if (!claim()) return;
    if (text_sink_) text_sink_(std::move(result.value().text));
    else if (sink_) sink_(json::parse(result.value().text));
}

}  // namespace vantry::fw
