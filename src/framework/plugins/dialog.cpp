#include "framework/plugins/dialog.h"

#include "framework/app.h"
#include "framework/args.h"

namespace vantry::fw::plugins {

namespace {

// The dialog runs on the loop and answers when the user has chosen; the worker returns at once.
void show(App& app, const Invocation& inv, const char* command, Result<DialogRequest> request) {
    if (!request) return inv.reject(cmd::invalid_args("options", command, request.error()));
    app.post([&app, inv, req = std::move(request).value()] {
        app.backend().show_dialog(inv.window, req, [inv](Result<json> r) { inv.answer(std::move(r)); });
    });
}

json options_of(const Invocation& inv) {
    auto it = inv.args.find("options");
    return it == inv.args.end() ? json(nullptr) : *it;
}

}  // namespace

Plugin dialog_plugin() {
    Plugin p;
    p.name = "dialog";
    p.commands["open"] = [](App& app, const Invocation& inv) { show(app, inv, "open", open_request_from_json(options_of(inv))); };
    p.commands["save"] = [](App& app, const Invocation& inv) { show(app, inv, "save", save_request_from_json(options_of(inv))); };
    p.commands["message"] = [](App& app, const Invocation& inv) {
        auto req = message_request_from_json(inv.args);
        if (!req) return inv.reject(cmd::invalid_args("message", "message", req.error()));
        show(app, inv, "message", std::move(req));
    };
    return p;
}

}  // namespace vantry::fw::plugins
