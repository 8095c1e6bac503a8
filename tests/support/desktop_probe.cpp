// What the desktop tests need of the session that the program runs in:
//   desktop_probe portal N   owns a stand-in settings portal answering colour scheme N, prints
//                            "ready" once it is on the bus, then announces each number read
//                            from its standard input; ends when the input closes.
//   desktop_probe clipboard  prints the clipboard's text, read through GTK.
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/standin_portal.h"

namespace {

gboolean on_input(GIOChannel* channel, GIOCondition, gpointer data) {
    auto* portal = static_cast<vantry::testing::StandInPortal*>(data);
    gchar* line = nullptr;
    GIOStatus status = g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr);
    if (status == G_IO_STATUS_NORMAL && line) {
        portal->announce(static_cast<uint32_t>(std::strtoul(line, nullptr, 10)));
        g_dbus_connection_flush_sync(portal->bus, nullptr, nullptr);
        std::printf("announced %s", line);
        std::fflush(stdout);
    }
    g_free(line);
    if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
        g_main_loop_quit(static_cast<GMainLoop*>(g_object_get_data(G_OBJECT(portal->bus), "loop")));
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

int serve_portal(uint32_t initial) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    vantry::testing::StandInPortal portal(initial);
    if (!portal.bus) return 1;
    g_object_set_data(G_OBJECT(portal.bus), "loop", loop);
    while (!portal.owned) g_main_context_iteration(nullptr, TRUE);
    std::printf("ready\n");
    std::fflush(stdout);
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input, &portal);
    g_main_loop_run(loop);
    g_io_channel_unref(input);
    g_main_loop_unref(loop);
    return 0;
}

int print_clipboard() {
    if (!gtk_init_check(nullptr, nullptr)) return 1;
    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    if (!text) return 2;
    std::fputs(text, stdout);
    g_free(text);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "portal") == 0) return serve_portal(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)));
    if (argc == 2 && std::strcmp(argv[1], "clipboard") == 0) return print_clipboard();
    std::fprintf(stderr, "usage: desktop_probe portal N | desktop_probe clipboard\n");
    return 64;
}
