// HTTP client on libcurl: one blocking request, body handed over in chunks as it arrives,
// redirects followed only where the caller allows them.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/result.h"

namespace vantry::platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// A URL as the client reads it: scheme and host in lower case, port empty when not given.
struct UrlParts {
    std::string scheme, host, port, url;
};
std::optional<UrlParts> parse_url(std::string_view url);

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::optional<std::string> body;
    long connect_timeout_ms = 30000;
    long timeout_ms = 0;         // whole request; 0 for none
    long idle_timeout_s = 300;   // a transfer with no byte for this long fails
    int max_redirects = 20;
};

struct HttpHead {
    long status = 0;
    std::string status_text;
    HttpHeaders headers;
    std::string url;  // after redirects
};

struct HttpCallbacks {
    // Error text to refuse a redirect to this URL, or nothing to follow it.
    std::function<std::optional<std::string>(const std::string& url)> check_redirect;
    std::function<void(const HttpHead&)> on_head;          // once, before the first body byte
    std::function<bool(std::string_view chunk)> on_body;   // false stops the transfer
    std::function<bool()> cancelled;
};

// Runs the request on the calling thread. Loopback addresses never go through a proxy.
Status http_perform(const HttpRequest& request, const HttpCallbacks& callbacks);

}  // namespace vantry::platform
