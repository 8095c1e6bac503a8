/*
 * Checks the arguments of four page commands and hands them to the App, which does the actual
 * listening and sending. Both sending commands refuse reserved names before anything goes out,
 * while listen accepts them, so pages can still receive the framework's own events. Bad arguments
 * reject the call and leave the App untouched.
 */
#include "framework/plugins/event.h"

#include "framework/app.h"

namespace vantry::fw::plugins {

namespace {
// Absent and wrongly typed arguments look the same to the caller; an empty text is returned as it
// is, so callers test for that themselves.
std::optional<std::string> text_arg(const Invocation& inv, const char* key) {
    auto it = inv.args.find(key);
    if (it == inv.args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The payload is optional and may be any JSON value; without one, listeners get null.
json payload_arg(const Invocation& inv) {
    auto it = inv.args.find("payload");
    return it == inv.args.end() ? json(nullptr) : *it;
}

// The framework's own events (close requests, drops, web view results): a page that could send
// them would make the other window act on a request nobody made.
bool reserved(const std::string& event) { return event.rfind("vantry://", 0) == 0; }
}  // namespace

Plugin event_plugin() {
    Plugin p;
    p.name = "event";
    p.commands["listen"] = [](App& app, const Invocation& inv) {
        auto event = text_arg(inv, "event");
        if (!event || event->empty()) return inv.reject("invalid args `event` for command `listen`: missing event name");
        inv.resolve(app.listen(inv.window, *event));
    };
    p.commands["unlisten"] = [](App& app, const Invocation& inv) {
        auto it = inv.args.find("eventId");
        // Negative numbers, fractions and texts are refused here, so the conversion to uint64_t
        // below can't change the value.
        if (it == inv.args.end() || !it->is_number_unsigned())
            return inv.reject("invalid args `eventId` for command `unlisten`: expected a listener id");
        app.unlisten(inv.window, it->get<uint64_t>());
        inv.resolve(nullptr);
    };
    p.commands["emit"] = [](App& app, const Invocation& inv) {
        auto event = text_arg(inv, "event");
        if (!event || event->empty()) return inv.reject("invalid args `event` for command `emit`: missing event name");
        if (reserved(*event)) return inv.reject("event name reserved to the program: " + *event);
        app.emit(*event, payload_arg(inv));
        inv.resolve(nullptr);
    };
    p.commands["emit_to"] = [](App& app, const Invocation& inv) {
        auto event = text_arg(inv, "event");
        auto target = text_arg(inv, "target");
        if (!event || event->empty()) return inv.reject("invalid args `event` for command `emit_to`: missing event name");
        // Just a missing or non-text label is refused; an empty one is passed on.
        if (!target) return inv.reject("invalid args `target` for command `emit_to`: missing target label");
        if (reserved(*event)) return inv.reject("event name reserved to the program: " + *event);
        app.emit_to(*target, *event, payload_arg(inv));
        inv.resolve(nullptr);
    };
    return p;
}

}  // namespace vantry::fw::plugins
