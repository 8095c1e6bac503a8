#include "framework/updater/minisign.h"

#include "util/base64.h"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace vantry::fw::updater {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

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
    static const bool ok = sodium_init() >= 0;
    return ok;
}

}  // namespace

Result<MinisignKey> parse_public_key(std::string_view text) {
    std::string file = unwrap(text);
    std::string key_line;
    for (auto& l : lines_of(file))
        if (!l.empty() && l.rfind(kUntrusted, 0) != 0) {
            key_line = l;
            break;
        }
    auto raw = base64_decode(key_line);
    if (!raw || raw.value().size() != 42 || raw.value().compare(0, 2, "Ed") != 0)
        return Err{"the update public key is not a valid minisign public key"};
    MinisignKey k;
    std::memcpy(k.key_id.data(), raw.value().data() + 2, 8);
    std::memcpy(k.public_key.data(), raw.value().data() + 10, 32);
    return k;
}

Result<std::string> verify_minisign(const MinisignKey& key, std::string_view signature, std::string_view data) {
    if (!init()) return Err{"the signature library could not start"};
    std::string file = unwrap(signature);
    auto lines = lines_of(file);
    if (file.find_first_not_of(" \t\r\n") == std::string::npos) return Err{"the update has no signature"};
    if (lines.size() < 4 || lines[0].rfind(kUntrusted, 0) != 0 || lines[2].rfind(kTrusted, 0) != 0)
        return Err{"the update's signature is not a valid minisign signature"};
    auto sig = base64_decode(lines[1]);
    auto global = base64_decode(lines[3]);
    if (!sig || sig.value().size() != 74 || !global || global.value().size() != 64)
        return Err{"the update's signature is not a valid minisign signature"};
    const auto* s = reinterpret_cast<const uint8_t*>(sig.value().data());
    std::string_view alg(sig.value().data(), 2);
    if (alg != "Ed" && alg != "ED") return Err{"the update's signature uses an unknown algorithm"};
    if (std::memcmp(s + 2, key.key_id.data(), 8) != 0)
        return Err{"the update was signed with another key (key id " + hex(s + 2, 8) + ", expected " +
                   hex(key.key_id.data(), 8) + ")"};

    const auto* msg = reinterpret_cast<const unsigned char*>(data.data());
    unsigned long long msg_len = data.size();
    unsigned char digest[crypto_generichash_BYTES_MAX];
    if (alg == "ED") {
        crypto_generichash(digest, sizeof digest, msg, msg_len, nullptr, 0);
        msg = digest;
        msg_len = sizeof digest;
    }
    if (crypto_sign_verify_detached(s + 10, msg, msg_len, key.public_key.data()) != 0)
        return Err{"the update's signature does not match its content"};

    // The trusted comment is signed together with the signature itself.
    std::string signed_comment(sig.value().substr(10, 64));
    signed_comment += lines[2].substr(kTrusted.size());
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global.value().data()),
                                    reinterpret_cast<const unsigned char*>(signed_comment.data()), signed_comment.size(),
                                    key.public_key.data()) != 0)
        return Err{"the update's trusted comment signature is invalid"};
    return std::string(lines[2].substr(kTrusted.size()));
}

}  // namespace vantry::fw::updater
