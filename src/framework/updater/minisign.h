// Minisign signatures (Ed25519, plain "Ed" or BLAKE2b-512 prehashed "ED"), checked with
// libsodium against one trusted public key.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/result.h"

namespace vantry::fw::updater {

struct MinisignKey {
    std::array<uint8_t, 8> key_id{};
    std::array<uint8_t, 32> public_key{};
};

// Accepts the key file's text, the base64 of that text, or the key line alone.
Result<MinisignKey> parse_public_key(std::string_view text);

// Checks a signature file (its text or the base64 of its text) over `data`: the key id, the
// signature of the data and the signature of the trusted comment. Gives the trusted comment.
Result<std::string> verify_minisign(const MinisignKey& key, std::string_view signature, std::string_view data);

}  // namespace vantry::fw::updater
