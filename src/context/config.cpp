/*
 * Turns the compiled-in constants into the window settings and the updater's JSON that
 * ApplicationContext puts in the context.
 */
#include "context/config.h"

namespace vantry::context {

fw::WindowConfig main_window_config() {
    fw::WindowConfig w;
    w.label = "main";
    w.url = "index.html";
    w.title = "Vantry";
    w.width = 1280;
    w.height = 800;
    w.min_width = 960;
    w.min_height = 600;
    w.center = true;
    w.decorations = false;
    // Created hidden, so other code has to show it.
    w.visible = false;
    w.shadow = true;
    w.background = fw::Rgba{244, 244, 246, 255};
    w.focus = true;
    w.drag_drop = true;
    return w;
}

json updater_config() {
    // Endpoints is a list even with a single address.
    return json{{"endpoints", json::array({std::string(kUpdateEndpoint)})}, {"pubkey", std::string(kUpdatePubkey)}};
}

}  // namespace vantry::context
