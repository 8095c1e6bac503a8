// One call from a page: name, argument object, calling window, and exactly one answer.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "util/json.h"
#include "util/result.h"

namespace vantry::fw {

class Responder {
public:
    using Sink = std::function<void(Result<json>)>;
    // Takes a value already printed as JSON text; without one, such a value is parsed for `sink`.
    using TextSink = std::function<void(std::string json_text)>;
    explicit Responder(Sink sink, TextSink text_sink = {});
    ~Responder();  // an unanswered call is answered with an error, never left hanging
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    void answer(Result<json> result);
    void answer_text(Result<JsonText> result);
    bool answered() const { return done_.load(); }

private:
    bool claim();
    Sink sink_;
    TextSink text_sink_;
    std::atomic<bool> done_{false};
};

struct Invocation {
    std::string name;
    json args = json::object();
    std::string window;       // label of the calling window
    bool bytes_payload = false;  // the call carried raw bytes instead of an argument object
    std::shared_ptr<Responder> reply;

    void resolve(json value) const { reply->answer(std::move(value)); }
    void reject(std::string text) const { reply->answer(Err{std::move(text)}); }
    void answer(Result<json> r) const { reply->answer(std::move(r)); }
    void answer_text(Result<JsonText> r) const { reply->answer_text(std::move(r)); }
};

}  // namespace vantry::fw
