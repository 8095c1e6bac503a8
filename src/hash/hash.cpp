#include "hash/hash.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "platform/file_handle.h"
#include "platform/regular_file.h"

namespace vantry::hash {

namespace {
constexpr size_t kBufferSize = 1024 * 1024;

struct CtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// One 1 MiB buffer serves a whole call: files are streamed through it, never loaded whole.
// `read` fills the buffer and answers the bytes read, 0 at the end, negative on failure;
// `on_block` hears the running total after each block.
template <class Read>
std::optional<std::string> digest_stream(Read&& read, unsigned char* buf, const std::function<void(uint64_t)>* on_block) {
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
    uint64_t total = 0;
    for (;;) {
        ssize_t n = read(buf, kBufferSize);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        if (EVP_DigestUpdate(ctx.get(), buf, static_cast<size_t>(n)) != 1) return std::nullopt;
        total += static_cast<uint64_t>(n);
        if (on_block && *on_block) (*on_block)(total);
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx.get(), md, &len) != 1) return std::nullopt;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned i = 0; i < len; ++i) {
        out += kHex[md[i] >> 4];
        out += kHex[md[i] & 0xF];
    }
    return out;
}

std::optional<std::string> digest_with(const std::string& path, unsigned char* buf) {
    auto file = platform::RegularFile::open(path);
    if (!file) return std::nullopt;
    return digest_stream([&](unsigned char* b, size_t n) { return file->read(b, n); }, buf, nullptr);
}

}  // namespace

FileDigest sha256_file_reporting(const std::string& path, const std::function<void(uint64_t)>& on_block) {
    FileDigest out;
    auto file = platform::FileHandle::open(path, platform::FileHandle::Mode::read, out.error);
    if (!file) return out;
    auto buf = std::make_unique<unsigned char[]>(kBufferSize);
    auto hex = digest_stream(
        [&](unsigned char* b, size_t cap) -> ssize_t {
            size_t n = 0;
            out.error = file->read(reinterpret_cast<char*>(b), cap, n);
            return out.error ? -1 : static_cast<ssize_t>(n);
        },
        buf.get(), &on_block);
    if (hex) out.hex = std::move(*hex);
    else if (!out.error) out.error = std::make_error_code(std::errc::io_error);
    return out;
}

std::optional<std::string> sha256_file(const std::string& path) {
    auto buf = std::make_unique_for_overwrite<unsigned char[]>(kBufferSize);
    return digest_with(path, buf.get());
}

std::vector<std::optional<std::string>> hash_files(const std::vector<std::string>& paths) {
    std::vector<std::optional<std::string>> out;
    out.reserve(paths.size());
    auto buf = std::make_unique_for_overwrite<unsigned char[]>(kBufferSize);
    for (const auto& p : paths) out.push_back(digest_with(p, buf.get()));
    return out;
}

}  // namespace vantry::hash
