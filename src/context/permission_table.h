// The resolved permission tables as data: granted framework commands, their windows, and
// the two scopes. Fixed at build time; nothing is added while the program runs.
#pragma once
#include <span>
#include <string_view>

namespace vantry::context::table {

// Channel names "plugin:<service>|<command>" granted to our windows, sorted by service.
std::span<const std::string_view> granted_commands();
// Exact window labels every grant applies to.
std::span<const std::string_view> granted_windows();

// File-system scope. "$NAME" is a folder variable resolved on this machine; "**" spans any
// number of levels. Allowed when one allow pattern matches and no deny pattern does.
std::span<const std::string_view> fs_allow();
std::span<const std::string_view> fs_deny();

// HTTP scope, carried by the grant of "plugin:http|fetch": scheme, host and port, where
// kModelServerPort stands for the port of the local model server while it runs.
struct UrlPattern {
    std::string_view scheme, host, port;
};
inline constexpr std::string_view kModelServerPort = "$MODEL";
std::span<const UrlPattern> http_allow();

}  // namespace vantry::context::table
