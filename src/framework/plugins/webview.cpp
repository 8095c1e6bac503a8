/*
 * Lets pages open windows of their own under limits on label, address, size and number. The create
 * command turns the raw options into a checked WindowConfig, counts the windows already opened by
 * pages, and only then asks the app to create one. Failures from any of these steps meet in one
 * Status, so the calling window gets an event as well as the command's answer either way.
 */
#include "framework/plugins/webview.h"

#include <cctype>

#include "framework/app.h"
#include "framework/plugins/on_loop.h"
#include "framework/window_events.h"

namespace vantry::fw::plugins {

namespace {

bool valid_label(const std::string& label) {
    if (label.empty()) return false;
    // Read as unsigned char because std::isalnum is undefined for negative values, which plain
    // char can give for non-ASCII bytes.
    for (unsigned char c : label)
        if (!(std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_')) return false;
    return true;
}

// A page of our own: a relative path, never another scheme or host.
bool own_page(const std::string& url) {
    if (url.find("://") != std::string::npos || url.rfind("//", 0) == 0) return false;
    // A colon before the first slash would begin a scheme. So "data:x" is refused, while "a/b:c"
    // passes because its slash at 1 comes before its colon at 3.
    auto colon = url.find(':');
    auto slash = url.find('/');
    return colon == std::string::npos || (slash != std::string::npos && slash < colon);
}

}  // namespace

Result<WindowConfig> webview_config_from_options(const json& options) {
    if (!options.is_object()) return Err{"the window options must be an object"};
    WindowConfig c;
    try {
        // The JSON library throws on a wrongly typed value; the exception is turned into an error
        // result here so that callers need to handle only one kind of failure.
        c = window_config_from_json(options);
    } catch (const json::exception&) {
        return Err{"the window options hold a value of the wrong type"};
    }
    if (!valid_label(c.label))
        return Err{"window labels must be non-empty and hold only letters, digits, `-`, `/`, `:` and `_`"};
    // The default has to be filled in before the own_page check and the window's creation, which
    // both use c.url.
    if (c.url.empty()) c.url = "index.html";
    if (!own_page(c.url)) return Err{"windows may only load the program's own pages"};
    // Written as !(x > 0) so that NaN is refused too; x <= 0 would let it through.
    if (!(c.width > 0) || !(c.height > 0)) return Err{"window sizes must be greater than zero"};
    return c;
}

// The program opens one window of its own from the pages (the notifier); a page that kept
// asking for more would fill the screen and the memory.
constexpr size_t kMaxPageWindows = 4;

size_t page_created_windows(App& app) {
    auto labels = on_loop<json>(app, [&app]() -> Result<json> { return json(app.backend().window_labels()); });
    if (!labels) return 0;
    size_t n = 0;
    for (const auto& l : labels.value()) {
        bool configured = false;
        // A window counts as opened by a page when its label matches none of the configured
        // windows.
        for (const auto& w : app.context().windows) configured |= w.label == l.get<std::string>();
        n += configured ? 0 : 1;
    }
    return n;
}

Plugin webview_plugin() {
    Plugin p;
    p.name = "webview";
    p.commands["create_webview_window"] = [](App& app, const Invocation& inv) {
        auto it = inv.args.find("options");
        json options = it == inv.args.end() ? json(nullptr) : *it;
        // Taken from the raw options, since the error event must name the window even when no
        // config could be built. It is empty if the label is missing or not a string.
        std::string label = options.is_object() && options.contains("label") && options["label"].is_string()
                                ? options["label"].get<std::string>()
                                : std::string();
        auto config = webview_config_from_options(options);
        // With 4 page windows open the fifth request fails here. Invalid options skip the count
        // and keep their own error.
        if (config && page_created_windows(app) >= kMaxPageWindows)
            config = Err{"too many windows: at most " + std::to_string(kMaxPageWindows) + " may be opened from the pages"};
        Status st = config ? app.create_window(config.value()) : Status(Err{config.error()});
        if (!st) {
            app.emit_to(inv.window, events::kWebviewError, {{"label", label}, {"error", st.error()}});
            return inv.reject(st.error());
        }
        app.emit_to(inv.window, events::kWebviewCreated, {{"label", label}});
        inv.resolve(nullptr);
    };
    p.commands["get_all_webviews"] = [](App& app, const Invocation& inv) {
        // One web view per window here: the same labels.
        inv.answer(on_loop<json>(app, [&app]() -> Result<json> { return json(app.backend().window_labels()); }));
    };
    return p;
}

}  // namespace vantry::fw::plugins
