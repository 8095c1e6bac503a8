// The configuration compiled into the program.
#pragma once
#include <string_view>

#include "framework/window_config.h"
#include "util/json.h"

namespace vantry::context {

inline constexpr std::string_view kProductName = "Vantry";
inline constexpr std::string_view kVersion = "1.0.6";
inline constexpr int kVersionMajor = 1, kVersionMinor = 0, kVersionPatch = 6;
// Names the per-user folders; fixed forever, or users would start with empty storage.
inline constexpr std::string_view kIdentifier = "app.vantry.desktop";
inline constexpr std::string_view kPackageName = "Vantry";
inline constexpr std::string_view kPackageAuthors = "Vantry";
inline constexpr std::string_view kPackageDescription =
    "Vantry - Rangez vos fichiers et créez vos structures de dossiers";

inline constexpr std::string_view kCsp =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
    "font-src 'self' data:; connect-src 'self' ipc: http://ipc.localhost; worker-src 'self' blob:; "
    "object-src 'none'; base-uri 'self'; form-action 'none'";

inline constexpr std::string_view kUpdateEndpoint = "https://updates.vantry.app/updates/latest.json";
// Base64 of the minisign public-key file (comment line and key line).
inline constexpr std::string_view kUpdatePubkey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNzBBN0E4QjkzQ0U5NUYzOQpSV1E1WCtrOHVhaW5jTEx0NGhEZ3hhQ2NTalRsbEVQKzZOdjNNWFpMWGRlUVZZN0wvU0pCUHN5NAo=";

fw::WindowConfig main_window_config();
json updater_config();

}  // namespace vantry::context
