#include "framework/backends/gtk/gtk_backend.h"

#include <algorithm>
#include <libsoup/soup.h>

#include "framework/protocol.h"
#include "framework/backends/gtk/gtk_internal.h"
#include "framework/backends/gtk/gtk_tray.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace vantry::platform {

namespace gtk {

View::~View() {
    if (leave_source) g_source_remove(leave_source);
}

GtkBackend::GtkBackend() = default;

GtkBackend::~GtkBackend() {
    g_clear_object(&app_icon_);
    trays_.clear();
    for (auto& [label, v] : views_)
        if (v->window) gtk_widget_destroy(GTK_WIDGET(v->window));
    views_.clear();
}

void GtkBackend::init() {
    if (initialised_) return;
    initialised_ = true;
    gtk_init(nullptr, nullptr);
    color_scheme_ = std::make_unique<ColorSchemeFollower>();
    make_web_context();
}

void GtkBackend::run(const std::function<void()>& on_ready) {
    init();
    auto* ready = new std::function<void()>(on_ready);
    g_idle_add(
        [](gpointer p) -> gboolean {
            auto* f = static_cast<std::function<void()>*>(p);
            (*f)();
            delete f;
            return G_SOURCE_REMOVE;
        },
        ready);
    gtk_main();
    trays_.clear();
    for (auto& [label, v] : views_)
        if (v->window) gtk_widget_destroy(GTK_WIDGET(v->window));
    views_.clear();
    finish_web_processes();
}

// The web view's helper processes commit local storage a moment after the pages wrote it.
// Releasing the context lets them finish and end; the program waits for that (at most 3 s)
// so that an ended program has its storage on disk.
void GtkBackend::finish_web_processes() {
    if (!web_context_) return;
    g_clear_object(&web_context_);
    gint64 deadline = g_get_monotonic_time() + 3 * G_USEC_PER_SEC;
    while (has_child_processes() && g_get_monotonic_time() < deadline) {
        // The helpers hear of the release through this thread's main context.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(10 * 1000);
    }
}

void GtkBackend::post(std::function<void()> task) {
    auto* f = new std::function<void()>(std::move(task));
    // Always queued for the loop: an invoke would run the task at once on the calling thread
    // while no loop owns the context yet, and a quit asked for during start-up would be lost.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
            (*static_cast<std::function<void()>*>(p))();
            return G_SOURCE_REMOVE;
        },
        f, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

std::vector<std::string> GtkBackend::window_labels() {
    std::vector<std::string> out;
    for (auto& [l, v] : views_) out.push_back(l);
    return out;
}

void GtkBackend::deliver(const std::string& label, const json& message) {
    View* v = find(label);
    if (!v) return;
    std::string js = "window.dispatchEvent(new CustomEvent('vantry:event',{detail:" +
                     message.dump(-1, ' ', false, json::error_handler_t::replace) + "}))";
    webkit_web_view_evaluate_javascript(v->web, js.c_str(), static_cast<gssize>(js.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

bool GtkBackend::emit_to(const std::string& label, const char* event, const json& payload) {
    return events_.emit_to && events_.emit_to(label, event, payload);
}

View* GtkBackend::find(const std::string& label) {
    auto it = views_.find(label);
    return it == views_.end() ? nullptr : it->second.get();
}

std::string GtkBackend::label_of(WebKitWebView* web) {
    for (auto& [l, v] : views_)
        if (v->web == web) return l;
    return {};
}

void GtkBackend::make_web_context() {
    std::string id = ctx_ ? ctx_->identifier : "vantry";
    std::string data = webview_data_dir(id);
    std::string cache = app_cache_dir(id) + "/webview";
    // Local storage holds the user's settings, history and library: no one else may read it.
    for (const auto& dir : {app_local_data_dir(id), data, app_cache_dir(id), cache})
        if (auto made = platform::make_private_dir(dir); !made) g_warning("%s", made.error().c_str());
    // One persistent data manager for every window: local storage survives restarts.
    g_autoptr(WebKitWebsiteDataManager) dm = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                   "base-cache-directory", cache.c_str(), nullptr);
    web_context_ = webkit_web_context_new_with_website_data_manager(dm);
    // Our pages come from memory and never navigate: no page or resource caches to keep.
    webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(web_context_, fw::kScheme, on_scheme_request, this, nullptr);
    auto* sm = webkit_web_context_get_security_manager(web_context_);
    webkit_security_manager_register_uri_scheme_as_secure(sm, fw::kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(sm, fw::kScheme);
    // The pages' language comes from the user's environment, not from the C library's locale,
    // which falls back to English wherever the French locale was never generated.
    auto languages = preferred_languages();
    std::vector<const char*> list;
    for (auto& l : languages) list.push_back(l.c_str());
    list.push_back(nullptr);
    if (!languages.empty()) webkit_web_context_set_preferred_languages(web_context_, list.data());
}

std::vector<std::string> preferred_languages() {
    std::vector<std::string> out;
    for (const char* const* n = g_get_language_names(); n && *n; ++n) {
        std::string tag(*n);
        tag = tag.substr(0, tag.find_first_of(".@"));
        if (tag.empty() || tag == "C" || tag == "POSIX") continue;
        for (auto& c : tag)
            if (c == '_') c = '-';
        if (std::find(out.begin(), out.end(), tag) == out.end()) out.push_back(tag);
    }
    return out;
}

void GtkBackend::on_scheme_request(WebKitURISchemeRequest* req, gpointer self_p) {
    auto* self = static_cast<GtkBackend*>(self_p);
    const char* path = webkit_uri_scheme_request_get_path(req);
    auto r = fw::serve_page_request(*self->ctx_, path ? path : "");
    if (!r) {
        g_autoptr(GError) err = g_error_new_literal(g_quark_from_static_string("vantry"), 404, r.error().c_str());
        webkit_uri_scheme_request_finish_error(req, err);
        return;
    }
    auto& page = r.value();
    gsize len = page.body.size();
    gpointer copy = g_memdup2(page.body.data(), len);
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_data(copy, static_cast<gssize>(len), g_free);
    g_autoptr(WebKitURISchemeResponse) resp = webkit_uri_scheme_response_new(stream, static_cast<gint64>(len));
    webkit_uri_scheme_response_set_content_type(resp, page.content_type.c_str());
    webkit_uri_scheme_response_set_status(resp, 200, nullptr);
    SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(h, "Content-Type", page.content_type.c_str());
    if (!page.csp.empty()) soup_message_headers_append(h, "Content-Security-Policy", page.csp.c_str());
    webkit_uri_scheme_response_set_http_headers(resp, h);
    webkit_uri_scheme_request_finish_with_response(req, resp);
}

gboolean GtkBackend::on_message(WebKitUserContentManager* ucm, JSCValue* value, WebKitScriptMessageReply* reply,
                                gpointer self_p) {
    auto* self = static_cast<GtkBackend*>(self_p);
    auto* web = static_cast<WebKitWebView*>(g_object_get_data(G_OBJECT(ucm), "vantry-view"));
    fw::PageMessage m;
    m.label = web ? self->label_of(web) : "";
    const char* uri = web ? webkit_web_view_get_uri(web) : nullptr;
    std::string origin = std::string(fw::kScheme) + "://" + fw::kHost + "/";
    m.from_our_pages = uri && std::string(uri).rfind(origin, 0) == 0;
    if (jsc_value_is_string(value)) {
        g_autofree char* s = jsc_value_to_string(value);
        m.text = s ? s : "";
    }
    // Both references go back on the loop's thread, with the answer (the reply may be given
    // from any thread; these objects are the loop's).
    JSCContext* jsctx = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
    webkit_script_message_reply_ref(reply);
    fw::PageReply answer = [self, jsctx, reply](const std::string& text) {
        self->post([jsctx, reply, text] {
            g_autoptr(JSCContext) context = jsctx;
            g_autoptr(JSCValue) v = jsc_value_new_string(context, text.c_str());
            webkit_script_message_reply_return_value(reply, v);
            webkit_script_message_reply_unref(reply);
        });
    };
    if (self->handler_) self->handler_(std::move(m), std::move(answer));
    else answer("{\"err\":\"no command handler\"}");
    return TRUE;
}

}  // namespace gtk

bool gtk_can_start() { return gtk_init_check(nullptr, nullptr); }

std::unique_ptr<fw::Backend> make_gtk_backend() { return std::make_unique<gtk::GtkBackend>(); }

}  // namespace vantry::platform
