// Which URLs the pages' HTTP client may reach: plain HTTP to this machine's local model server,
// on the port `local_ai_start` handed out, while that server runs.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "util/result.h"

namespace vantry::context {

// The port of the model server now running, if any; set once at start (nothing before).
using ModelPortSource = std::function<std::optional<uint16_t>()>;
void set_model_port_source(ModelPortSource source);

// "url not allowed on the configured scope: <url>" unless some allow pattern matches.
Status check_http_url(std::string_view url);

}  // namespace vantry::context
