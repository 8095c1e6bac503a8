/*
 * Turns the pages' window commands into backend window operations. A static table maps each
 * command name to an operation and the kind of argument it takes; decode_window_call checks the
 * arguments against that entry and yields a WindowCall. run_window_call then converts the units
 * and passes the call to the app, whose result becomes the answer. Decoding needs no App, so it
 * works apart from any real window.
 */
#include "framework/plugins/window.h"

#include <cmath>
#include <map>

#include "framework/app.h"
#include "framework/plugins/on_loop.h"
#include "framework/args.h"

namespace vantry::fw::plugins {

namespace {

// Selects which arguments decode_window_call reads. The optional_size and theme kinds accept a
// missing or null `value`; size, position and color require one.
enum class ArgKind { none, size, optional_size, position, close, theme, color };

struct CommandSpec {
    WindowOp op;
    ArgKind arg = ArgKind::none;
};

// The single list of table-driven commands: window_plugin registers each name in it, and
// decode_window_call looks names up in it. A new command whose argument fits an existing ArgKind
// needs only a line here.
const std::map<std::string, CommandSpec>& command_specs() {
    static const std::map<std::string, CommandSpec> specs = {
        {"show", {WindowOp::show}},
        {"hide", {WindowOp::hide}},
        {"unminimize", {WindowOp::unminimize}},
        {"set_focus", {WindowOp::set_focus}},
        {"minimize", {WindowOp::minimize}},
        {"toggle_maximize", {WindowOp::toggle_maximize}},
        // The double click of a drag region.
        {"internal_toggle_maximize", {WindowOp::toggle_maximize}},
        {"close", {WindowOp::close, ArgKind::close}},
        {"start_dragging", {WindowOp::start_dragging}},
        {"is_visible", {WindowOp::is_visible}},
        {"is_maximized", {WindowOp::is_maximized}},
        {"is_minimized", {WindowOp::is_minimized}},
        {"is_focused", {WindowOp::is_focused}},
        {"set_size", {WindowOp::set_size, ArgKind::size}},
        {"set_min_size", {WindowOp::set_min_size, ArgKind::optional_size}},
        {"inner_size", {WindowOp::inner_size}},
        {"outer_size", {WindowOp::outer_size}},
        {"scale_factor", {WindowOp::scale_factor}},
        {"center", {WindowOp::center}},
        {"set_position", {WindowOp::set_position, ArgKind::position}},
        {"outer_position", {WindowOp::outer_position}},
        {"inner_position", {WindowOp::inner_position}},
        {"current_monitor", {WindowOp::current_monitor}},
        {"primary_monitor", {WindowOp::primary_monitor}},
        {"set_theme", {WindowOp::set_theme, ArgKind::theme}},
        {"set_background_color", {WindowOp::set_background_color, ArgKind::color}},
    };
    return specs;
}

// {type: "Logical" | "Physical", <a>, <b>} with finite numbers.
Result<WindowCall> decode_pair(WindowCall call, const json& v, const char* a, const char* b, bool positive) {
    if (!v.is_object()) return Err{cmd::type_mismatch(v, "a size or position object")};
    auto type = v.find("type");
    // A missing or non-text `type` becomes an empty string and so ends in the same error as an
    // unknown unit.
    std::string t = type != v.end() && type->is_string() ? type->get<std::string>() : "";
    if (t == "Logical") call.units = Units::logical;
    else if (t == "Physical") call.units = Units::physical;
    else return Err{"expected `type` \"Logical\" or \"Physical\""};
    // Built afresh with just the two wanted keys, so `type` and any extra fields do not reach the
    // backend, and convert_units can scale every entry it finds.
    json out = json::object();
    for (const char* key : {a, b}) {
        auto it = v.find(key);
        if (it == v.end() || !it->is_number() || !std::isfinite(it->get<double>()))
            return Err{std::string("expected a number `") + key + "`"};
        double n = it->get<double>();
        // Sizes are decoded with positive set, so 0 is refused. Positions are not, because a
        // window may lie at negative coordinates, for example on a monitor left of the main one.
        if (positive && n <= 0) return Err{std::string("`") + key + "` must be greater than zero"};
        out[key] = n;
    }
    call.arg = std::move(out);
    return call;
}

// [red, green, blue] or [red, green, blue, alpha], whole numbers from 0 to 255.
Result<WindowCall> decode_color(WindowCall call, const json& v) {
    if (!v.is_array() || v.size() < 3 || v.size() > 4) return Err{cmd::type_mismatch(v, "an array of 3 or 4 colour channels")};
    json out = json::object();
    const char* names[] = {"red", "green", "blue", "alpha"};
    for (size_t i = 0; i < 4; ++i) {
        // Reached only at i = 3 with a three-channel array: [10, 20, 30] gets alpha 255, fully
        // opaque.
        if (i == v.size()) {
            out[names[i]] = 255;
            break;
        }
        // Whole numbers only: 255 passes, while 255.0 is a floating-point value in the JSON
        // library and is refused.
        if (!v[i].is_number_integer() || v[i].get<int64_t>() < 0 || v[i].get<int64_t>() > 255)
            return Err{std::string("`") + names[i] + "` must be a whole number from 0 to 255"};
        out[names[i]] = v[i].get<int64_t>();
    }
    call.arg = std::move(out);
    return call;
}

}  // namespace

// Works out the target window first, then the argument that the command's ArgKind asks for. A
// command outside the table, get_all_windows included, is reported as not found.
Result<WindowCall> decode_window_call(const std::string& command, const Invocation& inv) {
    auto spec = command_specs().find(command);
    if (spec == command_specs().end()) return Err{"Command plugin:window|" + command + " not found"};
    WindowCall call;
    call.op = spec->second.op;
    auto label = cmd::opt_arg<std::string>(inv, "label");
    if (!label) return Err{label.error()};
    call.label = label.value().value_or(inv.window);
    auto value = inv.args.find("value");
    // An explicit null counts the same as a missing `value`.
    bool has_value = value != inv.args.end() && !value->is_null();
    // Puts the command and argument name around the short messages of decode_pair and
    // decode_color, which know neither.
    auto wrap = [&](Result<WindowCall> r) -> Result<WindowCall> {
        if (!r) return Err{cmd::invalid_args("value", command, r.error())};
        return r;
    };
    switch (spec->second.arg) {
        case ArgKind::none: return call;
        case ArgKind::close: {
            // Close reads `requestId` instead of `value`. Without an id the argument stays null,
            // so the backend can tell a plain close from one that carries a request.
            auto id = cmd::opt_arg<uint64_t>(inv, "requestId");
            if (!id) return Err{id.error()};
            if (id.value()) call.arg = {{"requestId", *id.value()}};
            return call;
        }
        case ArgKind::size:
            if (!has_value) return Err{cmd::invalid_args("value", command, "command " + command + " missing required key value")};
            return wrap(decode_pair(call, *value, "width", "height", true));
        case ArgKind::optional_size:
            // The argument stays null and the units stay none, which also makes convert_units
            // leave the call alone.
            if (!has_value) return call;  // no minimum any more
            return wrap(decode_pair(call, *value, "width", "height", true));
        case ArgKind::position:
            if (!has_value) return Err{cmd::invalid_args("value", command, "command " + command + " missing required key value")};
            return wrap(decode_pair(call, *value, "x", "y", false));
        case ArgKind::theme:
            if (!has_value) return call;  // the desktop's own again
            if (!value->is_string() || (*value != "light" && *value != "dark"))
                return Err{cmd::invalid_args("value", command, "expected \"light\", \"dark\" or null")};
            call.arg = *value;
            return call;
        case ArgKind::color:
            if (!has_value) return Err{cmd::invalid_args("value", command, "command " + command + " missing required key value")};
            return wrap(decode_color(call, *value));
    }
    return call;
}

namespace {

// Sizes go to the window system in logical pixels, positions in physical ones.
Status convert_units(App& app, WindowCall& call) {
    // Calls without a size or position have nothing to scale, and the scale factor is then not
    // asked for.
    if (call.units == Units::none || call.arg.is_null()) return ok_status();
    bool is_position = call.op == WindowOp::set_position;
    // Only the unit that the window system does not take needs work: logical for positions,
    // physical for sizes.
    bool needs = is_position ? call.units == Units::logical : call.units == Units::physical;
    if (!needs) return ok_status();
    // The factor is that of the target window, not of the caller, as the two may be on monitors
    // with different scaling.
    auto scale = app.window_op(call.label, WindowOp::scale_factor);
    if (!scale) return Err{scale.error()};
    double f = scale.value().get<double>();
    // A factor of zero or less would make the division below meaningless, so the numbers are then
    // left unscaled.
    if (f <= 0) f = 1;
    // At a factor of 1.5 a logical position of 100 becomes 150 physical, and a physical width of
    // 300 becomes 200 logical.
    for (auto& [k, v] : call.arg.items()) v = is_position ? v.get<double>() * f : v.get<double>() / f;
    return ok_status();
}

// Each step rejects the invocation and returns on failure, so it is answered once and the
// operation runs only with decoded, converted arguments.
void run_window_call(App& app, const Invocation& inv, const std::string& command) {
    auto call = decode_window_call(command, inv);
    if (!call) return inv.reject(call.error());
    if (auto st = convert_units(app, call.value()); !st) return inv.reject(st.error());
    inv.answer(app.window_op(call.value().label, call.value().op, call.value().arg));
}

}  // namespace

Plugin window_plugin() {
    Plugin p;
    p.name = "window";
    // The handler keeps its own copy of the name, since one function serves the whole table and
    // needs it to find the entry again at call time.
    for (const auto& [name, spec] : command_specs())
        p.commands[name] = [command = name](App& app, const Invocation& inv) { run_window_call(app, inv, command); };
    p.commands["get_all_windows"] = [](App& app, const Invocation& inv) {
        // Handled apart from the table because it concerns no single window; the backend is asked
        // through on_loop.
        auto labels = on_loop<json>(app, [&app]() -> Result<json> { return json(app.backend().window_labels()); });
        inv.answer(std::move(labels));
    };
    return p;
}

}  // namespace vantry::fw::plugins
