// The GTK backend's shared parts: one window per label, each hosting one web view.
#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>

#include "framework/backend.h"
#include "framework/backends/gtk/gtk_color_scheme.h"
#include "framework/drag_drop.h"

namespace vantry::platform::gtk {

// The user's languages as web language tags ("fr-FR", "fr"), from GLib's reading of the environment.
std::vector<std::string> preferred_languages();

class GtkBackend;
class GtkTray;

struct View {
    GtkBackend* backend = nullptr;
    std::string label;
    GtkWindow* window = nullptr;
    WebKitWebView* web = nullptr;
    std::vector<GtkWidget*> edges;  // resize strips of a frameless window
    bool resizable = true;
    bool maximized = false;
    bool minimized = false;
    uint64_t pending_close = 0;  // id of the close request the page was asked about
    // A size asked for and not yet configured: GTK reports the old size until the X server
    // answers, so centring right after a resize must use this one.
    int asked_width = 0, asked_height = 0;

    // The last button press on the page, which start_dragging hands to the window manager.
    guint press_button = 0;
    double press_x_root = 0, press_y_root = 0;
    guint32 press_time = 0;

    fw::DragDropTracker dnd;
    GdkDragContext* drop_context = nullptr;
    guint32 drop_time = 0;
    guint leave_source = 0;

    ~View();
};

class GtkBackend : public fw::Backend {
public:
    GtkBackend();
    ~GtkBackend() override;

    void attach(const fw::Context& ctx) override { ctx_ = &ctx; }
    void run(const std::function<void()>& on_ready) override;
    void finish_web_processes();
    void post(std::function<void()> task) override;
    void quit() override { gtk_main_quit(); }
    void set_message_handler(fw::PageMessageHandler handler) override { handler_ = std::move(handler); }
    void set_window_events(fw::WindowEvents events) override { events_ = std::move(events); }

    Status create_window(const fw::WindowConfig& c) override;
    Result<json> window_op(const std::string& label, fw::WindowOp op, const json& arg) override;
    std::vector<std::string> window_labels() override;
    void deliver(const std::string& label, const json& message) override;

    void show_dialog(const std::string& parent_label, const fw::DialogRequest& request,
                     std::function<void(Result<json>)> done) override;
    Status set_tray(const fw::TrayOptions& spec) override;
    Status remove_tray(const std::string& id) override;

    // Sets up GTK and the web context without running the loop (tests drive the loop).
    void init();
    // A close request from the window system or the page: the page decides, else it closes.
    void request_close(View& v);
    void destroy_view(const std::string& label);
    void page_reset(const std::string& label);
    bool emit_to(const std::string& label, const char* event, const json& payload);
    View* find(const std::string& label);
    GtkTray* tray(const std::string& id);

    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer self);

private:
    void make_web_context();
    static void on_scheme_request(WebKitURISchemeRequest* req, gpointer self);
    std::string label_of(WebKitWebView* web);
    std::string tray_icon_path();
    // The embedded application icon, decoded once; null when there is none.
    GdkPixbuf* app_icon();
    GdkPixbuf* app_icon_ = nullptr;
    bool app_icon_tried_ = false;

    const fw::Context* ctx_ = nullptr;
    bool initialised_ = false;
    std::unique_ptr<ColorSchemeFollower> color_scheme_;
    fw::PageMessageHandler handler_;
    fw::WindowEvents events_;
    WebKitWebContext* web_context_ = nullptr;
    std::map<std::string, std::unique_ptr<View>> views_;
    std::map<std::string, std::unique_ptr<GtkTray>> trays_;
    uint64_t next_close_request_ = 1;
};

// Window pieces, one file each.
void connect_window_state(View& v);
void add_resize_edges(View& v, GtkWidget* content);
void connect_drag_drop(View& v);
json monitor_json(GdkMonitor* monitor);

}  // namespace vantry::platform::gtk
