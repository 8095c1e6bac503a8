// The real GTK backend under a virtual display: windows with the notifier's options, close
// requests the page can cancel, monitors, the tray menu and dialogs that answer later.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <libayatana-appindicator/app-indicator.h>

#include "framework/window_events.h"
#include "framework/backends/gtk/gtk_internal.h"
#include "framework/backends/gtk/gtk_tray.h"
#include "framework/backends/gtk/resize_edges.h"

using namespace vantry;
using platform::gtk::GtkBackend;
using fw::WindowOp;

namespace {
// A real 2 x 2 PNG for the window icon.
std::vector<uint8_t> tiny_png() {
    // The image has 8 bits per channel plus alpha and is filled with one opaque colour. Its width
    // of 2 is what the icon test looks for, so a window that shows another icon fails there.
    g_autoptr(GdkPixbuf) p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 2, 2);
    gdk_pixbuf_fill(p, 0x3366ccff);
    gchar* buf = nullptr;
    gsize len = 0;
    // GTK allocates `buf` for the encoded PNG. The bytes are copied into the vector before
    // `g_free`, so the result owns its own memory.
    gdk_pixbuf_save_to_buffer(p, &buf, &len, "png", nullptr, nullptr);
    std::vector<uint8_t> out(buf, buf + len);
    g_free(buf);
    return out;
}
}  // namespace

namespace {

// Answers the asset requests of the test windows. Keys carry a leading slash although the window
// configs name the page without one: "index.html" is looked up as "/index.html". Any key outside
// the three known ones gives nullopt.
class OnePage : public fw::AssetSource {
public:
    std::optional<std::vector<uint8_t>> get(std::string_view key) const override {
        if (key == "/secure.html") {
            // Reports whether the page may use the browser's digests (a secure context only).
            std::string html =
                "<!doctype html><title>s</title><script>window.webkit.messageHandlers.vantry.postMessage("
                "window.isSecureContext && window.crypto && crypto.subtle ? 'secure' : 'insecure')</script>";
            return std::vector<uint8_t>(html.begin(), html.end());
        }
        if (key != "/index.html" && key != "/notifier.html") return std::nullopt;
        std::string html = "<!doctype html><title>t</title><p>page</p>";
        return std::vector<uint8_t>(html.begin(), html.end());
    }
    std::vector<std::string> csp_hashes(std::string_view) const override { return {}; }
};

// One event that the backend offered to a page and that the harness accepted as heard. Events
// nobody listens to are not kept, so the length of the list counts the questions a page was really
// asked.
struct Sent {
    std::string label, event;
    json payload;
};

// One backend for the whole run (GTK starts once); the app side is played by the test.
struct Harness {
    fw::Context ctx;
    GtkBackend backend;
    std::vector<Sent> sent;
    // Labels given to the backend's second callback, in order of arrival. The close test clears
    // the list first and then expects exactly the closed window's label.
    std::vector<std::string> resets;
    // Decides the harness's answer to each event. A test inserts a pair to play a listening page
    // and clears the set at its end, since the harness is shared and a leftover pair would change
    // how later windows close.
    std::set<std::pair<std::string, std::string>> listening;  // (label, event)

    // The context is filled in before `attach`, and the event callbacks are in place before
    // `init`, so the backend has both when it starts.
    Harness() {
        ctx.identifier = "app.vantry.gtktest";
        ctx.assets = std::make_shared<OnePage>();
        ctx.default_icon_png = tiny_png();
        backend.attach(ctx);
        // Both callbacks capture `this`, so the harness must stay at one address for as long as
        // the backend can call them; `h()` keeps it on the heap for that.
        backend.set_window_events({
            [this](const std::string& label, const std::string& event, const json& payload) {
                // False tells the backend that no page took the event. For a close request this
                // means the window closes at once, as the test without a listener shows.
                if (!listening.count({label, event})) return false;
                sent.push_back({label, event, payload});
                return true;
            },
            [this](const std::string& label) { resets.push_back(label); },
        });
        backend.init();
    }
};

// Built at the first call and never deleted, so no GTK object is torn down during static
// destruction at exit. `main` makes that first call after it has set the environment.
Harness& h() {
    static Harness* harness = new Harness();
    return *harness;
}

// Lets the loop run: window-manager round trips, posted tasks, idle handlers.
void pump(int ms = 150) {
    // Runs for the whole time given, whatever happens meanwhile. That makes it the right wait
    // before checking that something did not change, where there is no state to wait for.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        // Drains whatever is ready without blocking; the 2 ms sleep after it keeps the wait from
        // using a full core.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(2000);
    }
}

// Turns the loop until `done` holds, at most a minute: waits on the state, not on a set time.
template <class Done>
bool pump_until(Done done) {
    // The condition is tested before the first turn, so one that already holds costs no time. It
    // is evaluated again for the return value, so `done` must be harmless to call repeatedly.
    auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done() && std::chrono::steady_clock::now() < limit) pump(20);
    return done();
}

// The common starting point of most window tests: hidden, frameless, fixed at 408 x 120. Tests
// alter single fields of the returned copy, and give each window its own label because the backend
// refuses a duplicate.
fw::WindowConfig notifier_config(const std::string& label) {
    fw::WindowConfig c;
    c.label = label;
    c.url = "notifier.html";
    c.title = "Vantry";
    c.width = 408;
    c.height = 120;
    c.decorations = false;
    c.transparent = true;
    c.shadow = false;
    c.always_on_top = true;
    c.skip_taskbar = true;
    c.resizable = false;
    c.focus = false;
    c.visible = false;
    return c;
}

// Runs an operation that is expected to succeed. A failure is reported without stopping the test
// and gives a null value, on which a caller's `get<bool>()` would throw. Tests that expect an
// error call `window_op` directly.
json op(const std::string& label, WindowOp o, json arg = nullptr) {
    auto r = h().backend.window_op(label, o, arg);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
    return r.ok() ? r.value() : json();
}

// Goes by the backend's list of labels, so it can be asked about a window that is already gone.
bool exists(const std::string& label) {
    for (auto& l : h().backend.window_labels())
        if (l == label) return true;
    return false;
}

}  // namespace

// The window config names no icon, so the one found must come from the context's
// `default_icon_png`.
TEST(GtkWindows, EveryWindowCarriesTheApplicationIcon) {
    ASSERT_TRUE(h().backend.create_window(notifier_config("icon-check")).ok());
    auto* v = h().backend.find("icon-check");
    ASSERT_NE(v, nullptr);
    GdkPixbuf* icon = gtk_window_get_icon(v->window);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(icon), 2);
    op("icon-check", WindowOp::destroy);
}

TEST(GtkPages, PreferredLanguagesComeFromTheEnvironment) {
    // No generated locale is needed: the user's language names are read as written.
    const char* saved_language = std::getenv("LANGUAGE");
    const char* saved_lang = std::getenv("LANG");
    // `LANGUAGE`, `LC_ALL` and `LC_MESSAGES` all rank above `LANG` when message languages are
    // looked up. They have to be out of the way for `LANG` to decide the result.
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "fr_FR.UTF-8", 1);
    auto languages = vantry::platform::gtk::preferred_languages();
    ASSERT_FALSE(languages.empty());
    // From "fr_FR.UTF-8" the encoding is dropped and the underscore becomes a hyphen, giving
    // "fr-FR" first. The bare "fr" must follow as a fallback, while the "C" locale is no language
    // to offer a page.
    EXPECT_EQ(languages.front(), "fr-FR");
    EXPECT_NE(std::find(languages.begin(), languages.end(), "fr"), languages.end());
    EXPECT_EQ(std::find(languages.begin(), languages.end(), "C"), languages.end());
    if (saved_language) setenv("LANGUAGE", saved_language, 1);
    if (saved_lang) setenv("LANG", saved_lang, 1);
    else unsetenv("LANG");
}

TEST(GtkWindows, NotifierOptionsGiveAHiddenFixedSizeTopWindow) {
    ASSERT_TRUE(h().backend.create_window(notifier_config("vantry-notifier")).ok());
    auto* v = h().backend.find("vantry-notifier");
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(op("vantry-notifier", WindowOp::is_visible).get<bool>());
    EXPECT_FALSE(gtk_window_get_decorated(v->window));
    EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(v->window));
    EXPECT_FALSE(gtk_window_get_focus_on_map(v->window));
    EXPECT_EQ(op("vantry-notifier", WindowOp::inner_size), (json{{"width", 408}, {"height", 120}}));

    op("vantry-notifier", WindowOp::show);
    // Showing is confirmed by the window system only after some turns of the loop, so the test
    // waits for the state and does not read it straight away.
    EXPECT_TRUE(pump_until([] { return op("vantry-notifier", WindowOp::is_visible).get<bool>(); }));
    // A fixed-size window still takes the size its page asks for.
    op("vantry-notifier", WindowOp::set_size, {{"width", 300}, {"height", 90}});
    // The result is not used: the comparison that follows fails with the actual size in its
    // message, which says more than a plain false.
    pump_until([] { return op("vantry-notifier", WindowOp::inner_size) == json{{"width", 300}, {"height", 90}}; });
    EXPECT_EQ(op("vantry-notifier", WindowOp::inner_size), (json{{"width", 300}, {"height", 90}}));
    // The user cannot resize it.
    gtk_window_resize(v->window, 600, 400);
    // A refused resize leaves nothing to wait for, so the loop gets a fixed time in which a wrong
    // resize would show up.
    pump();
    EXPECT_EQ(op("vantry-notifier", WindowOp::inner_size), (json{{"width", 300}, {"height", 90}}));

    // The first window still exists here, and that is what makes the second creation fail.
    EXPECT_FALSE(h().backend.create_window(notifier_config("vantry-notifier")).ok()) << "labels are unique";
    op("vantry-notifier", WindowOp::destroy);
    // No turn of the loop in between: `destroy` must take the label off the list before it
    // returns.
    EXPECT_FALSE(exists("vantry-notifier"));
}

// The pages hash files with WebCrypto, which exists only in a secure context: our scheme is one.
TEST(GtkPages, OurSchemeIsASecureContextWithWebCrypto) {
    std::string got;
    // The page's script posts one bare word, which arrives as the message text. The reply only
    // settles the page's promise.
    h().backend.set_message_handler([&](fw::PageMessage m, fw::PageReply reply) {
        got = m.text;
        reply("{}");
    });
    fw::WindowConfig c;
    c.label = "secure";
    c.url = "secure.html";
    c.width = 200;
    c.height = 100;
    c.visible = false;
    ASSERT_TRUE(h().backend.create_window(c).ok());
    pump_until([&] { return !got.empty(); });
    EXPECT_EQ(got, "secure");
    op("secure", WindowOp::destroy);
    // The handler holds a reference to the local `got`, so it is taken off the shared backend
    // before the test returns.
    h().backend.set_message_handler(nullptr);
}

TEST(GtkWindows, PositionsAndMonitorsAreInPhysicalPixels) {
    auto c = notifier_config("placed");
    ASSERT_TRUE(h().backend.create_window(c).ok());
    json monitor = op("placed", WindowOp::current_monitor);
    ASSERT_TRUE(monitor.is_object());
    EXPECT_GE(monitor["scaleFactor"].get<int>(), 1);
    int work_w = monitor["workArea"]["size"]["width"].get<int>();
    int work_h = monitor["workArea"]["size"]["height"].get<int>();
    EXPECT_GT(work_w, 0);
    // Panels and docks may take part of the monitor, so the work area can be narrower than the
    // monitor but not wider.
    EXPECT_LE(work_w, monitor["size"]["width"].get<int>());
    EXPECT_EQ(op("placed", WindowOp::primary_monitor)["size"], monitor["size"]);

    // Bottom right of the work area, as the notifier places itself.
    int x = work_w - 416, y = work_h - 128;
    // 416 is the width 408 plus a margin of 8, and 128 is the height 120 plus 8. On a work area of
    // 1280 x 800 that starts at the origin, the window goes to 864, 672.
    op("placed", WindowOp::set_position, {{"x", x}, {"y", y}});
    op("placed", WindowOp::show);
    pump_until([&] { return op("placed", WindowOp::outer_position) == json{{"x", x}, {"y", y}}; });
    EXPECT_EQ(op("placed", WindowOp::outer_position), (json{{"x", x}, {"y", y}}));

    op("placed", WindowOp::center);
    pump();
    json pos = op("placed", WindowOp::outer_position);
    // With a work area 1280 wide, (1280 - 408) / 2 gives 436.
    EXPECT_EQ(pos["x"].get<int>(), (work_w - 408) / 2);
    op("placed", WindowOp::destroy);
}

TEST(GtkWindows, CentringRightAfterAResizeUsesTheNewSize) {
    // Shown, and still hidden as at start-up, when the page fits the window before revealing it.
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        auto c = notifier_config("refit");
        c.resizable = true;
        // The same label is used in both rounds, which works only because each round destroys its
        // window at the end.
        ASSERT_TRUE(h().backend.create_window(c).ok());
        if (shown) {
            op("refit", WindowOp::show);
            pump();
        }
        json monitor = op("refit", WindowOp::current_monitor);
        int work_w = monitor["workArea"]["size"]["width"].get<int>();
        int work_h = monitor["workArea"]["size"]["height"].get<int>();
        int work_x = monitor["workArea"]["position"]["x"].get<int>();
        int work_y = monitor["workArea"]["position"]["y"].get<int>();
        // No turn of the loop between the two: the server has not answered the resize yet.
        op("refit", WindowOp::set_size, {{"width", 300}, {"height", 200}});
        op("refit", WindowOp::center);
        if (!shown) op("refit", WindowOp::show);
        // On a 1280 x 800 work area at the origin this is 490, 300. Centring with the old size of
        // 408 x 120 would give 436, 340, so the check tells the two sizes apart. The work area's
        // own offset is added for desktops with a panel at the left or top.
        const json centred = {{"x", work_x + (work_w - 300) / 2}, {"y", work_y + (work_h - 200) / 2}};
        pump_until([&] { return op("refit", WindowOp::outer_position) == centred; });
        EXPECT_EQ(op("refit", WindowOp::outer_position), centred);
        op("refit", WindowOp::destroy);
        // Gives the window system time to finish with the old window before the next round creates
        // one with the same label.
        pump();
    }
}

TEST(GtkWindows, ClosingAsksAListeningPageAndWaitsForItsAnswer) {
    ASSERT_TRUE(h().backend.create_window(notifier_config("main-c")).ok());
    // Makes the harness answer true for this window's close requests, which is what keeps the
    // window open.
    h().listening.insert({"main-c", fw::events::kCloseRequested});
    h().sent.clear();

    // The window system's close button: the page is asked, the window stays.
    gtk_widget_realize(GTK_WIDGET(h().backend.find("main-c")->window));
    // `gtk_window_close` does nothing on an unrealized window, and this one is never shown, hence
    // the realize before it. GTK delivers the delete event from an idle handler, hence the pump
    // after it.
    gtk_window_close(h().backend.find("main-c")->window);
    pump();
    ASSERT_TRUE(exists("main-c"));
    ASSERT_EQ(h().sent.size(), 1u);
    EXPECT_EQ(h().sent[0].event, fw::events::kCloseRequested);
    // The id ties an answer to its request. Only the id of the latest request closes the window.
    uint64_t first = h().sent[0].payload["requestId"].get<uint64_t>();

    // A page's own close button makes a new request; the first answer is stale then.
    op("main-c", WindowOp::close);
    // The operation asks the page before it returns, so the second request is there without
    // turning the loop.
    ASSERT_EQ(h().sent.size(), 2u);
    uint64_t second = h().sent[1].payload["requestId"].get<uint64_t>();
    EXPECT_NE(first, second);
    // By now the second request is the current one, so the first id no longer matches. The call
    // counts as a fresh close and adds a third entry to `sent`, whose id is then the one to answer
    // with.
    op("main-c", WindowOp::close, {{"requestId", first}});
    EXPECT_TRUE(exists("main-c")) << "a stale answer does not close";
    EXPECT_EQ(h().sent.size(), 3u) << "it is a new request instead";

    // The page lets the latest request through.
    uint64_t latest = h().sent.back().payload["requestId"].get<uint64_t>();
    // Cleared so that the list checked below holds only what this closing adds.
    h().resets.clear();
    op("main-c", WindowOp::close, {{"requestId", latest}});
    EXPECT_FALSE(exists("main-c"));
    EXPECT_EQ(h().resets, std::vector<std::string>{"main-c"});
    h().listening.clear();
}

TEST(GtkWindows, WithoutAListeningPageTheWindowCloses) {
    ASSERT_TRUE(h().backend.create_window(notifier_config("plain")).ok());
    h().sent.clear();
    gtk_widget_realize(GTK_WIDGET(h().backend.find("plain")->window));
    gtk_window_close(h().backend.find("plain")->window);
    pump_until([] { return !exists("plain"); });
    EXPECT_FALSE(exists("plain"));
    // The harness returned false before recording anything, so an empty list shows that no page
    // was taken to be listening.
    EXPECT_TRUE(h().sent.empty());
    // Called on the backend directly because the error is the expected result here; `op` would
    // report it as a failure.
    auto r = h().backend.window_op("plain", WindowOp::is_visible, nullptr);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "window not found");
}

TEST(GtkWindows, MaximizeTogglesOnlyResizableWindows) {
    auto c = notifier_config("fixed");
    // The window is on screen, so a maximize that went through would be visible in its state and
    // not merely be pending.
    c.visible = true;
    ASSERT_TRUE(h().backend.create_window(c).ok());
    op("fixed", WindowOp::toggle_maximize);
    pump();
    EXPECT_FALSE(op("fixed", WindowOp::is_maximized).get<bool>());
    op("fixed", WindowOp::destroy);
}

// The page's own look reaches GTK, whose dark setting the web views' drop-down lists follow;
// taking it back gives the desktop's look again.
TEST(GtkWindows, ThePagesLookGoesBeforeTheDesktopsUntilTakenBack) {
    ASSERT_TRUE(h().backend.create_window(notifier_config("themed")).ok());
    GtkSettings* settings = gtk_settings_get_default();
    // The property belongs to the one GtkSettings object of the screen, not to a window. A theme
    // left set would therefore reach the windows of later tests.
    auto dark = [settings] {
        gboolean on = FALSE;
        g_object_get(settings, "gtk-application-prefer-dark-theme", &on, nullptr);
        return on == TRUE;
    };
    // Remembered because the desktop under the tests may be dark or light; taking the page's look
    // back must restore whichever it was.
    const bool desktop = dark();
    op("themed", WindowOp::set_theme, "dark");
    EXPECT_TRUE(dark());
    op("themed", WindowOp::set_theme, "light");
    EXPECT_FALSE(dark());
    // A null argument means the page has no look of its own any more, which differs from asking
    // for "light".
    op("themed", WindowOp::set_theme, nullptr);
    EXPECT_EQ(dark(), desktop);
    op("themed", WindowOp::destroy);
}

TEST(GtkWindows, FramelessResizableWindowsGetBorderStrips) {
    fw::WindowConfig c;
    c.label = "frameless";
    c.url = "index.html";
    c.decorations = false;
    c.visible = false;
    ASSERT_TRUE(h().backend.create_window(c).ok());
    EXPECT_EQ(h().backend.find("frameless")->edges.size(), 4u);
    op("frameless", WindowOp::destroy);

    c.label = "framed";
    // Only the label and the decorations change from the first config, so the frame alone accounts
    // for the missing strips.
    c.decorations = true;
    ASSERT_TRUE(h().backend.create_window(c).ok());
    EXPECT_TRUE(h().backend.find("framed")->edges.empty()) << "the window manager's frame resizes it";
    op("framed", WindowOp::destroy);
}

TEST(ResizeEdges, PointsMapToTheNearestEdgeOrCorner) {
    using platform::gtk::edge_at;
    // A point in the window and the edge a drag from there would resize. No edge means that the
    // point belongs to the page.
    struct Case {
        double x, y;
        std::optional<GdkWindowEdge> edge;
    };
    // For a window of 800 x 600. A point must lie within a few pixels of a side to count at all:
    // 5, 5 does not. Once it does, the corner reaches further along that side: 2, 10 is 2 from the
    // left and 10 from the top, and is already the north-west corner. Likewise 790, 2 is 10 from
    // the right and gives north-east.
    const Case cases[] = {
        {2, 2, GDK_WINDOW_EDGE_NORTH_WEST},   {2, 10, GDK_WINDOW_EDGE_NORTH_WEST}, {10, 2, GDK_WINDOW_EDGE_NORTH_WEST},
        {400, 1, GDK_WINDOW_EDGE_NORTH},      {798, 300, GDK_WINDOW_EDGE_EAST},    {798, 595, GDK_WINDOW_EDGE_SOUTH_EAST},
        {1, 300, GDK_WINDOW_EDGE_WEST},       {400, 598, GDK_WINDOW_EDGE_SOUTH},   {790, 2, GDK_WINDOW_EDGE_NORTH_EAST},
        {3, 590, GDK_WINDOW_EDGE_SOUTH_WEST}, {400, 300, std::nullopt},            {5, 5, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(edge_at(c.x, c.y, 800, 600), c.edge) << c.x << "," << c.y;
}

TEST(GtkWindows, LastWindowGoneTheTrayKeepsTheProgramRunning) {
    // A backend of its own, since this test needs `run` to start and end a loop while the shared
    // one is driven by `pump`. It gets no event callbacks, so nothing can hold back the close.
    GtkBackend backend;
    fw::Context ctx = h().ctx;
    backend.attach(ctx);
    bool ran_after = false;
    // `run` returns only when the loop has ended, so the callbacks may refer to the locals of this
    // test.
    backend.run([&] {
        fw::TrayOptions tray;
        tray.id = "keeper";
        tray.menu = {{"open", "Open", false, true}};
        ASSERT_TRUE(backend.set_tray(tray).ok());
        ASSERT_TRUE(backend.create_window(notifier_config("only")).ok());
        (void)backend.window_op("only", WindowOp::close, nullptr);  // nobody listens: it closes
        // Reached only if the loop kept running after the last window went.
        struct Probe {
            bool* flag;
            GtkBackend* backend;
        };
        // Idle priority comes after ordinary events, so the probe runs late in the loop. Its
        // destroy function frees the Probe when the source goes away, whether or not the probe was
        // dispatched.
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, [](gpointer p) -> gboolean {
            auto* probe = static_cast<Probe*>(p);
            *probe->flag = probe->backend->window_labels().empty();
            // The tray would keep the loop going for good, so the probe has to end it.
            probe->backend->quit();
            return G_SOURCE_REMOVE;
        }, new Probe{&ran_after, &backend}, [](gpointer p) { delete static_cast<Probe*>(p); });
    });
    EXPECT_TRUE(ran_after);
}

TEST(GtkWindows, WithoutWindowsOrTrayTheLoopEnds) {
    GtkBackend backend;
    fw::Context ctx = h().ctx;
    backend.attach(ctx);
    bool ran_after = false;
    // Kept outside the callback so that sources still waiting after `run` can be found and
    // removed.
    guint probe = 0, timer = 0;
    backend.run([&] {
        ASSERT_TRUE(backend.create_window(notifier_config("alone")).ok());
        (void)backend.window_op("alone", WindowOp::close, nullptr);
        // True only if the loop kept running (the clean-up after the loop may still dispatch it);
        // a timer ends the test either way.
        probe = g_idle_add([](gpointer p) -> gboolean { *static_cast<bool*>(p) = gtk_main_level() > 0; return G_SOURCE_REMOVE; }, &ran_after);
        // If the loop wrongly stays alive, this ends it after two seconds. The test then fails on
        // `ran_after` and does not hang.
        timer = g_timeout_add(2000, [](gpointer) -> gboolean { gtk_main_quit(); return G_SOURCE_REMOVE; }, nullptr);
    });
    // Neither may fire in a later test's loop.
    if (g_main_context_find_source_by_id(nullptr, probe)) g_source_remove(probe);
    // Looked up first because a source that has fired is already gone, and GLib warns when asked
    // to remove an unknown id. A probe left behind would write through a pointer to this test's
    // local variable.
    if (g_main_context_find_source_by_id(nullptr, timer)) g_source_remove(timer);
    EXPECT_FALSE(ran_after);
}

namespace {
// The tray writes its icon under the cache folder: a scratch one for the test, removed with its
// contents and the variable restored at the end.
class ScratchCacheHome {
public:
    ScratchCacheHome() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vantry-gtk-cache-XXXXXX").string();
        // `mkdtemp` writes the final name into the string. On failure `dir_` stays empty, which
        // the destructor reads as nothing to remove.
        if (mkdtemp(tmpl.data())) dir_ = tmpl;
        // Read before the variable is overwritten. The optional tells a variable that was not set
        // from one set to an empty string, so the destructor can restore either state.
        if (const char* v = std::getenv("XDG_CACHE_HOME")) saved_ = v;
        setenv("XDG_CACHE_HOME", dir_.c_str(), 1);
    }
    ~ScratchCacheHome() {
        if (saved_) setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
        else unsetenv("XDG_CACHE_HOME");
        // The error-code form of `remove_all` reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    // A copy would restore the variable and delete the folder a second time, the first time while
    // the other object still needs them.
    ScratchCacheHome(const ScratchCacheHome&) = delete;
    ScratchCacheHome& operator=(const ScratchCacheHome&) = delete;

private:
    std::string dir_;
    std::optional<std::string> saved_;
};
}  // namespace

TEST(GtkTray, MenuEntriesAndSeparatorReachTheOwningPage) {
    // Declared before the tray is set up so that the icon is written to the scratch folder, and it
    // stays there for the whole test.
    ScratchCacheHome cache;
    fw::TrayOptions spec;
    spec.id = "vantry-tray";
    spec.app_icon = true;
    spec.tooltip = "Vantry";
    spec.owner = "main";
    // The number is handed back as "menu" in the event below, and `owner` is the label the event
    // goes to. The page can tell from them which of its menus was used.
    spec.menu_rid = 7;
    spec.menu = {{"vantry-open", "Open", false, true}, {"vantry-pause", "Pause", false, true}, {"", "", true, true},
                 {"vantry-quit", "Quit", false, true}};
    ASSERT_TRUE(h().backend.set_tray(spec).ok());
    auto* tray = h().backend.tray("vantry-tray");
    ASSERT_NE(tray, nullptr);
    AppIndicator* indicator = tray->indicator();

    std::vector<std::string> shown;
    std::vector<GtkWidget*> items;
    GList* children = gtk_container_get_children(GTK_CONTAINER(tray->menu()));
    for (GList* c = children; c; c = c->next) {
        auto* w = GTK_WIDGET(c->data);
        items.push_back(w);
        shown.push_back(GTK_IS_SEPARATOR_MENU_ITEM(w) ? "-" : gtk_menu_item_get_label(GTK_MENU_ITEM(w)));
    }
    // Frees the list only; the widgets still belong to the menu, so the pointers in `items` stay
    // usable while that menu exists.
    g_list_free(children);
    EXPECT_EQ(shown, (std::vector<std::string>{"Open", "Pause", "-", "Quit"}));
    EXPECT_EQ(app_indicator_get_title(indicator), std::string("Vantry"));
    EXPECT_EQ(app_indicator_get_secondary_activate_target(indicator), items[0]) << "middle click opens";
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(app_indicator_get_icon_theme_path(indicator)) / "tray-icon.png"));

    // No window called "main" is needed: the harness accepts the event by its label and name
    // alone.
    h().listening.insert({"main", fw::events::kMenuEvent});
    h().sent.clear();
    gtk_menu_item_activate(GTK_MENU_ITEM(items[1]));
    ASSERT_EQ(h().sent.size(), 1u);
    EXPECT_EQ(h().sent[0].label, "main");
    EXPECT_EQ(h().sent[0].payload, (json{{"menu", 7}, {"id", "vantry-pause"}}));

    // A second call only replaces menu and texts: the same indicator.
    spec.menu[1].text = "Resume";
    spec.tooltip = "Vantry (paused)";
    ASSERT_TRUE(h().backend.set_tray(spec).ok());
    EXPECT_EQ(h().backend.tray("vantry-tray")->indicator(), indicator);
    // The entries are read from the menu again, because `items` still describes the menu of the
    // first call.
    GtkWidget* second = GTK_WIDGET(g_list_nth_data(gtk_container_get_children(GTK_CONTAINER(tray->menu())), 1));
    EXPECT_EQ(gtk_menu_item_get_label(GTK_MENU_ITEM(second)), std::string("Resume"));
    EXPECT_EQ(app_indicator_get_title(indicator), std::string("Vantry (paused)"));

    ASSERT_TRUE(h().backend.remove_tray("vantry-tray").ok());
    EXPECT_EQ(h().backend.tray("vantry-tray"), nullptr);
    h().listening.clear();
}

namespace {
// Finds a visible window of the given type or one derived from it, or null. With several matches
// the last in GTK's list wins, so callers make sure that an earlier dialog is gone first.
GtkWindow* find_toplevel(GType type) {
    GList* tops = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* t = tops; t; t = t->next)
        if (G_TYPE_CHECK_INSTANCE_TYPE(t->data, type) && gtk_widget_get_visible(GTK_WIDGET(t->data)))
            found = GTK_WINDOW(t->data);
    g_list_free(tops);
    return found;
}
}  // namespace

TEST(GtkDialogs, AnswersArriveWhenTheUserIsDone) {
    // Empty until the callback runs, which keeps "not answered yet" apart from an answer that is
    // an error or null.
    std::optional<Result<json>> answer;
    fw::DialogRequest msg;
    msg.kind = fw::DialogRequest::Kind::message;
    msg.message = "Done";
    // No test window is labelled "none", so the dialog is asked for without an existing window
    // behind it.
    h().backend.show_dialog("none", msg, [&](Result<json> r) { answer = std::move(r); });
    pump();
    EXPECT_FALSE(answer) << "the loop is not blocked while the dialog is up";
    GtkWindow* box = find_toplevel(GTK_TYPE_MESSAGE_DIALOG);
    ASSERT_NE(box, nullptr);
    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    // The answer must arrive within the response call itself, as the loop is not turned in
    // between.
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_EQ(answer->value(), json(true));

    // A folder picker that is cancelled answers null.
    answer.reset();
    fw::DialogRequest pick;
    pick.directory = true;
    pick.default_path = std::filesystem::temp_directory_path().string();
    h().backend.show_dialog("none", pick, [&](Result<json> r) { answer = std::move(r); });
    pump_until([] { return find_toplevel(GTK_TYPE_FILE_CHOOSER_DIALOG) != nullptr; });
    GtkWindow* chooser = find_toplevel(GTK_TYPE_FILE_CHOOSER_DIALOG);
    ASSERT_NE(chooser, nullptr);
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    pump_until([&] { return answer.has_value(); });
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_TRUE(answer->value().is_null());
}

// The file choosers size themselves from the font; on a short screen (the tests' 1280 × 800 one)
// the whole dialog, title bar to buttons, must stay on the screen, with the page's title.
TEST(GtkDialogs, FileChoosersFitTheScreenAndCarryTheirTitle) {
    GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
    // A display need not have a primary monitor marked; the first one serves then.
    if (!monitor) monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
    ASSERT_NE(monitor, nullptr);
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // The chooser opens at the size it last had, kept by GTK for the user: here one from a larger screen.
    g_autoptr(GSettings) chooser_settings = g_settings_new("org.gtk.Settings.FileChooser");
    // 822 is taller than the 800 pixels of the test screen, so a chooser that simply reused the
    // stored size could not fit. `main` selects the memory backend, so the user's own setting is
    // not touched.
    g_settings_set(chooser_settings, "window-size", "(ii)", 1096, 822);
    struct Case {
        // `title` is what the page asks for and `shown` what the dialog must carry. An empty title
        // has to become "Vantry".
        fw::DialogRequest::Kind kind;
        bool directory;
        std::string title;
        std::string shown;
    };
    for (const Case& c : {Case{fw::DialogRequest::Kind::save, false, "Exporter la configuration", "Exporter la configuration"},
                          Case{fw::DialogRequest::Kind::open, false, "", "Vantry"},
                          Case{fw::DialogRequest::Kind::open, true, "Choisir un dossier", "Choisir un dossier"}}) {
        std::optional<Result<json>> answer;
        fw::DialogRequest r;
        r.kind = c.kind;
        r.directory = c.directory;
        r.title = c.title;
        r.filters = {fw::FileFilter{"Configuration Vantry", {"vantryconfig", "json"}}};
        r.default_path = (std::filesystem::temp_directory_path() / "vantry-config.vantryconfig").string();
        h().backend.show_dialog("none", r, [&](Result<json> a) { answer = std::move(a); });
        GtkWindow* chooser = nullptr;
        // Being visible is not enough: the frame can be measured only once the window is mapped.
        ASSERT_TRUE(pump_until([&] {
            chooser = find_toplevel(GTK_TYPE_FILE_CHOOSER_DIALOG);
            return chooser && gtk_widget_get_mapped(GTK_WIDGET(chooser));
        }));
        // The window manager may still move or shrink the dialog after mapping it, so its geometry
        // gets time to settle.
        pump(300);
        EXPECT_STREQ(gtk_window_get_title(chooser), c.shown.c_str());
        GdkWindow* frame = gtk_widget_get_window(GTK_WIDGET(chooser));
        GdkRectangle box;
        // The frame extents include the window manager's title bar and borders, which the widget's
        // own size leaves out.
        gdk_window_get_frame_extents(frame, &box);
        SCOPED_TRACE(c.shown + ": " + std::to_string(box.width) + "x" + std::to_string(box.height) + " at " + std::to_string(box.x) + "," +
                     std::to_string(box.y) + " in " + std::to_string(area.width) + "x" + std::to_string(area.height));
        EXPECT_LE(box.width, area.width);
        EXPECT_LE(box.height, area.height);
        EXPECT_GE(box.x, area.x);
        EXPECT_GE(box.y, area.y);
        EXPECT_LE(box.x + box.width, area.x + area.width);
        EXPECT_LE(box.y + box.height, area.y + area.height);
        // A folder picker has no use for file-name filters, so only the two file dialogs are
        // checked for one.
        if (!c.directory) {
            GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(chooser));
            ASSERT_NE(filter, nullptr);
            EXPECT_STREQ(gtk_file_filter_get_name(filter), "Configuration Vantry");
        }
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        ASSERT_TRUE(pump_until([&] { return answer.has_value(); }));
        EXPECT_TRUE(answer->ok() && answer->value().is_null());
        // Waits for this chooser to disappear, or the next round could find it in place of its
        // own.
        pump_until([] { return find_toplevel(GTK_TYPE_FILE_CHOOSER_DIALOG) == nullptr; });
        // The closing chooser may have stored its reduced size, so the large one is put back for
        // the next round.
        g_settings_set(chooser_settings, "window-size", "(ii)", 1096, 822);
    }
}

// The tests need their own `main` because the environment has to be set before GTK and GSettings
// first read it.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The file chooser opens in-process, without a desktop portal, and keeps its settings in memory.
    setenv("GTK_USE_PORTAL", "0", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    // Starts GTK before any test runs. The file chooser test asks for the default display before
    // it touches the harness, so it could not run alone without this call.
    h();
    return RUN_ALL_TESTS();
}
