// The start-up benchmark's yardstick: the least a GTK 3 + WebKitGTK program does to show a page.
// A hidden 1280x800 window loads a one-line page and is shown once the load has finished, as the
// program's window is shown once its page has rendered. Its title is "vantry-minimal".
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer window) {
    if (event == WEBKIT_LOAD_FINISHED) gtk_widget_show(GTK_WIDGET(window));
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "vantry-minimal");
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget* web = webkit_web_view_new();
    // The same setting as the program's windows, so both draw the same way.
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(web)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(web, "load-changed", G_CALLBACK(on_load_changed), window);
    gtk_container_add(GTK_CONTAINER(window), web);
    gtk_widget_show(web);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(web),
                              "<!doctype html><meta charset=\"utf-8\"><title>minimal</title><p>Ready.</p>", nullptr);
    gtk_main();
    return 0;
}
