// Native dialogs, shown without blocking the loop; each answers once when the user is done.
#include "framework/backends/gtk/gtk_internal.h"

namespace vantry::platform::gtk {

namespace {

using Done = std::function<void(Result<json>)>;

// Travels as the signal's user data from the moment the dialog is shown; the response handler
// takes ownership and frees it, so a dialog must answer exactly once.
struct Pending {
    Done done;
    bool multiple = false;
};

// A filter without a name is labelled by its patterns: extensions png and jpg give "*.png, *.jpg".
// The chooser takes over each new filter's floating reference, so none is released here.
void add_filters(GtkFileChooser* chooser, const std::vector<fw::FileFilter>& filters) {
    for (const auto& f : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        std::string name = f.name;
        for (const auto& ext : f.extensions) {
            gtk_file_filter_add_pattern(filter, fw::extension_glob(ext).c_str());
            if (f.name.empty()) name += (name.empty() ? "*." : ", *.") + ext;
        }
        gtk_file_filter_set_name(filter, name.c_str());
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

// An existing folder is simply opened. Otherwise the path is split: for a save, "/home/u/out.txt"
// opens /home/u and proposes out.txt. A bare "out.txt" has the dirname ".", which does exist, so
// the test for a slash keeps the chooser from jumping to the program's working directory; the name
// is still proposed.
void set_default_path(GtkFileChooser* chooser, const fw::DialogRequest& r) {
    if (!r.default_path) return;
    const std::string& path = *r.default_path;
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    g_autofree gchar* dir = g_path_get_dirname(path.c_str());
    g_autofree gchar* base = g_path_get_basename(path.c_str());
    if (g_file_test(dir, G_FILE_TEST_IS_DIR) && path.find('/') != std::string::npos)
        gtk_file_chooser_set_current_folder(chooser, dir);
    // Save proposes the name; open only starts in the folder.
    if (r.kind == fw::DialogRequest::Kind::save && base && base[0] && std::string(base) != "/" &&
        std::string(base) != ".")
        gtk_file_chooser_set_current_name(chooser, base);
}

void on_file_response(GtkDialog* dialog, gint response, gpointer p) {
    // Owning the request from the first line frees it on every way out.
    std::unique_ptr<Pending> pending(static_cast<Pending*>(p));
    std::vector<std::string> paths;
    // Cancel, Escape and closing the window all leave `paths` empty, and that empty list is still
    // answered.
    if (response == GTK_RESPONSE_ACCEPT) {
        // The list and the names it holds are ours.
        auto free_names = [](GSList* l) { g_slist_free_full(l, g_free); };
        std::unique_ptr<GSList, decltype(free_names)> files(gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog)), free_names);
        for (GSList* f = files.get(); f; f = f->next) paths.emplace_back(static_cast<char*>(f->data));
    }
    // The names are copied out before this, since the chooser cannot be asked afterwards. The
    // dialog is gone before `done` runs, so a callback that opens another one does not stack it on
    // this one.
    gtk_widget_destroy(GTK_WIDGET(dialog));  // made for this one answer
    pending->done(fw::open_answer(paths, pending->multiple));
}

// Without a parent, or with one that has no GDK window yet, the primary monitor counts, and the
// first monitor where none is marked primary. A working area of 1920 by 1040 gives 1728 by 936; no
// monitor at all gives a zero size, which the caller takes as no limit.
GdkRectangle dialog_room(GtkWindow* parent) {
    GdkDisplay* display = gdk_display_get_default();
    GdkWindow* over = parent ? gtk_widget_get_window(GTK_WIDGET(parent)) : nullptr;
    GdkMonitor* monitor = over ? gdk_display_get_monitor_at_window(display, over) : gdk_display_get_primary_monitor(display);
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area{0, 0, 0, 0};
    if (monitor) gdk_monitor_get_workarea(monitor, &area);
    // The file chooser sizes itself from the font alone; nine tenths of the screen's working area
    // leave its title bar and buttons on screen.
    return GdkRectangle{area.x, area.y, area.width * 9 / 10, area.height * 9 / 10};
}

void show_file_dialog(GtkWindow* parent, const fw::DialogRequest& r, Done done) {
    bool save = r.kind == fw::DialogRequest::Kind::save;
    GtkFileChooserAction action = save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                       : (r.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN);
    // A dialog of our own rather than the native wrapper, so that it can be sized to the screen.
    // Without a title of the page's, the product's name, never the program's file name.
    GtkWidget* dialog = gtk_file_chooser_dialog_new(r.title.empty() ? "Vantry" : r.title.c_str(), parent, action,
                                                    g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL,
                                                    g_dgettext("gtk30", save ? "_Save" : "_Open"), GTK_RESPONSE_ACCEPT,
                                                    nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    GdkRectangle room = dialog_room(parent);
    if (room.width > 0 && room.height > 0) {
        GdkGeometry most{};
        most.max_width = room.width;
        most.max_height = room.height;
        gtk_window_set_geometry_hints(GTK_WINDOW(dialog), nullptr, &most, GDK_HINT_MAX_SIZE);
    }
    gtk_window_set_position(GTK_WINDOW(dialog), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, !save && r.multiple);
    if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (!r.directory) add_filters(chooser, r.filters);
    set_default_path(chooser, r);
    gtk_window_set_modal(GTK_WINDOW(dialog), parent != nullptr);
    // `multiple` must match what the chooser was told above, because the answer is built from it.
    // From the connect on, the response handler owns this object.
    auto* pending = new Pending{std::move(done), !save && r.multiple};
    g_signal_connect(dialog, "response", G_CALLBACK(on_file_response), pending);
    // Returns at once; the answer comes later through the response signal on the running loop.
    gtk_widget_show(dialog);
}

void show_message(GtkWindow* parent, const fw::DialogRequest& r, Done done) {
    GtkMessageType type = r.level == "error" ? GTK_MESSAGE_ERROR : (r.level == "warning" ? GTK_MESSAGE_WARNING : GTK_MESSAGE_INFO);
    // The text goes through "%s" so that a percent sign in a page's message is not read as a
    // format. With a label of the page's own, the stock button is left out and the one added below
    // sends the same `GTK_RESPONSE_OK`, so the handler need not tell them apart.
    GtkWidget* dialog = gtk_message_dialog_new(parent, parent ? GTK_DIALOG_MODAL : GtkDialogFlags(0), type,
                                               r.ok_label.empty() ? GTK_BUTTONS_OK : GTK_BUTTONS_NONE, "%s",
                                               r.message.c_str());
    if (!r.ok_label.empty()) gtk_dialog_add_button(GTK_DIALOG(dialog), r.ok_label.c_str(), GTK_RESPONSE_OK);
    gtk_window_set_title(GTK_WINDOW(dialog), r.title.empty() ? "Vantry" : r.title.c_str());
    auto* pending = new Pending{std::move(done), false};
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer p) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(p));
        gtk_widget_destroy(GTK_WIDGET(d));
        // True only for the OK button; dismissing the dialog in another way answers false, not an
        // error.
        pending->done(json(response == GTK_RESPONSE_OK));
    }), pending);
    gtk_widget_show(dialog);
}

}  // namespace

void GtkBackend::show_dialog(const std::string& parent_label, const fw::DialogRequest& request,
                             std::function<void(Result<json>)> done) {
    View* v = find(parent_label);
    // An unknown label or a hidden window gives no parent: the dialog is still shown, but on its
    // own and not modal, rather than tied to a window the user cannot see.
    GtkWindow* parent = v && gtk_widget_get_visible(GTK_WIDGET(v->window)) ? v->window : nullptr;
    if (request.kind == fw::DialogRequest::Kind::message) show_message(parent, request, std::move(done));
    else show_file_dialog(parent, request, std::move(done));
}

}  // namespace vantry::platform::gtk
