/*
 * Performs HTTP requests with libcurl and follows redirects itself, one fresh request per hop, so
 * the caller can refuse a target before it is contacted. http_perform blocks while curl calls
 * on_header, on_write and on_progress, which share one Transfer for the hop. They collect the
 * head, pass it on once ahead of the body, and stop the transfer when the caller wants out.
 * parse_url splits addresses with curl's own parser.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace vantry::platform {

namespace {

// curl's global setup must finish before other calls; with call_once, simultaneous first callers
// wait for the one doing it.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string lower(std::string s) {
    // Taking unsigned char matters: std::tolower is undefined for the negative values a plain char
    // can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

struct UrlHandle {
    CURLU* h = curl_url();
    ~UrlHandle() { curl_url_cleanup(h); }
    std::optional<std::string> get(CURLUPart part, unsigned flags = 0) const {
        char* v = nullptr;
        if (curl_url_get(h, part, &v, flags) != CURLUE_OK || !v) return std::nullopt;
        std::string s(v);
        curl_free(v);
        return s;
    }
};

bool is_redirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// State of a single hop; a redirect starts over with a new one.
struct Transfer {
    const HttpCallbacks* cb;
    CURL* easy;
    HttpHead head;
    bool head_sent = false;
    bool follow = true;
    bool first_write = true;
    bool redirecting = false;
    bool stopped = false;

    bool has_location() const {
        for (auto& h : head.headers)
            if (h.first == "location") return true;
        return false;
    }
    void read_status() { curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &head.status); }
    // Reached from the header, body and final steps; the flag lets on_head run once at most.
    void send_head() {
        if (head_sent) return;
        head_sent = true;
        read_status();
        if (cb->on_head) cb->on_head(head);
    }
};

size_t on_header(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string line(data, size * n);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line (after 100 Continue too): headers start afresh.
        t->head.headers.clear();
        auto sp = line.find(' ');
        // "HTTP/1.1 404 Not Found" has spaces at 8 and 12, leaving "Not Found". A status line
        // without a second space gives an empty text.
        auto sp2 = sp == std::string::npos ? sp : line.find(' ', sp + 1);
        t->head.status_text = sp2 == std::string::npos ? "" : trim(line.substr(sp2 + 1));
        return size * n;
    }
    if (trim(line).empty()) {
        // End of a header block: the head is known unless it is an interim or followed answer.
        t->read_status();
        // A redirect that will be followed is held back from the caller, but one without a
        // Location header is a final answer and is passed on.
        bool followed = t->follow && is_redirect(t->head.status) && t->has_location();
        if (t->head.status >= 200 && !followed) t->send_head();
        return size * n;
    }
    auto colon = line.find(':');
    if (colon != std::string::npos) t->head.headers.emplace_back(lower(trim(line.substr(0, colon))), trim(line.substr(colon + 1)));
    return size * n;
}

size_t on_write(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    if (t->first_write) {
        t->first_write = false;
        t->read_status();
        t->redirecting = t->follow && is_redirect(t->head.status) && t->has_location();
    }
    if (t->redirecting) return size * n;  // a redirect's own body is dropped
    t->send_head();
    // The flag lets http_perform tell the caller's own stop from a write error of another kind.
    if (t->cb->on_body && !t->cb->on_body(std::string_view(data, size * n))) {
        t->stopped = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return size * n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // A non-zero result makes curl end with CURLE_ABORTED_BY_CALLBACK, reported as a cancelled
    // request.
    return t->cb->cancelled && t->cb->cancelled() ? 1 : 0;
}

}  // namespace

std::optional<UrlParts> parse_url(std::string_view url) {
    global_init();
    UrlHandle u;
    // A NUL would cut the C string short, and the parts would then describe a different address.
    if (!u.h || url.find('\0') != std::string_view::npos) return std::nullopt;
    if (curl_url_set(u.h, CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return std::nullopt;
    UrlParts p;
    auto scheme = u.get(CURLUPART_SCHEME);
    auto host = u.get(CURLUPART_HOST);
    auto full = u.get(CURLUPART_URL);
    if (!scheme || !host || !full) return std::nullopt;
    p.scheme = lower(*scheme);
    p.host = lower(*host);
    p.port = u.get(CURLUPART_PORT).value_or("");
    p.url = *full;
    return p;
}

Status http_perform(const HttpRequest& request, const HttpCallbacks& cb) {
    global_init();
    std::string url = request.url;
    std::string method = request.method;
    std::optional<std::string> body = request.body;
    // hop counts the redirects already followed. With max_redirects 2, hops 0 and 1 may redirect
    // and a redirect on hop 2 is an error. With 0, a redirect is returned as the answer.
    for (int hop = 0;; ++hop) {
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
        if (!easy) return Err{"could not start an HTTP request"};
        CURL* c = easy.get();
        Transfer t{&cb, c, {}};
        t.follow = request.max_redirects > 0;

        curl_slist* headers = nullptr;
        for (auto& [k, v] : request.headers) headers = curl_slist_append(headers, (k + ": " + v).c_str());
        // curl uses the list without copying it, so it has to live until the transfer ends.
        std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_guard(headers, curl_slist_free_all);

        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        // Keeps curl from using signals for timeouts, which does not suit a program with threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        // Must stay off, or curl would contact the target before check_redirect sees it.
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms);
        if (request.timeout_ms > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.timeout_ms);
        if (request.idle_timeout_s > 0) {
            // Fails only after idle_timeout_s seconds below one byte per second, so a slow but
            // moving download goes on.
            curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, request.idle_timeout_s);
        }
        // The empty string offers every encoding this curl can decode, and on_body receives
        // decoded bytes.
        curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
        // NOBODY tells curl to expect no body; changing only the method word to HEAD would leave
        // it waiting for one.
        if (method == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        else if (method != "GET") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (body) {
            // The explicit size lets the body hold NUL bytes. curl does not copy the data, so body
            // must stay unchanged during the transfer.
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->data());
        }
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
        // Progress calls are off by default, and cancelling depends on them.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        t.head.url = url;

        CURLcode rc = curl_easy_perform(c);
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        t.head.status = status;
        if (rc == CURLE_ABORTED_BY_CALLBACK) return Err{"request cancelled"};
        if (rc == CURLE_WRITE_ERROR && t.stopped) return Err{"request cancelled"};
        if (rc != CURLE_OK)
            return Err{std::string("error sending request for url (") + url + "): " + curl_easy_strerror(rc)};
        char* next = nullptr;
        if (t.follow && is_redirect(status) && curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next) {
            if (hop >= request.max_redirects) return Err{"error following redirect for url (" + url + "): too many redirects"};
            // The text belongs to the curl handle, which is freed when this hop ends, so it is
            // copied.
            std::string target = next;
            if (cb.check_redirect)
                if (auto refused = cb.check_redirect(target)) return Err{*refused};
            // A POST answered by 302 goes on as a GET without its body, while a PUT keeps both.
            // 307 and 308 never change the request.
            if (status == 303 || ((status == 301 || status == 302) && method == "POST")) {
                if (method != "HEAD") method = "GET";
                body.reset();
            }
            url = std::move(target);
            continue;
        }
        // Does nothing if the head is already out; it covers one held back for a redirect that
        // gave no target.
        t.send_head();
        return ok_status();
    }
}

}  // namespace vantry::platform
