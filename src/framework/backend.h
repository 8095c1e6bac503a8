// The one seam between the framework and a windowing system. The GTK backend runs the
// real program; the headless backend serves the same pages to a test browser.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/context.h"
#include "framework/dialog_request.h"
#include "framework/tray_options.h"
#include "framework/window_config.h"
#include "util/json.h"
#include "util/result.h"

namespace vantry::fw {

// A message from a page: the label comes from the web view that sent it, never from the text.
struct PageMessage {
    std::string label;
    bool from_our_pages = false;  // the sender's document is served by our own scheme
    std::string text;             // JSON: {"cmd": ..., "args": {...}}
};
using PageReply = std::function<void(const std::string& json_text)>;
using PageMessageHandler = std::function<void(PageMessage, PageReply)>;

enum class WindowOp {
    show,
    hide,
    unminimize,
    set_focus,
    minimize,
    toggle_maximize,
    close,  // a close request the page may intercept; arg {requestId} confirms a pending one
    destroy,
    is_visible,
    is_maximized,
    start_dragging,
    set_size,      // arg {width, height} logical
    set_min_size,  // arg {width, height} or null
    outer_size,
    inner_size,
    scale_factor,
    center,
    set_position,  // arg {x, y} physical
    outer_position,
    current_monitor,
    primary_monitor,
    is_minimized,
    is_focused,
    inner_position,
    set_theme,  // arg "light", "dark" or null: the look of the native parts the page opens (its drop-down lists); null follows the desktop
    set_background_color,  // arg {red, green, blue, alpha}, 0 to 255: what shows where the page has not drawn
};

// What a backend reports back to the app about its windows (loop thread).
struct WindowEvents {
    // Sends an event to one window's page; false when that page does not listen to it.
    std::function<bool(const std::string& label, const std::string& event, const json& payload)> emit_to;
    // The window's page is gone (new document or window destroyed): its listeners are void.
    std::function<void(const std::string& label)> page_reset;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Called once by the app before run: the pages and policy to serve.
    virtual void attach(const Context& context) = 0;
    // Runs the event loop; on_ready is called on the loop thread once it is ready.
    virtual void run(const std::function<void()>& on_ready) = 0;
    // Safe from any thread, never blocks.
    virtual void post(std::function<void()> task) = 0;
    virtual void quit() = 0;
    virtual void set_message_handler(PageMessageHandler handler) = 0;
    // Loop thread only.
    virtual Status create_window(const WindowConfig& config) = 0;
    virtual Result<json> window_op(const std::string& label, WindowOp op, const json& arg) = 0;
    virtual std::vector<std::string> window_labels() = 0;
    // Hands one event message to a window's page; loop thread only.
    virtual void deliver(const std::string& label, const json& message) = 0;

    // Set once by the app before run.
    virtual void set_window_events(WindowEvents) {}
    // Loop thread only; done is called once, on the loop thread, when the user has answered.
    virtual void show_dialog(const std::string& /*parent_label*/, const DialogRequest&,
                             std::function<void(Result<json>)> done) {
        done(Err{"dialogs are not available"});
    }
    // Creates the tray icon or replaces its texts and menu; loop thread only.
    virtual Status set_tray(const TrayOptions&) { return Err{"tray icons are not available"}; }
    virtual Status remove_tray(const std::string&) { return Err{"tray icons are not available"}; }
};

}  // namespace vantry::fw
