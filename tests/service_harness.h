// An application with the real framework services and authority behind a window-less
// backend, for calling page commands from tests as a page would.
#pragma once
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "context/config.h"
#include "context/permissions.h"
#include "framework/app.h"
#include "main/plugins.h"

namespace vantry::testkit {

// Stands where the windowing layer would be: tasks run in place, window operations are refused,
// and messages for pages are kept in delivered for the test to read.
class NullBackend : public fw::Backend {
public:
    void attach(const fw::Context&) override {}
    // Returns as soon as on_ready has run; there is no loop to wait in.
    void run(const std::function<void()>& on_ready) override { on_ready(); }
    // Runs the task before returning, on the calling thread. The lock lets one thread's tasks run
    // at a time, and being recursive it lets a task post another without deadlock.
    void post(std::function<void()> task) override {
        std::lock_guard lock(mu_);
        task();
    }
    void quit() override {}
    void set_message_handler(fw::PageMessageHandler handler) override { page_handler = std::move(handler); }
    Status create_window(const fw::WindowConfig&) override { return ok_status(); }
    Result<json> window_op(const std::string&, fw::WindowOp, const json&) override { return Err{"no windows"}; }
    // Names two windows though none exists, "main" being the one call() and page_message() speak
    // for by default.
    std::vector<std::string> window_labels() override { return {"main", "vantry-notifier"}; }
    void deliver(const std::string& label, const json& message) override { delivered.push_back({label, message}); }

    std::vector<std::pair<std::string, json>> delivered;
    // Empty until set_message_handler() is called, so page_message() needs an application built on
    // this backend first.
    fw::PageMessageHandler page_handler;

private:
    // A plain mutex would block for good when a posted task posts again.
    std::recursive_mutex mu_;
};

inline fw::Context test_context(json plugin_config = json::object()) {
    fw::Context c;
    c.product_name = std::string(context::kProductName);
    c.version = std::string(context::kVersion);
    c.identifier = std::string(context::kIdentifier);
    c.plugin_config = std::move(plugin_config);
    c.authority = context::make_authority();
    return c;
}

inline std::unique_ptr<fw::App> make_service_app(json plugin_config = json::object()) {
    fw::AppBuilder b;
    for (auto& p : framework_plugins()) b.plugin(std::move(p));
    return b.build(test_context(std::move(plugin_config)), std::make_unique<NullBackend>());
}

// One page call; the answer or its error text.
inline Result<json> call(fw::App& app, const std::string& name, json args = json::object(),
                         const std::string& window = "main", bool from_our_pages = true) {
    // Shared with the reply function, so an answer that comes after the time limit still finds a
    // live promise to fill. The reply may come on another thread; the future carries it back.
    auto promise = std::make_shared<std::promise<Result<json>>>();
    auto fut = promise->get_future();
    fw::Invocation inv;
    inv.name = name;
    inv.args = std::move(args);
    inv.window = window;
    inv.reply = std::make_shared<fw::Responder>([promise](Result<json> r) { promise->set_value(std::move(r)); });
    app.invoke(std::move(inv), from_our_pages);
    // Turns a command that never replies into an ordinary error, so the test fails with a message
    // and does not hang.
    if (fut.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return Err{"no answer in time"};
    return fut.get();
}

// One message through the command channel as our page's web view sends it ({"cmd", "args"});
// the reply's text as the page receives it.
inline std::string page_message(NullBackend& backend, std::string text, const std::string& window = "main") {
    // Shared for the same reason as in call(): the reply may outlive this function once the wait
    // has given up.
    auto promise = std::make_shared<std::promise<std::string>>();
    auto fut = promise->get_future();
    fw::PageMessage m;
    m.label = window;
    m.from_our_pages = true;
    m.text = std::move(text);
    backend.page_handler(std::move(m), [promise](const std::string& reply) { promise->set_value(reply); });
    // The time-out comes back as plain text in place of a reply, so a test that compares the reply
    // sees it in its failure message.
    if (fut.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return "no answer in time";
    return fut.get();
}

}  // namespace vantry::testkit
