// Resizing a frameless window: thin input strips over the page's border hand a press to the
// window manager's resize.
#include "framework/backends/gtk/gtk_internal.h"
#include "framework/backends/gtk/resize_edges.h"

namespace vantry::platform::gtk {

namespace {

// Works in window coordinates, so one rule serves all the strips. Where two strips overlap in a
// corner, either one finds the same edge, whichever lies on top.
std::optional<GdkWindowEdge> edge_of(View& v, GtkWidget* strip, double x, double y) {
    int wx = 0, wy = 0;
    gtk_widget_translate_coordinates(strip, GTK_WIDGET(v.window), static_cast<int>(x), static_cast<int>(y), &wx, &wy);
    int width = 0, height = 0;
    gtk_window_get_size(v.window, &width, &height);
    return edge_at(wx, wy, width, height);
}

gboolean on_motion(GtkWidget* strip, GdkEventMotion* e, gpointer p) {
    auto edge = edge_of(*static_cast<View*>(p), strip, e->x, e->y);
    g_autoptr(GdkCursor) cursor =
        gdk_cursor_new_from_name(gdk_window_get_display(e->window), edge ? edge_cursor(*edge) : "default");
    // The GDK window keeps its own reference to the cursor, so the local one may go at the end of
    // the function.
    gdk_window_set_cursor(e->window, cursor);
    return TRUE;
}

gboolean on_press(GtkWidget* strip, GdkEventButton* e, gpointer p) {
    auto* v = static_cast<View*>(p);
    // Only a single left press starts a resize; the extra event GDK sends for a double click has
    // another type. A maximized window is not resized from its border.
    if (e->type != GDK_BUTTON_PRESS || e->button != 1 || v->maximized) return FALSE;
    auto edge = edge_of(*v, strip, e->x, e->y);
    if (!edge) return FALSE;
    // The window manager takes over from here and needs the position on the screen, not in the
    // strip, with the time of the press.
    gtk_window_begin_resize_drag(v->window, *edge, static_cast<gint>(e->button), static_cast<gint>(e->x_root),
                                 static_cast<gint>(e->y_root), e->time);
    return TRUE;
}

// An event box with no visible window catches input without painting over the page. A size of -1
// sets no minimum, and the fill alignment stretches the strip along its side.
GtkWidget* strip(View& v, GtkAlign halign, GtkAlign valign, int width, int height) {
    GtkWidget* box = gtk_event_box_new();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
    gtk_event_box_set_above_child(GTK_EVENT_BOX(box), TRUE);
    gtk_widget_set_halign(box, halign);
    gtk_widget_set_valign(box, valign);
    gtk_widget_set_size_request(box, width, height);
    gtk_widget_add_events(box, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_ENTER_NOTIFY_MASK);
    g_signal_connect(box, "motion-notify-event", G_CALLBACK(on_motion), &v);
    g_signal_connect(box, "enter-notify-event",
                     G_CALLBACK(+[](GtkWidget* w, GdkEventCrossing* e, gpointer p) -> gboolean {
                         // The pointer can enter a strip and stop there, so entering sets the
                         // cursor as a movement would. `on_motion` reads only these three fields;
                         // the others stay zero.
                         GdkEventMotion m{};
                         m.window = e->window;
                         m.x = e->x;
                         m.y = e->y;
                         return on_motion(w, &m, p);
                     }),
                     &v);
    g_signal_connect(box, "button-press-event", G_CALLBACK(on_press), &v);
    return box;
}

}  // namespace

// The strips go in as overlay children, above the overlay's main child, so they get the pointer
// first along the border.
void add_resize_edges(View& v, GtkWidget* overlay) {
    GtkWidget* strips[] = {
        strip(v, GTK_ALIGN_FILL, GTK_ALIGN_START, -1, kEdgeBorder),
        strip(v, GTK_ALIGN_FILL, GTK_ALIGN_END, -1, kEdgeBorder),
        strip(v, GTK_ALIGN_START, GTK_ALIGN_FILL, kEdgeBorder, -1),
        strip(v, GTK_ALIGN_END, GTK_ALIGN_FILL, kEdgeBorder, -1),
    };
    for (GtkWidget* s : strips) {
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay), s);
        v.edges.push_back(s);
    }
}

}  // namespace vantry::platform::gtk
