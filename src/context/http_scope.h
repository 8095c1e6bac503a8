// Which URLs the pages' HTTP client may reach: plain HTTP to this machine, any port.
#pragma once
#include <string_view>

#include "util/result.h"

namespace vantry::context {

// "url not allowed on the configured scope: <url>" unless some allow pattern matches.
Status check_http_url(std::string_view url);

}  // namespace vantry::context
