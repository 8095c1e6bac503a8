// The runtime authority: which framework commands our windows may call, and the scopes of
// the file-system and HTTP services.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "context/fs_scope.h"
#include "context/http_scope.h"
#include "framework/context.h"

namespace vantry::context {

// Empty when a grant allows the call, else "Command <name> not allowed by ACL".
std::optional<std::string> check_command(std::string_view window, bool from_our_pages, std::string_view command);

std::shared_ptr<const fw::Authority> make_authority();

}  // namespace vantry::context
