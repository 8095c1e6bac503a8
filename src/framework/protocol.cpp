/*
 * Answers page requests from the embedded assets. A request path is decoded to an asset key,
 * looked up with two fallbacks, and returned with a content type taken from the key's ending. HTML
 * also gets a content security policy extended by the hashes of that very page.
 */
#include "framework/protocol.h"

#include <algorithm>
#include <sstream>

#include "util/text.h"

namespace vantry::fw {

std::string page_url(std::string_view page) {
    std::string url = std::string(kScheme) + "://" + kHost + "/";
    // Both "index.html" and "/index.html" give the same address, without a double slash.
    if (!page.empty() && page.front() == '/') page.remove_prefix(1);
    url += page;
    return url;
}

std::string percent_decode(std::string_view s) {
    std::string raw;
    raw.reserve(s.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        // Only a % followed by two hex digits is decoded: "%41" gives 4 * 16 + 1 = 65, the letter
        // A. Anything else, such as "%4g" or a lone % at the end, is kept as written.
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = hex(s[i + 1]);
            int lo = hex(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                raw.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        raw.push_back(s[i]);
    }
    // The UTF-8 check waits for the whole string, because one character can span several escapes,
    // as in "%C3%A9".
    return text::lossy_utf8(raw);
}

// Compares endings case-sensitively, so ".PNG" falls through to the generic binary type.
std::string content_type_of(std::string_view key) {
    auto ends = [&](std::string_view ext) {
        return key.size() >= ext.size() && key.substr(key.size() - ext.size()) == ext;
    };
    if (ends(".html")) return "text/html";
    if (ends(".js") || ends(".mjs")) return "text/javascript";
    if (ends(".css")) return "text/css";
    if (ends(".svg")) return "image/svg+xml";
    if (ends(".png")) return "image/png";
    if (ends(".woff2")) return "font/woff2";
    if (ends(".json")) return "application/json";
    if (ends(".ico")) return "image/x-icon";
    return "application/octet-stream";
}

std::string complete_csp(const std::string& csp, const std::vector<std::string>& hashes,
                         const std::vector<std::string>& untouched) {
    std::vector<std::string> out;
    std::stringstream ss(csp);
    std::string directive;
    while (std::getline(ss, directive, ';')) {
        auto first = directive.find_first_not_of(' ');
        // Empty parts, such as the one after a trailing semicolon, are dropped.
        if (first == std::string::npos) continue;
        directive = directive.substr(first);
        while (!directive.empty() && directive.back() == ' ') directive.pop_back();
        std::string name = directive.substr(0, directive.find(' '));
        bool keep = std::find(untouched.begin(), untouched.end(), name) != untouched.end();
        // Hashes are added only to an existing script-src; the directive is not created when the
        // policy lacks it. "script-src 'self'" with one hash h becomes "script-src 'self' h".
        if (!keep && name == "script-src") {
            for (auto& h : hashes) directive += " " + h;
        }
        out.push_back(directive);
    }
    std::string joined;
    for (size_t i = 0; i < out.size(); ++i) {
        if (i) joined += "; ";
        joined += out[i];
    }
    return joined;
}

Result<PageResponse> serve_page_request(const Context& ctx, std::string_view path) {
    std::string p(path);
    // A trailing slash is dropped before decoding, so "/about/" and "/about" find the same asset.
    // "/" becomes empty and gets its slash back below.
    if (!p.empty() && p.back() == '/') p.pop_back();
    p = percent_decode(p);
    if (p.empty() || p.front() != '/') p.insert(p.begin(), '/');
    if (!ctx.assets) return Err{"asset not found: " + p};

    std::string key = p;
    auto bytes = ctx.assets->get(key);
    if (!bytes) {
        // "/about" is tried as "/about.html" next and finally as "/index.html", which lets the
        // start page handle routes that have no file.
        key = p + ".html";
        bytes = ctx.assets->get(key);
    }
    if (!bytes) {
        key = "/index.html";
        bytes = ctx.assets->get(key);
    }
    if (!bytes) return Err{"asset not found: " + p};

    PageResponse r;
    r.body = std::move(*bytes);
    // Uses the key that was found, not the requested path: "/about" served from "/index.html" must
    // be typed as HTML and get the hashes of index.html.
    r.content_type = content_type_of(key);
    if (r.content_type == "text/html")
        r.csp = complete_csp(ctx.csp, ctx.assets->csp_hashes(key), ctx.csp_untouched_directives);
    return r;
}

}  // namespace vantry::fw
