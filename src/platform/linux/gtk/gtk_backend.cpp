/*
 * Hosts the app's pages in GTK windows, one WebKit view to a window, and carries messages both
 * ways between those pages and the framework. run starts GTK and builds the shared web context
 * before on_ready, because create_window hands that context to each new view. A page loads through
 * on_scheme_request, which asks the framework for the content; its messages arrive in on_message,
 * and answers return through post on the GTK thread. Events go the other way through deliver. The
 * label-keyed views_ map is shared by these paths, and GTK signal handlers hold pointers into it.
 */
#include "platform/linux/gtk/gtk_backend.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <map>

#include "framework/protocol.h"
#include "platform/paths.h"

namespace vantry::platform {

namespace {

constexpr const char* kHandler = "vantry";

// The window-state handler in create_window holds a pointer to this struct for as long as the
// window lives, so a View may not move once it is in views_.
struct View {
    std::string label;
    GtkWindow* window = nullptr;
    WebKitWebView* web = nullptr;
    bool maximized = false;
    bool minimized = false;
};

class GtkBackend : public fw::Backend {
public:
    // Keeps only the pointer, so the context must outlive the backend. It has to be attached
    // before a page loads, since on_scheme_request dereferences it.
    void attach(const fw::Context& ctx) override { ctx_ = &ctx; }

    void run(const std::function<void()>& on_ready) override {
        gtk_init(nullptr, nullptr);
        make_web_context();
        auto* ready = new std::function<void()>(on_ready);
        // on_ready waits as an idle callback, so it runs inside gtk_main; called directly from
        // here, a quit() in it would find no main loop to stop.
        g_idle_add(
            [](gpointer p) -> gboolean {
                auto* f = static_cast<std::function<void()>*>(p);
                (*f)();
                delete f;
                // Removing the source makes this run once, which the delete just above depends on.
                return G_SOURCE_REMOVE;
            },
            ready);
        gtk_main();
        // Windows still open when the loop ends go before the map does, because their state
        // handlers point at its entries.
        for (auto& [label, v] : views_)
            if (v.window) gtk_widget_destroy(GTK_WIDGET(v.window));
        views_.clear();
    }

    // Callable from any thread. On the thread that is running the main loop the task runs at once,
    // before post returns; from another thread it is queued for the loop. The heap copy is freed
    // by the destroy callback in both cases.
    void post(std::function<void()> task) override {
        auto* f = new std::function<void()>(std::move(task));
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            [](gpointer p) -> gboolean {
                (*static_cast<std::function<void()>*>(p))();
                return G_SOURCE_REMOVE;
            },
            f, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
    }

    // Only ends the main loop; the windows are destroyed by run once gtk_main returns.
    void quit() override { gtk_main_quit(); }

    void set_message_handler(fw::PageMessageHandler handler) override { handler_ = std::move(handler); }

    Status create_window(const fw::WindowConfig& c) override;
    Result<json> window_op(const std::string& label, fw::WindowOp op, const json& arg) override;

    std::vector<std::string> window_labels() override {
        std::vector<std::string> out;
        for (auto& [l, v] : views_) out.push_back(l);
        return out;
    }

    void deliver(const std::string& label, const json& message) override {
        auto it = views_.find(label);
        if (it == views_.end()) return;
        // The message is pasted in as a JavaScript expression: {"a":1} becomes detail:{"a":1}. The
        // replace handler swaps invalid UTF-8 for a substitute character, where the default one
        // would throw.
        std::string js = "window.dispatchEvent(new CustomEvent('vantry:event',{detail:" +
                         message.dump(-1, ' ', false, json::error_handler_t::replace) + "}))";
        webkit_web_view_evaluate_javascript(it->second.web, js.c_str(), static_cast<gssize>(js.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    }

private:
    void make_web_context();
    static void on_scheme_request(WebKitURISchemeRequest* req, gpointer self);
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType type,
                                     gpointer);
    // The pointer stays good until that label is erased; adding or removing other windows does not
    // move it.
    View* find(const std::string& label) {
        auto it = views_.find(label);
        return it == views_.end() ? nullptr : &it->second;
    }
    // Gives an empty label for a view that is not in the map, such as one whose window is already
    // destroyed.
    std::string label_of(WebKitWebView* web) {
        for (auto& [l, v] : views_)
            if (v.web == web) return l;
        return {};
    }

    const fw::Context* ctx_ = nullptr;
    fw::PageMessageHandler handler_;
    WebKitWebContext* web_context_ = nullptr;
    // A std::map keeps its nodes in place, which the View pointers given to signal handlers rely
    // on; a container that moves its elements would break them.
    std::map<std::string, View> views_;
};

void GtkBackend::make_web_context() {
    std::string id = ctx_ ? ctx_->identifier : "vantry";
    std::string data = webview_data_dir(id);
    std::string cache = app_cache_dir(id) + "/webview";
    // One persistent data manager for every window: local storage survives restarts.
    WebKitWebsiteDataManager* dm = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                   "base-cache-directory", cache.c_str(), nullptr);
    // The context takes its own reference to the data manager, so the local one is dropped right
    // after.
    web_context_ = webkit_web_context_new_with_website_data_manager(dm);
    g_object_unref(dm);
    // Has to be done before the first view loads, as WebKit would not know the scheme otherwise.
    webkit_web_context_register_uri_scheme(web_context_, fw::kScheme, on_scheme_request, this, nullptr);
    auto* sm = webkit_web_context_get_security_manager(web_context_);
    webkit_security_manager_register_uri_scheme_as_secure(sm, fw::kScheme);
    // Without this mark WebKit refuses CORS requests made to a custom scheme.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(sm, fw::kScheme);
}

// Only the path reaches the framework, not the host or the query. A failed lookup ends as a failed
// load carrying the error text, so the page sees no HTTP response with status 404.
void GtkBackend::on_scheme_request(WebKitURISchemeRequest* req, gpointer self_p) {
    auto* self = static_cast<GtkBackend*>(self_p);
    const char* path = webkit_uri_scheme_request_get_path(req);
    auto r = fw::serve_page_request(*self->ctx_, path ? path : "");
    if (!r) {
        GError* err = g_error_new_literal(g_quark_from_static_string("vantry"), 404, r.error().c_str());
        webkit_uri_scheme_request_finish_error(req, err);
        g_error_free(err);
        return;
    }
    auto& page = r.value();
    gsize len = page.body.size();
    // WebKit may read the stream after this function has returned and the page result is gone, so
    // it gets its own copy, released by g_free along with the stream.
    gpointer copy = g_memdup2(page.body.data(), len);
    GInputStream* stream = g_memory_input_stream_new_from_data(copy, static_cast<gssize>(len), g_free);
    WebKitURISchemeResponse* resp = webkit_uri_scheme_response_new(stream, static_cast<gint64>(len));
    webkit_uri_scheme_response_set_content_type(resp, page.content_type.c_str());
    webkit_uri_scheme_response_set_status(resp, 200, nullptr);
    SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(h, "Content-Type", page.content_type.c_str());
    if (!page.csp.empty()) soup_message_headers_append(h, "Content-Security-Policy", page.csp.c_str());
    // The response takes over the headers, which is why they are not freed below.
    webkit_uri_scheme_response_set_http_headers(resp, h);
    webkit_uri_scheme_request_finish_with_response(req, resp);
    g_object_unref(resp);
    g_object_unref(stream);
}

gboolean GtkBackend::on_message(WebKitUserContentManager* ucm, JSCValue* value, WebKitScriptMessageReply* reply,
                                gpointer self_p) {
    auto* self = static_cast<GtkBackend*>(self_p);
    // The signal passes the content manager and not the view, so create_window stored the view on
    // the manager under this key.
    auto* web = static_cast<WebKitWebView*>(g_object_get_data(G_OBJECT(ucm), "vantry-view"));
    fw::PageMessage m;
    m.label = web ? self->label_of(web) : "";
    const char* uri = web ? webkit_web_view_get_uri(web) : nullptr;
    std::string origin = std::string(fw::kScheme) + "://" + fw::kHost + "/";
    // The origin ends in a slash, so a host that merely begins with ours does not match.
    m.from_our_pages = uri && std::string(uri).rfind(origin, 0) == 0;
    // A message that is not a string still reaches the handler, with empty text.
    if (jsc_value_is_string(value)) {
        char* s = jsc_value_to_string(value);
        m.text = s ? s : "";
        g_free(s);
    }
    JSCContext* jsctx = jsc_value_get_context(value);
    // The handler may answer long after this callback returns, so the script context and the reply
    // are kept alive until then. The posted task gives both references back, so the answer has to
    // be called exactly once.
    g_object_ref(jsctx);
    webkit_script_message_reply_ref(reply);
    fw::PageReply answer = [self, jsctx, reply](const std::string& text) {
        // post brings the JavaScript work onto the GTK thread, whichever thread the handler
        // answers from.
        self->post([jsctx, reply, text] {
            JSCValue* v = jsc_value_new_string(jsctx, text.c_str());
            webkit_script_message_reply_return_value(reply, v);
            g_object_unref(v);
            webkit_script_message_reply_unref(reply);
            g_object_unref(jsctx);
        });
    };
    if (self->handler_) self->handler_(std::move(m), std::move(answer));
    else answer("{\"err\":\"no command handler\"}");
    // TRUE tells WebKit that the message is taken and the reply may come later.
    return TRUE;
}

gboolean GtkBackend::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType type,
                                      gpointer) {
    // Response decisions keep WebKit's default handling. They are also a different type, so the
    // navigation cast below would not fit them.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(d);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    WebKitURIRequest* req = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(req);
    std::string origin = std::string(fw::kScheme) + "://" + fw::kHost + "/";
    // Pages never leave our scheme, and never open other windows by themselves.
    bool ours = uri && std::string(uri).rfind(origin, 0) == 0;
    // A new window is refused even for one of our own addresses; an ordinary navigation passes
    // only when the origin matches. TRUE means the decision is made here, FALSE leaves it to
    // WebKit.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !ours) {
        webkit_policy_decision_ignore(d);
        return TRUE;
    }
    return FALSE;
}

Status GtkBackend::create_window(const fw::WindowConfig& c) {
    // Checked before a widget exists, so a refused duplicate leaves nothing to clean up.
    if (views_.count(c.label)) return Err{"a window with label `" + c.label + "` already exists"};
    View v;
    v.label = c.label;
    v.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(v.window, c.title.empty() ? "Vantry" : c.title.c_str());
    gtk_window_set_decorated(v.window, c.decorations);
    gtk_window_set_resizable(v.window, c.resizable);
    gtk_window_set_keep_above(v.window, c.always_on_top);
    gtk_window_set_skip_taskbar_hint(v.window, c.skip_taskbar);
    gtk_window_set_accept_focus(v.window, c.focus);
    gtk_window_set_default_size(v.window, static_cast<int>(c.width), static_cast<int>(c.height));
    // One limit is enough to set the hint, and the other then counts as 0: a minimum width of 400
    // alone gives 400 by 0.
    if (c.min_width || c.min_height) {
        GdkGeometry g{};
        g.min_width = static_cast<int>(c.min_width.value_or(0));
        g.min_height = static_cast<int>(c.min_height.value_or(0));
        gtk_window_set_geometry_hints(v.window, nullptr, &g, GDK_HINT_MIN_SIZE);
    }
    if (c.transparent) {
        // Transparency needs three things: a visual with an alpha channel, a window GTK does not
        // paint itself, and the clear web view background set further down. A screen without such
        // a visual keeps its default one.
        GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(v.window));
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(v.window), visual);
        gtk_widget_set_app_paintable(GTK_WIDGET(v.window), TRUE);
    }
    // A position needs both coordinates; with x alone the window is centred if that was asked for,
    // or else left to the window manager.
    if (c.x && c.y) gtk_window_move(v.window, static_cast<int>(*c.x), static_cast<int>(*c.y));
    else if (c.center) gtk_window_set_position(v.window, GTK_WIN_POS_CENTER);

    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    v.web = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager",
                                         ucm, nullptr));
    g_object_set_data(G_OBJECT(ucm), "vantry-view", v.web);
    // The detail after the colons must equal kHandler, or messages never arrive. Connecting before
    // the handler is registered leaves no gap in which one could be missed.
    g_signal_connect(ucm, "script-message-with-reply-received::vantry", G_CALLBACK(on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kHandler, nullptr);
    // The view holds its own reference to the manager.
    g_object_unref(ucm);
    g_signal_connect(v.web, "decide-policy", G_CALLBACK(on_decide_policy), this);

    WebKitSettings* s = webkit_web_view_get_settings(v.web);
    webkit_settings_set_enable_developer_extras(s, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(s, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(s, FALSE);

    // Opaque white unless configured; transparent wins over a background colour. Channels are
    // scaled from 0–255 to 0–1, so 51 becomes 0.2.
    GdkRGBA bg{1, 1, 1, 1};
    if (c.transparent) bg = {0, 0, 0, 0};
    else if (c.background) bg = {c.background->r / 255.0, c.background->g / 255.0, c.background->b / 255.0, c.background->a / 255.0};
    webkit_web_view_set_background_color(v.web, &bg);

    gtk_container_add(GTK_CONTAINER(v.window), GTK_WIDGET(v.web));
    gtk_widget_show(GTK_WIDGET(v.web));
    std::string url = fw::page_url(c.url);
    webkit_web_view_load_uri(v.web, url.c_str());
    auto [it, inserted] = views_.emplace(c.label, std::move(v));
    // Connected only after the View is in the map, since the handler keeps its address and the
    // local v is gone when this function returns. The two flags follow what the window system
    // reports.
    g_signal_connect(it->second.window, "window-state-event", G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* e, gpointer p) -> gboolean {
        auto* view = static_cast<View*>(p);
        view->maximized = e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
        view->minimized = e->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
        return FALSE;
    }), &it->second);
    // The page decides about closing: the window stays until the page destroys it.
    g_signal_connect(it->second.window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean { return TRUE; }), nullptr);
    if (c.visible) gtk_widget_show(GTK_WIDGET(it->second.window));
    return ok_status();
}

// Commands answer with JSON null and queries with their value; an unknown label is an error.
Result<json> GtkBackend::window_op(const std::string& label, fw::WindowOp op, const json& arg) {
    View* v = find(label);
    if (!v) return Err{"window not found"};
    GtkWindow* w = v->window;
    using fw::WindowOp;
    switch (op) {
        case WindowOp::show: gtk_widget_show(GTK_WIDGET(w)); return json(nullptr);
        case WindowOp::hide: gtk_widget_hide(GTK_WIDGET(w)); return json(nullptr);
        case WindowOp::unminimize: gtk_window_deiconify(w); return json(nullptr);
        case WindowOp::set_focus: gtk_window_present(w); return json(nullptr);
        case WindowOp::minimize: gtk_window_iconify(w); return json(nullptr);
        case WindowOp::toggle_maximize:
            // The direction comes from the cached flag, which changes when the state event arrives
            // and not when the request is made.
            if (v->maximized) gtk_window_unmaximize(w);
            else gtk_window_maximize(w);
            return json(nullptr);
        case WindowOp::is_visible: return json(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w))));
        case WindowOp::is_maximized: return json(v->maximized);
        case WindowOp::destroy:
            // The widget goes first because its state handler points at the entry erased next.
            // Neither v nor w may be used after this.
            gtk_widget_destroy(GTK_WIDGET(w));
            views_.erase(label);
            return json(nullptr);
        case WindowOp::center: gtk_window_set_position(w, GTK_WIN_POS_CENTER_ALWAYS); return json(nullptr);
        case WindowOp::set_size:
            // arg must be a JSON object; a missing side falls back to 800 or 600. These are GTK's
            // logical pixels.
            gtk_window_resize(w, arg.value("width", 800), arg.value("height", 600));
            return json(nullptr);
        case WindowOp::inner_size:
        case WindowOp::outer_size: {
            int width = 0, height = 0;
            gtk_window_get_size(w, &width, &height);
            int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
            // GTK reports logical pixels and the answer is in device pixels: 800 by 600 at scale 2
            // gives 1600 by 1200.
            return json{{"width", width * scale}, {"height", height * scale}};
        }
        case WindowOp::scale_factor: return json(gtk_widget_get_scale_factor(GTK_WIDGET(w)));
        default: return Err{"window operation not supported"};
    }
}

}  // namespace

// Building the backend does not touch GTK yet; that starts in run.
std::unique_ptr<fw::Backend> make_gtk_backend() { return std::make_unique<GtkBackend>(); }

}  // namespace vantry::platform
