/*
 * Tests a URL's scheme, host and port against the allow patterns of the permission table and
 * refuses what fails to parse or match. A pattern with the model-port placeholder is compared with
 * the port reported by an installed source function; without a source or a port it matches
 * nothing.
 */
#include "context/http_scope.h"

#include <mutex>
#include <string>

#include "context/permission_table.h"
#include "platform/http_client.h"

namespace vantry::context {

namespace {
std::mutex source_mu;
ModelPortSource model_port;

std::optional<uint16_t> running_model_port() {
    ModelPortSource source;
    {
        // Only the copy happens under the lock; the source runs after its release, so it may call
        // set_model_port_source without deadlock.
        std::lock_guard lock(source_mu);
        source = model_port;
    }
    return source ? source() : std::nullopt;
}
}  // namespace

void set_model_port_source(ModelPortSource source) {
    std::lock_guard lock(source_mu);
    model_port = std::move(source);
}

Status check_http_url(std::string_view url) {
    // Parsed by the same reader the client uses, so the check and the request agree on the host.
    if (auto parts = platform::parse_url(url)) {
        for (auto& p : table::http_allow()) {
            if (parts->scheme != p.scheme || parts->host != p.host) continue;
            if (p.port == table::kModelServerPort) {
                auto port = running_model_port();
                if (port && parts->port == std::to_string(*port)) return ok_status();
            } else if (p.port == parts->port) {
                return ok_status();
            }
        }
    }
    return Err{"url not allowed on the configured scope: " + std::string(url)};
}

}  // namespace vantry::context
