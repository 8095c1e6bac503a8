// The page protocol: serves the embedded files under our own scheme.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/context.h"
#include "util/result.h"

namespace vantry::fw {

// Our pages' origin; it never changes between versions (local storage lives per origin).
inline constexpr const char* kScheme = "vantry";
inline constexpr const char* kHost = "localhost";
std::string page_url(std::string_view page);  // "vantry://localhost/index.html"

struct PageResponse {
    std::vector<uint8_t> body;
    std::string content_type;
    std::string csp;  // set for HTML pages only
};

std::string percent_decode(std::string_view s);
std::string content_type_of(std::string_view key);
// The configured policy with script-src completed by the page's hashes; untouched directives stay as written.
std::string complete_csp(const std::string& csp, const std::vector<std::string>& hashes,
                         const std::vector<std::string>& untouched);
// path: the request's path ("/", "/assets/x.js", "" for the bare origin).
Result<PageResponse> serve_page_request(const Context& ctx, std::string_view path);

}  // namespace vantry::fw
