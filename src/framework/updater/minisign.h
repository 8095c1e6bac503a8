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

// The same check over data given piece by piece. A prehashed signature needs only the digest
// of the pieces; a legacy one signs the whole data, which `finish` is then given.
class MinisignCheck {
public:
    // Reads the signature and checks its form and key id.
    static Result<MinisignCheck> start(const MinisignKey& key, std::string_view signature);
    bool prehashed() const { return prehashed_; }
    void update(std::string_view piece);
    // The trusted comment once the data's and the comment's signatures hold; `whole` is the
    // data of a legacy signature (ignored for a prehashed one).
    Result<std::string> finish(std::string_view whole = {});

private:
    MinisignCheck() = default;
    MinisignKey key_;
    bool prehashed_ = false;
    std::array<uint8_t, 64> signature_{}, global_signature_{};
    std::string trusted_comment_;
    alignas(64) std::array<uint8_t, 384> hash_state_{};  // crypto_generichash_state, kept opaque here
};

}  // namespace vantry::fw::updater
