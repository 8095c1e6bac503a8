/*
 * Checks minisign signatures on update data with libsodium. A check starts from a parsed public
 * key and the signature text, takes the data in pieces through update(), and gives its verdict in
 * finish(), which returns the trusted comment. Prehashed signatures are checked against a running
 * hash, the others against the whole message, so callers supply the data both ways.
 * verify_minisign runs these steps for data already in memory.
 */
#include "framework/updater/minisign.h"

#include "util/base64.h"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace vantry::fw::updater {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// Splits at line feeds and drops a carriage return at the end of a line. Blank lines are kept,
// since start() finds its parts by position, but a final line feed adds no extra line.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find('\n', i);
        if (j == std::string_view::npos) j = text.size();
        std::string line(text.substr(i, j - i));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        i = j + 1;
    }
    return out;
}

// The text itself when it already reads as a minisign file, else its base64 decoding.
std::string unwrap(std::string_view text) {
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && text.substr(start).rfind(kUntrusted, 0) == 0) return std::string(text.substr(start));
    auto decoded = base64_decode(text);
    // Text that is not base64 either is returned unchanged and left for the caller's format checks
    // to refuse.
    return decoded ? decoded.value() : std::string(text);
}

std::string hex(const uint8_t* p, size_t n) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Minisign shows key ids as a little-endian number.
    for (size_t i = n; i-- > 0;) {
        out += kDigits[p[i] >> 4];
        out += kDigits[p[i] & 15];
    }
    return out;
}

bool init() {
    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure. The static runs it once, even with several threads.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

}  // namespace

Result<MinisignKey> parse_public_key(std::string_view text) {
    std::string file = unwrap(text);
    std::string key_line;
    // The first line that is neither blank nor the untrusted comment holds the key.
    for (auto& l : lines_of(file))
        if (!l.empty() && l.rfind(kUntrusted, 0) != 0) {
            key_line = l;
            break;
        }
    auto raw = base64_decode(key_line);
    // The 42 bytes are 2 for the algorithm "Ed", 8 for the key id and 32 for the Ed25519 key,
    // hence the offsets 2 and 10 below.
    if (!raw || raw.value().size() != 42 || raw.value().compare(0, 2, "Ed") != 0)
        return Err{"the update public key is not a valid minisign public key"};
    MinisignKey k;
    std::memcpy(k.key_id.data(), raw.value().data() + 2, 8);
    std::memcpy(k.public_key.data(), raw.value().data() + 10, 32);
    return k;
}

Result<MinisignCheck> MinisignCheck::start(const MinisignKey& key, std::string_view signature) {
    // The hash state lives in plain bytes that are cast to libsodium's type; this stops the build
    // if that type outgrows the size or alignment assumed here.
    static_assert(sizeof(crypto_generichash_state) <= 384 && alignof(crypto_generichash_state) <= 64);
    if (!init()) return Err{"the signature library could not start"};
    std::string file = unwrap(signature);
    auto lines = lines_of(file);
    if (file.find_first_not_of(" \t\r\n") == std::string::npos) return Err{"the update has no signature"};
    // The lines are, in order, the untrusted comment, the signature, the trusted comment and the
    // global signature.
    if (lines.size() < 4 || lines[0].rfind(kUntrusted, 0) != 0 || lines[2].rfind(kTrusted, 0) != 0)
        return Err{"the update's signature is not a valid minisign signature"};
    auto sig = base64_decode(lines[1]);
    auto global = base64_decode(lines[3]);
    // The 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature; the global
    // signature is a bare 64.
    if (!sig || sig.value().size() != 74 || !global || global.value().size() != 64)
        return Err{"the update's signature is not a valid minisign signature"};
    const auto* s = reinterpret_cast<const uint8_t*>(sig.value().data());
    std::string_view alg(sig.value().data(), 2);
    if (alg != "Ed" && alg != "ED") return Err{"the update's signature uses an unknown algorithm"};
    // Comparing the ids first gives a clear message for a wrong key, where finish() could only
    // report a mismatch.
    if (std::memcmp(s + 2, key.key_id.data(), 8) != 0)
        return Err{"the update was signed with another key (key id " + hex(s + 2, 8) + ", expected " +
                   hex(key.key_id.data(), 8) + ")"};
    MinisignCheck c;
    c.key_ = key;
    // "ED" signs a BLAKE2b hash of the data, "Ed" the data itself.
    c.prehashed_ = alg == "ED";
    std::memcpy(c.signature_.data(), s + 10, 64);
    std::memcpy(c.global_signature_.data(), global.value().data(), 64);
    c.trusted_comment_ = lines[2].substr(kTrusted.size());
    if (c.prehashed_)
        crypto_generichash_init(reinterpret_cast<crypto_generichash_state*>(c.hash_state_.data()), nullptr, 0,
                                crypto_generichash_BYTES_MAX);
    return c;
}

// Pieces must come in file order. For signatures that are not prehashed this does nothing, and
// finish() relies on its argument alone.
void MinisignCheck::update(std::string_view piece) {
    if (prehashed_)
        crypto_generichash_update(reinterpret_cast<crypto_generichash_state*>(hash_state_.data()),
                                  reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
}

// Call it once, after the last piece, as it closes the hash state. For a prehashed signature
// `whole` is not read, and the 64-byte digest takes its place as the message.
Result<std::string> MinisignCheck::finish(std::string_view whole) {
    const auto* msg = reinterpret_cast<const unsigned char*>(whole.data());
    unsigned long long msg_len = whole.size();
    unsigned char digest[crypto_generichash_BYTES_MAX];
    if (prehashed_) {
        crypto_generichash_final(reinterpret_cast<crypto_generichash_state*>(hash_state_.data()), digest, sizeof digest);
        msg = digest;
        msg_len = sizeof digest;
    }
    if (crypto_sign_verify_detached(signature_.data(), msg, msg_len, key_.public_key.data()) != 0)
        return Err{"the update's signature does not match its content"};

    // The trusted comment is signed together with the signature itself.
    std::string signed_comment(reinterpret_cast<const char*>(signature_.data()), signature_.size());
    // The comment is returned only after this second check, which covers the 64 signature bytes
    // followed by the comment text; the first check says nothing about the comment.
    signed_comment += trusted_comment_;
    if (crypto_sign_verify_detached(global_signature_.data(), reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                    signed_comment.size(), key_.public_key.data()) != 0)
        return Err{"the update's trusted comment signature is invalid"};
    return trusted_comment_;
}

Result<std::string> verify_minisign(const MinisignKey& key, std::string_view signature, std::string_view data) {
    auto check = MinisignCheck::start(key, signature);
    if (!check) return Err{check.error()};
    check.value().update(data);
    return check.value().finish(data);
}

}  // namespace vantry::fw::updater
