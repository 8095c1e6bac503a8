// The window, web-view, dialog, menu and tray services as pages call them, over a backend
// that records what the window system was asked to do.
#include <gtest/gtest.h>

#include "framework/dialog_request.h"
#include "framework/drag_drop.h"
#include "framework/plugins/tray.h"
#include "framework/plugins/webview.h"
#include "framework/plugins/window.h"
#include "framework/window_events.h"
#include "service_harness.h"

using namespace vantry;
using fw::WindowOp;

namespace {

// Drives the page-facing services through complete calls and checks what arrives at the window
// system. RecordingBackend stands in for that system: it notes what it is asked to do in lists and
// answers at once, so a test can look at the lists right after a call. Services builds an app with
// the framework's plugins on top of it and keeps a plain pointer to the backend. The decoders for
// window calls, web-view options, menus and trays are also tested directly with JSON values, as
// are the drag tracker and the small helpers behind dialogs and drops.
class RecordingBackend : public testkit::NullBackend {
public:
    Status create_window(const fw::WindowConfig& c) override {
        // Labels are unique, and two windows exist from the start. The text returned here is the
        // one that the page gets back as an error and in the error event.
        for (auto& l : labels)
            if (l == c.label) return Err{"a window with label `" + c.label + "` already exists"};
        labels.push_back(c.label);
        created.push_back(c);
        return ok_status();
    }
    Result<json> window_op(const std::string& label, WindowOp op, const json& arg) override {
        ops.push_back({label, op, arg});
        // A scale of 2 makes conversions visible: with 1, a forgotten or doubled conversion would
        // go unnoticed. The query is recorded like the other operations, so tests that count
        // changes have to skip it.
        if (op == WindowOp::scale_factor) return json(2);
        return json(nullptr);
    }
    std::vector<std::string> window_labels() override { return labels; }
    void show_dialog(const std::string& parent, const fw::DialogRequest& r, std::function<void(Result<json>)> done) override {
        dialogs.push_back({parent, r});
        done(json("/picked"));
    }
    Status set_tray(const fw::TrayOptions& spec) override {
        // Stores the complete description per call, for a new icon as well as for a change to one,
        // so a later entry shows the icon's full state after that change.
        trays.push_back(spec);
        return ok_status();
    }
    Status remove_tray(const std::string& id) override {
        removed.push_back(id);
        return ok_status();
    }

    struct Op {
        std::string label;
        WindowOp op;
        json arg;
    };
    std::vector<std::string> labels{"main", "vantry-notifier"};
    std::vector<fw::WindowConfig> created;
    std::vector<Op> ops;
    std::vector<std::pair<std::string, fw::DialogRequest>> dialogs;
    std::vector<fw::TrayOptions> trays;
    std::vector<std::string> removed;
};

struct Services {
    RecordingBackend* backend;
    std::unique_ptr<fw::App> app;
    Services() {
        auto b = std::make_unique<RecordingBackend>();
        // The pointer is taken before std::move hands the backend to the app. The app owns it from
        // then on, so `backend` is valid as long as `app` lives.
        backend = b.get();
        fw::AppBuilder builder;
        for (auto& p : framework_plugins()) builder.plugin(std::move(p));
        app = builder.build(testkit::test_context(), std::move(b));
    }
    // `window` is the page that makes the call, not necessarily the window acted upon; a `label`
    // argument can name another one.
    Result<json> call(const std::string& name, json args = json::object(), const std::string& window = "main") {
        return testkit::call(*app, name, std::move(args), window);
    }
    std::vector<std::string> events_for(const std::string& label) {
        std::vector<std::string> out;
        for (auto& [l, m] : backend->delivered)
            if (l == label) out.push_back(m["event"].get<std::string>());
        return out;
    }
};

// Builds a call without an app, for testing the decoder alone. The reply is discarded, and the
// made-up name `plugin:window|x` appears in the message about a bad label.
fw::Invocation inv_of(json args, const std::string& window = "main") {
    fw::Invocation inv;
    inv.name = "plugin:window|x";
    inv.args = std::move(args);
    inv.window = window;
    inv.reply = std::make_shared<fw::Responder>([](Result<json>) {});
    return inv;
}

}  // namespace

TEST(WindowCommands, DecodeLabelOpAndUnits) {
    struct Case {
        std::string command;
        json args;
        std::string label;
        WindowOp op;
        json arg;
        fw::plugins::Units units;
    };
    using fw::plugins::Units;
    // A missing label means the calling window. A colour of three channels gets alpha 255, so [16,
    // 17, 19] is opaque, while an explicit fourth channel of 0 stays 0. Units are reported but not
    // applied here, since the scale comes from the backend later; null values carry no units.
    const Case cases[] = {
        {"show", json::object(), "main", WindowOp::show, nullptr, Units::none},
        {"hide", {{"label", "vantry-notifier"}}, "vantry-notifier", WindowOp::hide, nullptr, Units::none},
        {"internal_toggle_maximize", json::object(), "main", WindowOp::toggle_maximize, nullptr, Units::none},
        {"close", {{"requestId", 4}}, "main", WindowOp::close, {{"requestId", 4}}, Units::none},
        {"set_size", {{"value", {{"type", "Logical"}, {"width", 408}, {"height", 120.5}}}}, "main", WindowOp::set_size,
         {{"width", 408}, {"height", 120.5}}, Units::logical},
        {"set_min_size", {{"value", nullptr}}, "main", WindowOp::set_min_size, nullptr, Units::none},
        {"set_position", {{"value", {{"type", "Physical"}, {"x", -10}, {"y", 20}}}}, "main", WindowOp::set_position,
         {{"x", -10}, {"y", 20}}, Units::physical},
        {"current_monitor", json::object(), "main", WindowOp::current_monitor, nullptr, Units::none},
        {"set_theme", {{"value", "dark"}}, "main", WindowOp::set_theme, "dark", Units::none},
        {"set_theme", {{"value", nullptr}}, "main", WindowOp::set_theme, nullptr, Units::none},
        {"set_background_color", {{"value", {16, 17, 19}}}, "main", WindowOp::set_background_color,
         {{"red", 16}, {"green", 17}, {"blue", 19}, {"alpha", 255}}, Units::none},
        {"set_background_color", {{"value", {0, 0, 0, 0}}}, "main", WindowOp::set_background_color,
         {{"red", 0}, {"green", 0}, {"blue", 0}, {"alpha", 0}}, Units::none},
    };
    for (const auto& c : cases) {
        auto r = fw::plugins::decode_window_call(c.command, inv_of(c.args));
        ASSERT_TRUE(r.ok()) << c.command << ": " << r.error();
        EXPECT_EQ(r.value().label, c.label) << c.command;
        EXPECT_EQ(r.value().op, c.op) << c.command;
        EXPECT_EQ(r.value().arg, c.arg) << c.command;
        EXPECT_EQ(r.value().units, c.units) << c.command;
    }
}

TEST(WindowCommands, BadArgumentsNameTheArgument) {
    struct Case {
        std::string command;
        json args;
        std::string error;
    };
    // Sizes must be above zero and colour channels whole numbers from 0 to 255, so a width of 0
    // and channels of 256 or 2.5 fail. Errors about `value` name the command itself, while the
    // label error quotes the invocation's name.
    const Case cases[] = {
        {"set_size", json::object(),
         "invalid args `value` for command `set_size`: command set_size missing required key value"},
        {"set_size", {{"value", {{"type", "Logical"}, {"width", 0}, {"height", 10}}}},
         "invalid args `value` for command `set_size`: `width` must be greater than zero"},
        {"set_size", {{"value", {{"width", 10}, {"height", 10}}}},
         "invalid args `value` for command `set_size`: expected `type` \"Logical\" or \"Physical\""},
        {"set_position", {{"value", {{"type", "Physical"}, {"x", "1"}, {"y", 2}}}},
         "invalid args `value` for command `set_position`: expected a number `x`"},
        {"set_background_color", {{"value", {1, 2}}},
         "invalid args `value` for command `set_background_color`: invalid type: sequence, expected an array of 3 or 4 colour channels"},
        {"set_background_color", {{"value", {1, 2, 256}}},
         "invalid args `value` for command `set_background_color`: `blue` must be a whole number from 0 to 255"},
        {"set_background_color", {{"value", {1, 2.5, 3}}},
         "invalid args `value` for command `set_background_color`: `green` must be a whole number from 0 to 255"},
        {"set_background_color", json::object(),
         "invalid args `value` for command `set_background_color`: command set_background_color missing required key value"},
        {"show", {{"label", 5}}, "invalid args `label` for command `plugin:window|x`: invalid type: integer `5`, expected a string"},
        {"set_title_bar_style", json::object(), "Command plugin:window|set_title_bar_style not found"},
        {"set_theme", {{"value", "blue"}}, "invalid args `value` for command `set_theme`: expected \"light\", \"dark\" or null"},
        {"set_theme", {{"value", 1}}, "invalid args `value` for command `set_theme`: expected \"light\", \"dark\" or null"},
    };
    for (const auto& c : cases) {
        auto r = fw::plugins::decode_window_call(c.command, inv_of(c.args));
        ASSERT_FALSE(r.ok()) << c.command;
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST(WindowCommands, SizesReachTheWindowLogicalAndPositionsPhysical) {
    Services s;
    // Scale 2: a physical size is halved, a logical position doubled.
    ASSERT_TRUE(s.call("plugin:window|set_size", {{"value", {{"type", "Physical"}, {"width", 816}, {"height", 240}}}}).ok());
    ASSERT_TRUE(s.call("plugin:window|set_position", {{"label", "vantry-notifier"}, {"value", {{"type", "Logical"}, {"x", 10}, {"y", 5}}}}).ok());
    ASSERT_TRUE(s.call("plugin:window|set_size", {{"value", {{"type", "Logical"}, {"width", 408}, {"height", 120}}}}).ok());
    std::vector<std::pair<WindowOp, json>> changes;
    // Converting a size or position asks the backend for its scale, and these queries land in the
    // same list, so they are left out before counting.
    for (auto& op : s.backend->ops)
        if (op.op != WindowOp::scale_factor) changes.push_back({op.op, op.arg});
    ASSERT_EQ(changes.size(), 3u);
    // 816 / 2 = 408 and 240 / 2 = 120. Below, the position goes the other way, 10 * 2 = 20 and 5 *
    // 2 = 10, and the logical size passes through unchanged.
    EXPECT_EQ(changes[0].second, (json{{"width", 408.0}, {"height", 120.0}}));
    EXPECT_EQ(changes[1].second, (json{{"x", 20.0}, {"y", 10.0}}));
    EXPECT_EQ(s.backend->ops.back().label, "main");
    EXPECT_EQ(changes[2].second, (json{{"width", 408}, {"height", 120}}));

    auto all = s.call("plugin:window|get_all_windows");
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all.value(), (json{"main", "vantry-notifier"}));
}

TEST(WebviewWindows, NotifierOptionsMapOntoTheWindowSettings) {
    json options = {{"label", "vantry-notifier"}, {"url", "notifier.html"}, {"title", "Vantry"},
                    {"width", 408},            {"height", 120},          {"decorations", false},
                    {"transparent", true},     {"shadow", false},        {"alwaysOnTop", true},
                    {"skipTaskbar", true},     {"resizable", false},     {"focus", false},
                    {"visible", false}};
    // Page options use camelCase names such as alwaysOnTop and end up in fields such as
    // always_on_top. A relative page address is kept as written.
    auto c = fw::plugins::webview_config_from_options(options);
    ASSERT_TRUE(c.ok()) << c.error();
    const auto& w = c.value();
    EXPECT_EQ(w.label, "vantry-notifier");
    EXPECT_EQ(w.url, "notifier.html");
    EXPECT_EQ(w.width, 408);
    EXPECT_EQ(w.height, 120);
    EXPECT_FALSE(w.decorations);
    EXPECT_TRUE(w.transparent);
    EXPECT_FALSE(w.shadow);
    EXPECT_TRUE(w.always_on_top);
    EXPECT_TRUE(w.skip_taskbar);
    EXPECT_FALSE(w.resizable);
    EXPECT_FALSE(w.focus);
    EXPECT_FALSE(w.visible);
}

TEST(WebviewWindows, RefusesForeignPagesAndBadLabels) {
    // Covers an absolute address, one without a scheme that still names a host, and a script
    // address. Labels may not hold spaces, and a size is checked for its type as well as its sign.
    const std::pair<json, std::string> cases[] = {
        {{{"label", "x"}, {"url", "https://example.org/"}}, "windows may only load the program's own pages"},
        {{{"label", "x"}, {"url", "//example.org/a"}}, "windows may only load the program's own pages"},
        {{{"label", "x"}, {"url", "javascript:alert(1)"}}, "windows may only load the program's own pages"},
        {{{"label", "two words"}, {"url", "notifier.html"}},
         "window labels must be non-empty and hold only letters, digits, `-`, `/`, `:` and `_`"},
        {{{"label", "x"}, {"width", "wide"}}, "the window options hold a value of the wrong type"},
        {{{"label", "x"}, {"width", -5}}, "window sizes must be greater than zero"},
    };
    for (const auto& [options, error] : cases) {
        auto r = fw::plugins::webview_config_from_options(options);
        ASSERT_FALSE(r.ok()) << options;
        EXPECT_EQ(r.error(), error);
    }
    // A colon in the query isn't a scheme, so this page still counts as the program's own.
    EXPECT_TRUE(fw::plugins::webview_config_from_options({{"label", "a"}, {"url", "pages/a.html?x=1:2"}}).ok());
}

TEST(WebviewWindows, CreatorHearsCreatedOrError) {
    Services s;
    ASSERT_TRUE(s.call("plugin:event|listen", {{"event", fw::events::kWebviewCreated}}).ok());
    ASSERT_TRUE(s.call("plugin:event|listen", {{"event", fw::events::kWebviewError}}).ok());
    json options = {{"label", "helper"}, {"url", "notifier.html"}, {"visible", false}};
    ASSERT_TRUE(s.call("plugin:webview|create_webview_window", {{"options", options}}).ok());
    ASSERT_EQ(s.backend->created.size(), 1u);
    EXPECT_FALSE(s.backend->created[0].visible);

    // The same label again: the caller receives the error as the reply, and the error event
    // carries it together with the label.
    auto again = s.call("plugin:webview|create_webview_window", {{"options", options}});
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), "a window with label `helper` already exists");
    s.app->post([] {});  // events are posted to the loop; the test backend runs them at once
    EXPECT_EQ(s.events_for("main"),
              (std::vector<std::string>{fw::events::kWebviewCreated, fw::events::kWebviewError}));
    EXPECT_EQ(s.backend->delivered.back().second["payload"],
              (json{{"label", "helper"}, {"error", "a window with label `helper` already exists"}}));
}

TEST(WebviewWindows, PagesCanOpenOnlyAFewWindows) {
    Services s;
    std::string refusal;
    size_t made = 0;
    // The backend itself sets no limit, and the labels differ, so a refusal has to come from the
    // service's own count. The bound of 20 ends the loop if there is no refusal.
    for (int i = 0; i < 20 && refusal.empty(); ++i) {
        json options = {{"label", "w" + std::to_string(i)}, {"url", "notifier.html"}, {"visible", false}};
        auto r = s.call("plugin:webview|create_webview_window", {{"options", options}});
        if (r.ok()) ++made;
        else refusal = r.error();
    }
    EXPECT_GE(made, 1u);  // the notifier's window and a few more
    EXPECT_LE(made, 4u);
    EXPECT_EQ(refusal, "too many windows: at most 4 may be opened from the pages");
}

TEST(PageListeners, AGonePageNoLongerHoldsOffAClose) {
    Services s;
    ASSERT_TRUE(s.call("plugin:event|listen", {{"event", fw::events::kCloseRequested}}).ok());
    // emit_to returns whether that window has a listener for the event. The notifier hasn't
    // subscribed, so the result is false, and its close need not wait for an answer.
    EXPECT_TRUE(s.app->emit_to("main", fw::events::kCloseRequested, {{"requestId", 1}}));
    EXPECT_FALSE(s.app->emit_to("vantry-notifier", fw::events::kCloseRequested, {{"requestId", 1}}));
    // The page reloaded: the old listener must not make the window wait for an answer.
    s.app->forget_listeners("main");
    EXPECT_FALSE(s.app->emit_to("main", fw::events::kCloseRequested, {{"requestId", 2}}));
}

TEST(Dialogs, OptionsAreDecodedAndTheAnswerComesBack) {
    Services s;
    // The filter's extensions are cleaned of a leading dot, `.DOCX` to `DOCX`, and their case is
    // kept.
    json options = {{"directory", false}, {"multiple", true}, {"title", "Pick"},
                    {"filters", {{{"name", "Documents"}, {"extensions", {"pdf", ".DOCX"}}}}}};
    auto r = s.call("plugin:dialog|open", {{"options", options}}, "vantry-notifier");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value(), "/picked");
    ASSERT_EQ(s.backend->dialogs.size(), 1u);
    const auto& [parent, req] = s.backend->dialogs[0];
    EXPECT_EQ(parent, "vantry-notifier");
    EXPECT_TRUE(req.multiple);
    ASSERT_EQ(req.filters.size(), 1u);
    EXPECT_EQ(req.filters[0].extensions, (std::vector<std::string>{"pdf", "DOCX"}));

    // A filter without extensions is refused as an argument error, as is a message without text;
    // an unknown kind is refused too.
    auto bad = s.call("plugin:dialog|save", {{"options", {{"filters", {{{"name", "x"}, {"extensions", json::array()}}}}}}});
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "invalid args `options` for command `save`: filter `x` has no extension");
    auto no_text = s.call("plugin:dialog|message", {{"title", "t"}});
    ASSERT_FALSE(no_text.ok());
    EXPECT_EQ(no_text.error(), "invalid args `message` for command `message`: `message` must be a text");
    auto level = s.call("plugin:dialog|message", {{"message", "m"}, {"kind", "fatal"}});
    ASSERT_FALSE(level.ok());
}

TEST(Dialogs, ExtensionsMatchInAnyCaseAndOpenAnswersByMultiplicity) {
    // A letter becomes a pair in brackets, so `*.[pP][dD][fF]` matches PDF, pdf and Pdf. Dots stay
    // plain, a lone * stays a match for everything, and the ? goes into brackets to stand for
    // itself instead of for a free character.
    EXPECT_EQ(fw::extension_glob("pdf"), "*.[pP][dD][fF]");
    EXPECT_EQ(fw::extension_glob("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
    EXPECT_EQ(fw::extension_glob("*"), "*");
    EXPECT_EQ(fw::extension_glob("a?"), "*.[aA][?]");
    // Nothing picked gives null, even when several were allowed. Otherwise the shape follows the
    // flag: one path as a text, taken from the front of the list, or a list even for a single
    // path.
    EXPECT_EQ(fw::open_answer({}, true), json(nullptr));
    EXPECT_EQ(fw::open_answer({"/a", "/b"}, false), json("/a"));
    EXPECT_EQ(fw::open_answer({"/a"}, true), (json{"/a"}));
}

TEST(DragDrop, UriListsGiveLocalPathsOnly) {
    std::string list =
        "# comment\r\nfile:///home/u/My%20File.pdf\r\nfile://localhost/tmp/x\r\n"
        "http://example.org/a\r\nfile://otherhost/share/y\r\n\r\nfile:///caf%C3%A9.txt";
    // The comment line, the http address and the file on another host are dropped, `localhost`
    // counts as this machine, and escapes are decoded: %20 to a space, %C3%A9 to é. The last line
    // needs no line break.
    EXPECT_EQ(fw::paths_from_uri_list(list),
              (std::vector<std::string>{"/home/u/My File.pdf", "/tmp/x", "/café.txt"}));
    EXPECT_TRUE(fw::paths_from_uri_list("").empty());
}

TEST(DragDrop, EventsFollowTheDragWhateverOrderTheSystemReports) {
    using fw::DragDropTracker;
    auto names = [](const DragDropTracker::Step& s) {
        std::vector<std::string> out;
        for (auto& e : s.events) out.push_back(e.event);
        return out;
    };
    namespace ev = fw::events;

    // Enter waits for the paths; over follows; the leave that precedes a drop is not a leave.
    DragDropTracker t;
    // One tracker serves the four scenarios in turn, so a finished drag must leave it ready for
    // the next. The first motion asks for paths and reports nothing, as the enter event must carry
    // them.
    auto first = t.motion(10, 20);
    EXPECT_TRUE(first.need_paths);
    EXPECT_TRUE(first.events.empty());
    auto enter = t.paths({"/a", "/b"});
    ASSERT_EQ(names(enter), std::vector<std::string>{ev::kDragEnter});
    EXPECT_EQ(enter.events[0].payload, (json{{"paths", {"/a", "/b"}}, {"position", {{"x", 10.0}, {"y", 20.0}}}}));
    EXPECT_EQ(names(t.motion(30, 40)), std::vector<std::string>{ev::kDragOver});
    // leave() holds the leave back, because the system may report one just before a drop. The drop
    // cancels it, which is why flush_leave() has nothing to say afterwards.
    t.leave();
    auto drop = t.drop(50, 60);
    ASSERT_EQ(names(drop), std::vector<std::string>{ev::kDragDrop});
    EXPECT_TRUE(drop.finished);
    EXPECT_EQ(drop.events[0].payload["position"], (json{{"x", 50.0}, {"y", 60.0}}));
    EXPECT_TRUE(t.flush_leave().events.empty());

    // A real leave.
    t.motion(1, 1);
    t.paths({"/a"});
    t.leave();
    EXPECT_EQ(names(t.flush_leave()), std::vector<std::string>{ev::kDragLeave});
    EXPECT_FALSE(t.inside());

    // A drop before the paths arrived completes once they do.
    t.motion(1, 1);
    // The drop is remembered and asks for the paths. When they arrive, enter and drop come out
    // together, in that order, so a page sees a drop after its enter.
    auto early = t.drop(5, 5);
    EXPECT_TRUE(early.need_paths);
    EXPECT_FALSE(early.finished);
    auto late = t.paths({"/c"});
    EXPECT_EQ(names(late), (std::vector<std::string>{ev::kDragEnter, ev::kDragDrop}));
    EXPECT_TRUE(late.finished);

    // Paths arriving after the drag left are dropped silently; a leave without enter says nothing.
    t.motion(1, 1);
    // No enter went out for this drag, so a leave event would have no counterpart. The late paths
    // must not start a new drag either.
    t.leave();
    EXPECT_TRUE(t.flush_leave().events.empty());
    EXPECT_TRUE(t.paths({"/late"}).events.empty());
}

TEST(TrayAndMenus, TrayCarriesTheMenuOfItsOwnerPage) {
    Services s;
    json items = {{{"id", "vantry-open"}, {"text", "Ouvrir"}},
                  {{"id", "vantry-pause"}, {"text", "Pause"}},
                  {{"separator", true}},
                  {{"id", "vantry-quit"}, {"text", "Quitter"}}};
    auto menu = s.call("plugin:menu|new", {{"items", items}});
    ASSERT_TRUE(menu.ok()) << menu.error();
    // The menu is passed by the id that menu|new returned. The service looks it up and gives the
    // backend the items themselves, along with the id and the calling page as owner.
    auto tray = s.call("plugin:tray|new", {{"options", {{"id", "vantry-tray"}, {"icon", "app"}, {"tooltip", "Vantry"}, {"menu", menu.value()}}}});
    ASSERT_TRUE(tray.ok()) << tray.error();
    EXPECT_EQ(tray.value(), "vantry-tray");
    ASSERT_EQ(s.backend->trays.size(), 1u);
    const auto& spec = s.backend->trays[0];
    EXPECT_TRUE(spec.app_icon);
    EXPECT_EQ(spec.owner, "main");
    EXPECT_EQ(spec.tooltip, "Vantry");
    ASSERT_EQ(spec.menu.size(), 4u);
    EXPECT_TRUE(spec.menu[2].separator);
    EXPECT_EQ(spec.menu_rid, menu.value().get<uint64_t>());

    EXPECT_EQ(s.call("plugin:tray|get_by_id", {{"id", "vantry-tray"}}).value(), "vantry-tray");
    EXPECT_EQ(s.call("plugin:tray|get_by_id", {{"id", "other"}}).value(), json(nullptr));
    auto twice = s.call("plugin:tray|new", {{"options", {{"id", "vantry-tray"}}}});
    ASSERT_FALSE(twice.ok());
    EXPECT_EQ(twice.error(), "a tray icon with id `vantry-tray` already exists");

    // Refreshing: new menu and tooltip on the same icon, in call order.
    auto menu2 = s.call("plugin:menu|new", {{"items", {{{"id", "vantry-pause"}, {"text", "Reprendre"}}}}});
    // The service merges a change into the icon it remembers and sends the whole description
    // again. One creation and two changes make three entries; the third holds the new menu, the
    // new tooltip and the icon set at creation.
    ASSERT_TRUE(s.call("plugin:tray|set_menu", {{"id", "vantry-tray"}, {"menu", menu2.value()}}).ok());
    ASSERT_TRUE(s.call("plugin:tray|set_tooltip", {{"id", "vantry-tray"}, {"tooltip", "Vantry (pause)"}}).ok());
    ASSERT_EQ(s.backend->trays.size(), 3u);
    EXPECT_EQ(s.backend->trays[2].menu[0].text, "Reprendre");
    EXPECT_EQ(s.backend->trays[2].tooltip, "Vantry (pause)");
    EXPECT_TRUE(s.backend->trays[2].app_icon) << "unchanged fields stay";

    auto unknown = s.call("plugin:tray|set_menu", {{"id", "vantry-tray"}, {"menu", 999}});
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error(), "menu not found");
    ASSERT_TRUE(s.call("plugin:tray|remove_by_id", {{"id", "vantry-tray"}}).ok());
    EXPECT_EQ(s.backend->removed, std::vector<std::string>{"vantry-tray"});
    EXPECT_EQ(s.call("plugin:tray|get_by_id", {{"id", "vantry-tray"}}).value(), json(nullptr));
}

TEST(TrayAndMenus, MalformedItemsAndOptionsAreRefused) {
    // Items are counted from 0 in the messages. An entry that is not a separator needs both an id
    // and a text.
    const std::pair<json, std::string> items[] = {
        {{{{"text", "no id"}}}, "menu item 0 needs a text `id`"},
        {{{{"id", "a"}, {"text", "A"}}, {{"id", "b"}}}, "menu item 1 needs a text `text`"},
        {{{{"id", "a"}, {"text", "A"}, {"enabled", "yes"}}}, "menu item 0: `enabled` must be a boolean"},
        {json::object(), "menu items must be a list"},
    };
    for (const auto& [list, error] : items) {
        auto r = fw::menu_items_from_json(list);
        ASSERT_FALSE(r.ok()) << list;
        EXPECT_EQ(r.error(), error);
    }
    // The icon option takes no file path, just `app` or null, so a page cannot point it at a file.
    const std::pair<json, std::string> options[] = {
        {{{"icon", "/usr/share/icons/x.png"}}, "`icon` must be \"app\" or null"},
        {{{"menu", -1}}, "`menu` must be a menu id or null"},
        {{{"tooltip", 3}}, "`tooltip` must be a text or null"},
    };
    for (const auto& [o, error] : options) {
        auto r = fw::plugins::tray_change_from_json(o);
        ASSERT_FALSE(r.ok()) << o;
        EXPECT_EQ(r.error(), error);
    }
    // The middle click takes the first usable entry.
    auto list = fw::menu_items_from_json(json{{{"separator", true}}, {{"id", "off"}, {"text", "x"}, {"enabled", false}},
                                             {{"id", "on"}, {"text", "y"}}});
    ASSERT_TRUE(list.ok());
    // The separator and the disabled entry are passed over. The third has no `enabled` value and
    // counts as enabled, so it is chosen.
    ASSERT_NE(fw::secondary_activation_item(list.value()), nullptr);
    EXPECT_EQ(fw::secondary_activation_item(list.value())->id, "on");
}
