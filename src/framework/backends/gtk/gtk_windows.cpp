// Windows: creation from a configuration, the page's window operations, close requests.
#include <cmath>

#include "framework/protocol.h"
#include "framework/window_events.h"
#include "framework/backends/gtk/gtk_internal.h"

namespace vantry::platform::gtk {

namespace {

// The signal detail in create_window repeats this name; if the two differ, page messages never
// reach on_message.
constexpr const char* kHandler = "vantry";

// FALSE leaves the decision to WebKit's default, TRUE says it has been made here. Response
// decisions leave first because they are not navigation decisions, and the cast below would be
// wrong for them.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(d);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    WebKitURIRequest* req = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(req);
    // The closing slash is part of the test: without it, a longer host name that begins with ours
    // would match too. A null address counts as foreign.
    std::string origin = std::string(fw::kScheme) + "://" + fw::kHost + "/";
    // Pages never leave our scheme, and never open other windows by themselves.
    bool ours = uri && std::string(uri).rfind(origin, 0) == 0;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !ours) {
        webkit_policy_decision_ignore(d);
        return TRUE;
    }
    return FALSE;
}

// GTK measures in logical pixels, while the page is told physical ones for positions and sizes.
// This whole number converts between them.
int scale_of(View& v) { return gtk_widget_get_scale_factor(GTK_WIDGET(v.window)); }

// Realizing creates the GDK window, without which a window that was never shown has no monitor to
// ask for. The fallbacks are the primary monitor, then the first; the result is null when the
// display has none.
GdkMonitor* monitor_of(View& v) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(v.window));
    gtk_widget_realize(GTK_WIDGET(v.window));
    if (GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(v.window)))
        if (GdkMonitor* m = gdk_display_get_monitor_at_window(display, gw)) return m;
    return gdk_display_get_primary_monitor(display) ? gdk_display_get_primary_monitor(display)
                                                    : gdk_display_get_monitor(display, 0);
}

// A display may name no primary monitor, so the first one stands in; null is still possible.
GdkMonitor* primary_monitor(View& v) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(v.window));
    GdkMonitor* m = gdk_display_get_primary_monitor(display);
    return m ? m : gdk_display_get_monitor(display, 0);
}

// A window the user cannot resize is pinned by equal minimum and maximum sizes; GTK's own
// fixed-size mode would follow the web view's natural size instead.
void pin_size(GtkWindow* w, int width, int height) {
    GdkGeometry g{};
    g.min_width = g.max_width = width;
    g.min_height = g.max_height = height;
    // Each call replaces the window's earlier hints, so a pin also drops a minimum size set before
    // it.
    gtk_window_set_geometry_hints(w, nullptr, &g, GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

void apply_size(View& v, int width, int height) {
    // The pin has to move along with the size, or the old equal limits would hold the window at
    // its former size.
    if (!v.resizable) pin_size(v.window, width, height);
    // Hidden windows too: GTK reports their default size, not the asked one, until they map.
    v.asked_width = width;
    v.asked_height = height;
    gtk_window_resize(v.window, width, height);
}

void center_on_monitor(View& v) {
    GdkMonitor* m = monitor_of(v);
    // Without a monitor there is no work area to compute from, so GTK does the placing.
    if (!m) return gtk_window_set_position(v.window, GTK_WIN_POS_CENTER);
    GdkRectangle wa;
    gdk_monitor_get_workarea(m, &wa);
    int width = v.asked_width, height = v.asked_height;
    if (width <= 0 || height <= 0) gtk_window_get_size(v.window, &width, &height);
    // The work area leaves out panels and may not start at zero. For an 800x600 window in a
    // 1920x1040 area at (0, 40), x is 0 + 1120 / 2 = 560 and y is 40 + 440 / 2 = 260.
    gtk_window_move(v.window, wa.x + (wa.width - width) / 2, wa.y + (wa.height - height) / 2);
}

// Remembers the press for start_dragging, which is called later, when the page's request arrives.
// GTK's extra double and triple click events are skipped. FALSE lets the web view handle the press
// as usual.
gboolean on_button_press(GtkWidget*, GdkEventButton* e, gpointer p) {
    auto* v = static_cast<View*>(p);
    if (e->type == GDK_BUTTON_PRESS) {
        v->press_button = e->button;
        v->press_x_root = e->x_root;
        v->press_y_root = e->y_root;
        v->press_time = e->time;
    }
    return FALSE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer p) {
    auto* v = static_cast<View*>(p);
    // A new document: the old page's listeners are gone with it.
    if (event == WEBKIT_LOAD_STARTED && v->backend) v->backend->page_reset(v->label);
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer p) {
    auto* v = static_cast<View*>(p);
    GtkBackend* b = v->backend;
    // The label is copied, not the View pointer: the window may be gone before the idle task runs,
    // and then find returns null and nothing happens.
    std::string label = v->label;
    // Decided after this handler has returned, since the window may be destroyed.
    auto* task = new std::function<void()>([b, label] {
        if (View* view = b->find(label)) b->request_close(*view);
    });
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
            (*static_cast<std::function<void()>*>(p))();
            return G_SOURCE_REMOVE;
        },
        task, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
    // TRUE stops GTK's default handling, which would destroy the window at once.
    return TRUE;
}

// The window manager takes over the drag and wants the button, root position and time of the press
// that began it.
void start_dragging(View& v) {
    if (v.press_button != 0) {
        gtk_window_begin_move_drag(v.window, static_cast<gint>(v.press_button), static_cast<gint>(v.press_x_root),
                                   static_cast<gint>(v.press_y_root), v.press_time);
        return;
    }
    // With no press recorded, the drag starts from the pointer's present position as if button 1
    // were held.
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(v.window));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(v.window, 1, x, y, GDK_CURRENT_TIME);
}

json pair(const char* a, int x, const char* b, int y) { return {{a, x}, {b, y}}; }

}  // namespace

// The callback may be unset, and then the reset is dropped.
void GtkBackend::page_reset(const std::string& label) {
    if (events_.page_reset) events_.page_reset(label);
}

// Converts GDK's logical figures to physical pixels: at scale 2, a 1280x720 monitor at x = 1280 is
// reported as 2560x1440 at x = 2560. No monitor gives JSON null, and an unknown model an empty
// name.
json monitor_json(GdkMonitor* m) {
    if (!m) return nullptr;
    GdkRectangle g, wa;
    gdk_monitor_get_geometry(m, &g);
    gdk_monitor_get_workarea(m, &wa);
    int s = gdk_monitor_get_scale_factor(m);
    const char* model = gdk_monitor_get_model(m);
    return {{"name", model ? model : ""},
            {"scaleFactor", s},
            {"position", pair("x", g.x * s, "y", g.y * s)},
            {"size", pair("width", g.width * s, "height", g.height * s)},
            {"workArea",
             {{"position", pair("x", wa.x * s, "y", wa.y * s)},
              {"size", pair("width", wa.width * s, "height", wa.height * s)}}}};
}

// Keeps the View's record of the window current from the window system's reports. The handlers
// hold the View's address, so destroy_view must disconnect them before the View is freed.
void connect_window_state(View& v) {
    g_signal_connect(v.window, "window-state-event", G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* e, gpointer p) -> gboolean {
        auto* view = static_cast<View*>(p);
        // These two flags answer is_maximized and is_minimized, so a request to maximize shows
        // there once the window system has carried it out.
        view->maximized = e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
        view->minimized = e->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
        // A maximized window has no edges to resize from.
        for (GtkWidget* edge : view->edges) gtk_widget_set_visible(edge, !view->maximized);
        return FALSE;
    }), &v);
    // Once a configure shows the asked size, GTK's own figure is right again. A configure of
    // another size can be one still in flight from before the ask (a new minimum size grows the
    // window first), so it does not end the ask; the next ask replaces it.
    g_signal_connect(v.window, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEventConfigure* e, gpointer p) -> gboolean {
        auto* view = static_cast<View*>(p);
        bool reached = e->width == view->asked_width && e->height == view->asked_height;
        // Zero means no size is pending. After asking for 900x700, a late configure of 800x600
        // leaves the ask standing, and one of 900x700 clears it.
        if (view->asked_width && reached) view->asked_width = view->asked_height = 0;
        return FALSE;
    }), &v);
}

// Builds the window and its web view, starts loading the page and files the View under its label.
// The web context must exist already, so init comes first. A label in use is refused before
// anything is created.
Status GtkBackend::create_window(const fw::WindowConfig& c) {
    if (views_.count(c.label)) return Err{"a window with label `" + c.label + "` already exists"};
    // On the heap because the signal handlers below keep its address, which stays the same when
    // ownership moves into views_.
    auto owned = std::make_unique<View>();
    View& v = *owned;
    v.backend = this;
    v.label = c.label;
    v.resizable = c.resizable;
    v.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(v.window, c.title.empty() ? "Vantry" : c.title.c_str());
    // Taskbars and window switchers show the program's own icon, not a placeholder.
    if (GdkPixbuf* icon = app_icon()) gtk_window_set_icon(v.window, icon);
    gtk_window_set_decorated(v.window, c.decorations);
    gtk_window_set_keep_above(v.window, c.always_on_top);
    gtk_window_set_skip_taskbar_hint(v.window, c.skip_taskbar);
    gtk_window_set_skip_pager_hint(v.window, c.skip_taskbar);
    // Not focused: it does not take the focus when shown, yet can be clicked and typed into.
    gtk_window_set_focus_on_map(v.window, c.focus);
    // Rounded up so a fractional size is never cut short: 800.2 becomes 801.
    gtk_window_set_default_size(v.window, static_cast<int>(std::ceil(c.width)), static_cast<int>(std::ceil(c.height)));
    if (c.min_width || c.min_height) {
        GdkGeometry g{};
        // If just one minimum is given, the other becomes 0, which sets no limit in that
        // direction.
        g.min_width = static_cast<int>(c.min_width.value_or(0));
        g.min_height = static_cast<int>(c.min_height.value_or(0));
        gtk_window_set_geometry_hints(v.window, nullptr, &g, GDK_HINT_MIN_SIZE);
    }
    // Transparency needs an RGBA visual, set before the window is realized, no theme background
    // painted by GTK, and the clear web view colour set below. A screen without such a visual
    // keeps the window's default one.
    if (c.transparent) {
        GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(v.window));
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(v.window), visual);
        gtk_widget_set_app_paintable(GTK_WIDGET(v.window), TRUE);
    }

    // The web view takes its own reference, so ours can end with this function.
    g_autoptr(WebKitUserContentManager) ucm = webkit_user_content_manager_new();
    v.web = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager",
                                         ucm, nullptr));
    // The message signal passes the manager, not the web view; this pointer leads from one to the
    // other. It holds no reference.
    g_object_set_data(G_OBJECT(ucm), "vantry-view", v.web);
    g_signal_connect(ucm, "script-message-with-reply-received::vantry", G_CALLBACK(on_message), this);
    // Registered after the signal is connected, so no message can arrive without a handler. The
    // null world is the one the page's own scripts run in.
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kHandler, nullptr);
    g_signal_connect(v.web, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(v.web, "load-changed", G_CALLBACK(on_load_changed), &v);
    g_signal_connect(v.web, "button-press-event", G_CALLBACK(on_button_press), &v);

    WebKitSettings* s = webkit_web_view_get_settings(v.web);
    webkit_settings_set_enable_developer_extras(s, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(s, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(s, FALSE);
    // Flat pages gain nothing from GPU compositing, which costs about 100 MB per window and
    // leaves some drivers with a blank view.
    webkit_settings_set_hardware_acceleration_policy(s, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    // Opaque white unless configured. Transparent wins over a background colour, whose 0 to 255
    // channels are scaled to 0 to 1.
    GdkRGBA bg{1, 1, 1, 1};
    if (c.transparent) bg = {0, 0, 0, 0};
    else if (c.background)
        bg = {c.background->r / 255.0, c.background->g / 255.0, c.background->b / 255.0, c.background->a / 255.0};
    webkit_web_view_set_background_color(v.web, &bg);

    GtkWidget* content = GTK_WIDGET(v.web);
    // Without a frame there is nothing to grab for resizing, so strips are laid over the web view.
    // Decorated windows have their frame, and fixed ones need no strips.
    if (!c.decorations && c.resizable) {
        GtkWidget* overlay = gtk_overlay_new();
        gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(v.web));
        add_resize_edges(v, overlay);
        content = overlay;
    }
    gtk_container_add(GTK_CONTAINER(v.window), content);
    gtk_widget_show_all(content);
    for (GtkWidget* edge : v.edges) gtk_widget_set_visible(edge, TRUE);
    if (!c.resizable) pin_size(v.window, static_cast<int>(std::ceil(c.width)), static_cast<int>(std::ceil(c.height)));
    if (c.drag_drop) connect_drag_drop(v);
    connect_window_state(v);
    g_signal_connect(v.window, "delete-event", G_CALLBACK(on_delete), &v);

    // A position counts when both coordinates are given; with one alone, the centre option
    // decides.
    if (c.x && c.y) gtk_window_move(v.window, static_cast<int>(*c.x), static_cast<int>(*c.y));
    else if (c.center) gtk_window_set_position(v.window, GTK_WIN_POS_CENTER);

    std::string url = fw::page_url(c.url);
    webkit_web_view_load_uri(v.web, url.c_str());
    // Moves the pointer, not the View, so v stays valid. Filed before the window is shown, so
    // lookups by label already work then.
    views_.emplace(c.label, std::move(owned));
    if (c.visible) gtk_widget_show(GTK_WIDGET(v.window));
    return ok_status();
}

// Asks the page by an event carrying a fresh id; the page agrees by sending that id back with the
// close operation. A newer request replaces the pending id, so an answer to an older one no longer
// matches. After destroy_view the reference v is dead and must not be used.
void GtkBackend::request_close(View& v) {
    uint64_t id = next_close_request_++;
    v.pending_close = id;
    // No page listening: nobody can object, the window closes.
    if (!emit_to(v.label, fw::events::kCloseRequested, {{"requestId", id}})) destroy_view(v.label);
}

// Removes the window and its record; an unknown label is ignored, so a second call does no harm.
// The loop is quit just when gtk_main is running, since the caller may be driving the loop in
// another way.
void GtkBackend::destroy_view(const std::string& label) {
    auto it = views_.find(label);
    if (it == views_.end()) return;
    // Kept alive to the end of the function: request_close passes the label stored inside this
    // very View, and page_reset still reads it. Taking it out of the map first means find no
    // longer returns a window that is being torn down.
    std::unique_ptr<View> v = std::move(it->second);
    views_.erase(it);
    // Nothing may call back into the record once it is gone.
    g_signal_handlers_disconnect_by_data(v->web, v.get());
    g_signal_handlers_disconnect_by_data(v->window, v.get());
    gtk_widget_destroy(GTK_WIDGET(v->window));
    page_reset(label);
    // The program lives on without windows while its tray icon can bring one back; with
    // neither, nothing could, and it ends.
    if (views_.empty() && trays_.empty() && gtk_main_level() > 0) gtk_main_quit();
}

// Runs one operation of the page on its window. Commands answer JSON null, queries their value,
// and an unknown label is an error. Several cases may destroy the View, so they return without
// touching it again.
Result<json> GtkBackend::window_op(const std::string& label, fw::WindowOp op, const json& arg) {
    View* v = find(label);
    if (!v) return Err{"window not found"};
    GtkWindow* w = v->window;
    int scale = scale_of(*v);
    using fw::WindowOp;
    switch (op) {
        case WindowOp::show: gtk_widget_show(GTK_WIDGET(w)); return json(nullptr);
        case WindowOp::hide: gtk_widget_hide(GTK_WIDGET(w)); return json(nullptr);
        case WindowOp::unminimize: gtk_window_deiconify(w); return json(nullptr);
        case WindowOp::set_focus: gtk_window_present(w); return json(nullptr);
        case WindowOp::minimize: gtk_window_iconify(w); return json(nullptr);
        case WindowOp::toggle_maximize:
            // A fixed window is pinned to its size, so the request is accepted and ignored.
            if (!v->resizable) return json(nullptr);
            if (v->maximized) gtk_window_unmaximize(w);
            else gtk_window_maximize(w);
            return json(nullptr);
        case WindowOp::close:
            // With request 7 pending, an answer of 7 closes the window. A plain close has no id
            // and reads as 0, which the second test keeps from matching when nothing is pending;
            // it asks the page, as does an outdated id.
            if (arg.is_object() && arg.value("requestId", uint64_t{0}) == v->pending_close && v->pending_close != 0)
                destroy_view(label);  // the page let its close request through
            else
                request_close(*v);
            return json(nullptr);
        case WindowOp::destroy: destroy_view(label); return json(nullptr);
        case WindowOp::is_visible: return json(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w))));
        case WindowOp::is_maximized: return json(v->maximized);
        case WindowOp::is_minimized: return json(v->minimized);
        case WindowOp::is_focused: return json(static_cast<bool>(gtk_window_is_active(w)));
        // The string "dark" forces dark, another string forces light, and a value that is not a
        // string clears the override.
        case WindowOp::set_theme:
            // GTK's look is the whole program's: every window's drop-down lists follow it.
            if (color_scheme_) color_scheme_->set_override(arg.is_string() ? std::optional<bool>(arg == "dark") : std::nullopt);
            return json(nullptr);
        case WindowOp::start_dragging: start_dragging(*v); return json(nullptr);
        // The size is taken as logical pixels, unlike set_position, which divides by the scale.
        // Missing values become 800 and 600.
        case WindowOp::set_size:
            apply_size(*v, static_cast<int>(std::ceil(arg.value("width", 800.0))),
                       static_cast<int>(std::ceil(arg.value("height", 600.0))));
            return json(nullptr);
        case WindowOp::set_min_size: {
            if (!v->resizable) return json(nullptr);  // pinned: the size is its own minimum
            GdkGeometry g{};
            if (arg.is_object()) {
                g.min_width = static_cast<int>(std::ceil(arg.value("width", 0.0)));
                g.min_height = static_cast<int>(std::ceil(arg.value("height", 0.0)));
            }
            // An argument that is not an object clears the minimum, because an empty mask drops
            // the earlier hints.
            gtk_window_set_geometry_hints(w, nullptr, &g, arg.is_object() ? GDK_HINT_MIN_SIZE : GdkWindowHints(0));
            return json(nullptr);
        }
        case WindowOp::inner_size:
        case WindowOp::outer_size: {
            int width = 0, height = 0;
            gtk_window_get_size(w, &width, &height);
            GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w));
            // GTK's size leaves out the window manager's frame, so the outer size comes from the
            // frame extents. A hidden window answers with its inner size for both.
            if (op == WindowOp::outer_size && gw && gtk_widget_get_visible(GTK_WIDGET(w))) {
                GdkRectangle frame;
                gdk_window_get_frame_extents(gw, &frame);
                width = frame.width;
                height = frame.height;
            }
            return pair("width", width * scale, "height", height * scale);
        }
        case WindowOp::scale_factor: return json(scale);
        case WindowOp::center: center_on_monitor(*v); return json(nullptr);
        case WindowOp::set_position:
            // From physical to logical pixels, rounded to the nearest: at scale 2, x = 301 gives
            // 150.5 and so 151.
            gtk_window_move(w, static_cast<int>(std::lround(arg.value("x", 0.0) / scale)),
                            static_cast<int>(std::lround(arg.value("y", 0.0) / scale)));
            return json(nullptr);
        case WindowOp::outer_position:
        case WindowOp::inner_position: {
            int x = 0, y = 0;
            gtk_window_get_position(w, &x, &y);
            GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w));
            // GTK's position is that of the frame's corner; the GDK origin is that of the content.
            // While the window is hidden, both operations answer with the former.
            if (op == WindowOp::inner_position && gw && gtk_widget_get_visible(GTK_WIDGET(w)))
                gdk_window_get_origin(gw, &x, &y);
            return pair("x", x * scale, "y", y * scale);
        }
        case WindowOp::current_monitor: return monitor_json(monitor_of(*v));
        case WindowOp::primary_monitor: return monitor_json(primary_monitor(*v));
        case WindowOp::set_background_color: {
            // Missing channels count as 255, so an empty object gives opaque white.
            GdkRGBA bg{arg.value("red", 255) / 255.0, arg.value("green", 255) / 255.0, arg.value("blue", 255) / 255.0,
                       arg.value("alpha", 255) / 255.0};
            webkit_web_view_set_background_color(v->web, &bg);
            return json(nullptr);
        }
    }
    // Reached by an operation that has no case above.
    return Err{"window operation not supported"};
}

// Decodes the icon on the first call and remembers the outcome, so a missing or broken icon is not
// tried again for each window. The caller borrows the pointer; the backend keeps the reference.
GdkPixbuf* GtkBackend::app_icon() {
    if (app_icon_tried_) return app_icon_;
    app_icon_tried_ = true;
    if (!ctx_ || ctx_->default_icon_png.empty()) return nullptr;
    g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return nullptr;
    const auto& png = ctx_->default_icon_png;
    if (gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
        // The pixbuf belongs to the loader, which is released on return, so it needs a reference
        // of its own.
        if (GdkPixbuf* p = gdk_pixbuf_loader_get_pixbuf(loader)) app_icon_ = GDK_PIXBUF(g_object_ref(p));
    } else {
        // A loader has to be closed before its last reference goes, even after a failure; closing
        // it twice does no harm.
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    return app_icon_;
}

}  // namespace vantry::platform::gtk
