#include "framework/plugins/dialog.h"

#include "framework/app.h"
#include "framework/args.h"

namespace vantry::fw::plugins {

namespace {

// The paths of an open or save answer: null, one text, or a list of texts.
std::vector<std::string> answered_paths(const json& answer) {
    std::vector<std::string> out;
    if (answer.is_string()) out.push_back(answer.get<std::string>());
    if (answer.is_array())
        for (const auto& p : answer)
            if (p.is_string()) out.push_back(p.get<std::string>());
    return out;
}

// What the user picked grows the places pages may change: the folders of a folder dialog, the
// file of a save dialog. Files picked to open are only read, which the read scope decides.
void remember_choice(const App& app, const DialogRequest& req, const json& answer) {
    const auto& authority = app.context().authority;
    if (!authority) return;
    if (req.kind == DialogRequest::Kind::save) authority->user_chose(answered_paths(answer), Authority::Choice::file_to_write);
    else if (req.kind == DialogRequest::Kind::open && req.directory)
        authority->user_chose(answered_paths(answer), Authority::Choice::folders);
}

// The dialog runs on the loop and answers when the user has chosen; the worker returns at once.
void show(App& app, const Invocation& inv, const char* command, Result<DialogRequest> request) {
    if (!request) return inv.reject(cmd::invalid_args("options", command, request.error()));
    app.post([&app, inv, req = std::move(request).value()] {
        app.backend().show_dialog(inv.window, req, [&app, inv, req](Result<json> r) {
            if (r) remember_choice(app, req, r.value());
            inv.answer(std::move(r));
        });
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
