// Finding, downloading and installing a newer version of the program. Every package is
// checked against the configured minisign key before anything is written in its place.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "util/json.h"
#include "util/result.h"

namespace vantry::fw::updater {

struct UpdaterConfig {
    std::vector<std::string> endpoints;
    std::string pubkey;           // minisign public key (base64 of the key file)
    std::string current_version;  // the running program's
    std::string product_name;     // names the temporary folders
    std::string target = "linux-x86_64";
    std::string install_path;     // the program file that an install replaces
    bool allow_loopback_http = false;  // tests only: plain http to this machine
    uint64_t max_package_bytes = 512ull << 20;
};

// From the context's "updater" entry and this program.
UpdaterConfig updater_config_from(const json& plugin_config, const std::string& product_name,
                                  const std::string& version);

struct UpdateOffer {
    std::string version, notes, date, url, signature;
    json raw;
};

// The manifest's offer for our target: {version, notes, pub_date, platforms: {target: {url,
// signature}}}, or url and signature at the top level.
Result<UpdateOffer> parse_manifest(const json& manifest, const std::string& target);

// Nothing when no endpoint offers a newer version.
Result<std::optional<UpdateOffer>> check_for_update(const UpdaterConfig& config, long timeout_ms);

struct DownloadEvents {
    std::function<void(std::optional<uint64_t> content_length)> started;
    std::function<void(size_t chunk_length)> progress;
    std::function<void()> finished;
};
// The verified package, written to a fresh temporary folder as it arrives (never held whole in
// memory); returns its path.
Result<std::string> download_update(const UpdaterConfig& config, const UpdateOffer& offer, const DownloadEvents& events);

// Copies the package beside the program file, checking again what it writes, then renames the
// copy over the program file.
Status install_update(const UpdaterConfig& config, const UpdateOffer& offer, const std::string& package_path);

}  // namespace vantry::fw::updater
