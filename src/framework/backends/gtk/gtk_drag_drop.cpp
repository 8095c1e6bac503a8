// Files dragged from other programs onto a window: the page gets enter / over / drop / leave
// with the paths, instead of the web view handling the drop itself. Drags that start inside
// the page, or carry no files, stay the web view's.
#include "framework/drag_drop.h"
#include "framework/backends/gtk/gtk_internal.h"

namespace vantry::platform::gtk {

namespace {

GdkAtom uri_list() { return gdk_atom_intern_static_string("text/uri-list"); }

// The source widget is only known for drags begun in this program; one from another program gives
// null and goes on to the check of its offered types.
bool carries_files(GdkDragContext* ctx) {
    if (gtk_drag_get_source_widget(ctx)) return false;  // a drag inside our own page
    for (GList* t = gdk_drag_context_list_targets(ctx); t; t = t->next)
        if (GDK_POINTER_TO_ATOM(t->data) == uri_list()) return true;
    return false;
}

void deliver(View& v, const fw::DragDropTracker::Step& step) {
    for (const auto& e : step.events) v.backend->emit_to(v.label, e.event.c_str(), e.payload);
}

// Only sends the request; the paths arrive later in `on_data`.
void ask_paths(View& v, GdkDragContext* ctx, guint time) {
    gtk_drag_get_data(GTK_WIDGET(v.web), ctx, uri_list(), time);
}

gboolean on_motion(GtkWidget* web, GdkDragContext* ctx, gint x, gint y, guint time, gpointer p) {
    auto* v = static_cast<View*>(p);
    if (!carries_files(ctx)) return FALSE;
    // GTK reports logical pixels and the tracker is given device pixels: the point 100,50 at scale
    // 2 becomes 200,100.
    int s = gtk_widget_get_scale_factor(web);
    auto step = v->dnd.motion(x * s, y * s);
    if (step.need_paths) ask_paths(*v, ctx, time);
    deliver(*v, step);
    gdk_drag_status(ctx, GDK_ACTION_COPY, time);
    return TRUE;
}

void on_leave(GtkWidget* web, GdkDragContext*, guint, gpointer p) {
    auto* v = static_cast<View*>(p);
    if (!v->dnd.inside()) return;
    g_signal_stop_emission_by_name(web, "drag-leave");
    v->dnd.leave();
    // One waiting idle call is enough, however many leaves come before it runs.
    if (v->leave_source) return;
    // A drop follows its leave at once; the leave only counts when no drop came.
    v->leave_source = g_idle_add(
        [](gpointer p) -> gboolean {
            auto* view = static_cast<View*>(p);
            // Cleared first because the source ends with this call; a stale id would make `~View`
            // remove a source that no longer exists.
            view->leave_source = 0;
            deliver(*view, view->dnd.flush_leave());
            return G_SOURCE_REMOVE;
        },
        v);
}

gboolean on_drop(GtkWidget* web, GdkDragContext* ctx, gint x, gint y, guint time, gpointer p) {
    auto* v = static_cast<View*>(p);
    if (!carries_files(ctx)) return FALSE;
    int s = gtk_widget_get_scale_factor(web);
    auto step = v->dnd.drop(x * s, y * s);
    deliver(*v, step);
    // Success without deletion: the source program keeps its files. When the paths are still to
    // come, the drag stays open and `on_data` finishes it.
    if (step.finished) gtk_drag_finish(ctx, TRUE, FALSE, time);
    if (step.need_paths) {
        v->drop_context = ctx;
        v->drop_time = time;
        ask_paths(*v, ctx, time);
    }
    return TRUE;
}

void on_data(GtkWidget* web, GdkDragContext* ctx, gint, gint, GtkSelectionData* data, guint, guint time, gpointer p) {
    auto* v = static_cast<View*>(p);
    if (!carries_files(ctx)) return;
    // Keeps the web view from handling the same data itself.
    g_signal_stop_emission_by_name(web, "drag-data-received");
    std::string text;
    if (data && gtk_selection_data_get_length(data) > 0) {
        const guchar* bytes = gtk_selection_data_get_data(data);
        text.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(gtk_selection_data_get_length(data)));
    }
    auto step = v->dnd.paths(fw::paths_from_uri_list(text));
    deliver(*v, step);
    // Data asked for while hovering arrives here too; only the context remembered by `on_drop` may
    // be finished, and only once, hence the reset.
    if (step.finished && v->drop_context == ctx) {
        gtk_drag_finish(ctx, TRUE, FALSE, v->drop_time ? v->drop_time : time);
        v->drop_context = nullptr;
    }
}

}  // namespace

// The handlers get the address of `v`, so the view must stay in place for as long as its web
// widget can send signals.
void connect_drag_drop(View& v) {
    GtkWidget* web = GTK_WIDGET(v.web);
    g_signal_connect(web, "drag-motion", G_CALLBACK(on_motion), &v);
    g_signal_connect(web, "drag-leave", G_CALLBACK(on_leave), &v);
    g_signal_connect(web, "drag-drop", G_CALLBACK(on_drop), &v);
    g_signal_connect(web, "drag-data-received", G_CALLBACK(on_data), &v);
}

}  // namespace vantry::platform::gtk
