#include "context/http_scope.h"

#include "context/permission_table.h"
#include "platform/http_client.h"

namespace vantry::context {

Status check_http_url(std::string_view url) {
    // Parsed by the same reader the client uses, so the check and the request agree on the host.
    if (auto parts = platform::parse_url(url)) {
        for (auto& p : table::http_allow()) {
            bool port_ok = p.port == "*" || p.port == parts->port;
            if (parts->scheme == p.scheme && parts->host == p.host && port_ok) return ok_status();
        }
    }
    return Err{"url not allowed on the configured scope: " + std::string(url)};
}

}  // namespace vantry::context
