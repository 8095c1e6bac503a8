// The whole path under a virtual display: a page script in a real web view calls the
// framework services through the authority, and the GTK backend carries them out.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "context/permissions.h"
#include "framework/app.h"
#include "main/plugins.h"
#include "framework/backends/gtk/gtk_internal.h"
#include "framework/backends/gtk/gtk_tray.h"

using namespace vantry;

namespace {

// The main page listens to close requests and never lets one through; at start it opens the
// notifier window and the tray icon, as the program's pages do.
constexpr const char* kMainPage = R"(<!doctype html><title>loading</title><script>
const call = (cmd, args) => window.webkit.messageHandlers.vantry.postMessage(JSON.stringify({cmd, args}))
  .then((text) => { const a = JSON.parse(text); if ('err' in a) throw a.err; return a.ok; });
let refused = 0;
window.addEventListener('vantry:event', (e) => {
  if (e.detail.event === 'vantry://close-requested') document.title = 'kept open ' + (++refused);
});
(async () => {
  try {
    await call('plugin:event|listen', {event: 'vantry://close-requested'});
    await call('plugin:webview|create_webview_window', {options: {label: 'vantry-notifier', url: 'notifier.html',
      title: 'Vantry', width: 408, height: 120, decorations: false, transparent: true, shadow: false,
      alwaysOnTop: true, skipTaskbar: true, resizable: false, focus: false, visible: false}});
    const menu = await call('plugin:menu|new', {items: [{id: 'vantry-open', text: 'Ouvrir'},
      {id: 'vantry-pause', text: 'Pause'}, {separator: true}, {id: 'vantry-quit', text: 'Quitter'}]});
    await call('plugin:tray|new', {options: {id: 'vantry-tray', icon: 'app', tooltip: 'Vantry', menu}});
    location.hash = '#/ranger';  // a route change is not a new page: the listener stays
    document.title = 'ready';
  } catch (e) { document.title = 'failed: ' + e; }
})();
</script>)";

class Pages : public fw::AssetSource {
public:
    std::optional<std::vector<uint8_t>> get(std::string_view key) const override {
        std::string html;
        if (key == "/index.html") html = kMainPage;
        else if (key == "/notifier.html") html = "<!doctype html><title>notifier</title>";
        else return std::nullopt;
        return std::vector<uint8_t>(html.begin(), html.end());
    }
    std::vector<std::string> csp_hashes(std::string_view) const override { return {}; }
};

std::string title_of(platform::gtk::View* v) {
    const char* t = v ? webkit_web_view_get_title(v->web) : nullptr;
    return t ? t : "";
}

// Runs `check` on the loop every 50 ms until it answers true, at most a minute: a bound against a
// hang, since a loaded machine may take many times the usual seconds to load a page.
void poll(std::function<bool()> check, std::function<void(bool)> then) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    struct State {
        std::function<bool()> check;
        std::function<void(bool)> then;
        std::chrono::steady_clock::time_point deadline;
    };
    g_timeout_add(50, [](gpointer p) -> gboolean {
        auto* s = static_cast<State*>(p);
        bool done = s->check();
        if (!done && std::chrono::steady_clock::now() < s->deadline) return G_SOURCE_CONTINUE;
        auto then = s->then;
        delete s;
        then(done);
        return G_SOURCE_REMOVE;
    }, new State{std::move(check), std::move(then), deadline});
}

}  // namespace

TEST(DesktopSmoke, NotifierTrayAndACloseThePageCancels) {
    fw::Context ctx;
    ctx.product_name = "Vantry";
    ctx.identifier = "app.vantry.gtktest";
    ctx.assets = std::make_shared<Pages>();
    ctx.authority = context::make_authority();
    ctx.default_icon_png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    fw::WindowConfig main;
    main.label = "main";
    main.url = "index.html";
    main.decorations = false;
    main.visible = true;
    ctx.windows.push_back(main);

    auto owned = std::make_unique<platform::gtk::GtkBackend>();
    auto* backend = owned.get();
    fw::AppBuilder builder;
    for (auto& p : framework_plugins()) builder.plugin(std::move(p));
    auto app = builder.build(std::move(ctx), std::move(owned));

    std::string ready_title, after_close;
    bool notifier_hidden = false, main_still_there = false;
    json notifier_size;
    std::vector<std::string> tray_items;
    app->run([&](fw::App& a, fw::RunEvent e) {
        if (e != fw::RunEvent::ready) return;
        poll([&] { return title_of(backend->find("main")) != "loading" && !title_of(backend->find("main")).empty(); },
             [&](bool) {
                 ready_title = title_of(backend->find("main"));
                 if (auto* n = backend->find("vantry-notifier")) {
                     notifier_hidden = !gtk_widget_get_visible(GTK_WIDGET(n->window));
                     notifier_size = backend->window_op("vantry-notifier", fw::WindowOp::inner_size, nullptr).value();
                 }
                 if (auto* tray = backend->tray("vantry-tray")) {
                     GList* children = gtk_container_get_children(GTK_CONTAINER(tray->menu()));
                     for (GList* c = children; c; c = c->next)
                         tray_items.push_back(GTK_IS_SEPARATOR_MENU_ITEM(c->data)
                                                  ? "-"
                                                  : gtk_menu_item_get_label(GTK_MENU_ITEM(c->data)));
                     g_list_free(children);
                 }
                 // The user closes the main window; its page keeps it open.
                 gtk_window_close(backend->find("main")->window);
                 poll([&] { return title_of(backend->find("main")).rfind("kept open", 0) == 0; }, [&](bool) {
                     after_close = title_of(backend->find("main"));
                     main_still_there = backend->find("main") != nullptr;
                     a.exit(0);
                 });
             });
    });
    EXPECT_EQ(ready_title, "ready");
    EXPECT_TRUE(notifier_hidden);
    EXPECT_EQ(notifier_size, (json{{"width", 408}, {"height", 120}}));
    EXPECT_EQ(tray_items, (std::vector<std::string>{"Ouvrir", "Pause", "-", "Quitter"}));
    EXPECT_EQ(after_close, "kept open 1");
    EXPECT_TRUE(main_still_there);
    app.release();  // worker threads may still hold it; the process ends with the tests
}
