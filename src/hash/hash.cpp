#include "hash/hash.h"

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/file_handle.h"
#include "platform/regular_file.h"

namespace vantry::hash {

namespace {
constexpr size_t kBufferSize = 1024 * 1024;
constexpr size_t kHexSize = 64;

// A SHA-256 digest context that hashes file after file: the algorithm is looked up once and
// the context re-initialised for each file, not made anew.
class Sha256 {
public:
    Sha256() : md_(EVP_MD_fetch(nullptr, "SHA256", nullptr)), ctx_(EVP_MD_CTX_new()) {}
    ~Sha256() {
        EVP_MD_CTX_free(ctx_);
        EVP_MD_free(md_);
    }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    bool start() { return md_ && ctx_ && EVP_DigestInit_ex2(ctx_, md_, nullptr) == 1; }
    bool add(const unsigned char* data, size_t n) { return EVP_DigestUpdate(ctx_, data, n) == 1; }
    // Writes the 64 lower-case hex characters at `hex`.
    bool finish(char* hex) {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (EVP_DigestFinal_ex(ctx_, md, &len) != 1 || len * 2 != kHexSize) return false;
        static constexpr char kHex[] = "0123456789abcdef";
        for (unsigned i = 0; i < len; ++i) {
            hex[2 * i] = kHex[md[i] >> 4];
            hex[2 * i + 1] = kHex[md[i] & 0xF];
        }
        return true;
    }

private:
    EVP_MD* md_;
    EVP_MD_CTX* ctx_;
};

// Files are streamed through `buf` (kBufferSize bytes), never loaded whole. `read` fills the
// buffer and answers the bytes read, 0 at the end, negative on failure; `on_block` hears the
// running total after each block. The digest goes to `hex` (kHexSize characters).
template <class Read>
bool digest_stream(Sha256& sha, Read&& read, unsigned char* buf, const std::function<void(uint64_t)>* on_block,
                   char* hex) {
    if (!sha.start()) return false;
    uint64_t total = 0;
    for (;;) {
        ssize_t n = read(buf, kBufferSize);
        if (n < 0) return false;
        if (n == 0) break;
        if (!sha.add(buf, static_cast<size_t>(n))) return false;
        total += static_cast<uint64_t>(n);
        if (on_block && *on_block) (*on_block)(total);
    }
    return sha.finish(hex);
}

using Readable = std::function<bool(const std::string&)>;

// `readable`, when given, judges the path as written and then the file the system opened.
bool digest_file(Sha256& sha, const std::string& path, unsigned char* buf, char* hex,
                 const Readable& readable = nullptr) {
    if (readable && !readable(path)) return false;
    auto file = platform::RegularFile::open(path);
    if (!file) return false;
    if (readable) {
        auto real = file->real_path();
        if (real.empty() || !readable(real)) return false;
    }
    return digest_stream(sha, [&](unsigned char* b, size_t n) { return file->read(b, n); }, buf, nullptr, hex);
}

}  // namespace

FileDigest sha256_file_reporting(const std::string& path, const std::function<void(uint64_t)>& on_block) {
    FileDigest out;
    auto file = platform::FileHandle::open(path, platform::FileHandle::Mode::read, out.error);
    if (!file) return out;
    auto buf = std::make_unique_for_overwrite<unsigned char[]>(kBufferSize);
    Sha256 sha;
    std::string hex(kHexSize, '\0');
    bool done = digest_stream(
        sha,
        [&](unsigned char* b, size_t cap) -> ssize_t {
            size_t n = 0;
            out.error = file->read(reinterpret_cast<char*>(b), cap, n);
            return out.error ? -1 : static_cast<ssize_t>(n);
        },
        buf.get(), &on_block, hex.data());
    if (done) out.hex = std::move(hex);
    else if (!out.error) out.error = std::make_error_code(std::errc::io_error);
    return out;
}

std::optional<std::string> sha256_file(const std::string& path) {
    auto buf = std::make_unique_for_overwrite<unsigned char[]>(kBufferSize);
    Sha256 sha;
    std::string hex(kHexSize, '\0');
    if (!digest_file(sha, path, buf.get(), hex.data())) return std::nullopt;
    return hex;
}

namespace {

size_t hashing_lanes(size_t files) {
    // Small files cost their opening more than their hashing: a few lanes share them. Each lane
    // takes at least kFilesPerLane files, so a handful of files is not worth a thread.
    constexpr size_t kMaxLanes = 4, kFilesPerLane = 64;
    size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<size_t>(std::min({kMaxLanes, cores, files / kFilesPerLane}), 1, kMaxLanes);
}

}  // namespace

JsonText hash_files(const std::vector<std::string>& paths, const std::function<bool(const std::string&)>& readable) {
    // Each lane has its buffer and digest context, and writes each digest to the file's own
    // slot; the answer is written once, in the order of `paths`.
    std::vector<char> digests(paths.size() * kHexSize);
    std::vector<uint8_t> made(paths.size(), 0);
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failure_mutex;
    auto lane = [&] {
        try {
            auto buf = std::make_unique_for_overwrite<unsigned char[]>(kBufferSize);
            Sha256 sha;
            for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < paths.size();) {
                made[i] = digest_file(sha, paths[i], buf.get(), digests.data() + i * kHexSize, readable);
            }
        } catch (...) {
            std::lock_guard lock(failure_mutex);
            if (!failure) failure = std::current_exception();
            next = paths.size();
        }
    };
    {
        std::vector<std::jthread> others;
        for (size_t k = 1; k < hashing_lanes(paths.size()); ++k) others.emplace_back(lane);
        lane();
    }  // every lane joined here
    if (failure) std::rethrow_exception(failure);
    JsonText out;
    std::string& text = out.text;
    text.reserve(2 + paths.size() * (kHexSize + 3));
    text += '[';
    for (size_t i = 0; i < paths.size(); ++i) {
        if (i) text += ',';
        if (!made[i]) {
            text += "null";
            continue;
        }
        text += '"';
        text.append(digests.data() + i * kHexSize, kHexSize);
        text += '"';
    }
    text += ']';
    return out;
}

}  // namespace vantry::hash
