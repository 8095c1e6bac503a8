/*
 * Serves the compiled-in front-end files: a key is looked up in the sorted table, and the brotli
 * stream found there is decoded afresh on each request, with no cache. The table and its bytes are
 * only referred to, so they must outlive the assets object.
 */
#include "context/embedded.h"

#include <brotli/decode.h>

#include <algorithm>

namespace vantry::context {

const EmbeddedFile* EmbeddedFileTable::find(std::string_view key) const {
    // lower_bound gives the first key not less than the one asked for, so equality must still be
    // tested: with "/a" and "/c" in the table, "/b" lands on "/c".
    auto it = std::lower_bound(files.begin(), files.end(), key,
                               [](const EmbeddedFile& f, std::string_view k) { return f.key < k; });
    if (it == files.end() || it->key != key) return nullptr;
    return &*it;
}

std::optional<std::vector<uint8_t>> brotli_decode(const uint8_t* data, size_t size) {
    BrotliDecoderState* st = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!st) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(size);
    uint8_t in_buf[4096];
    uint8_t out_buf[4096];
    size_t pos = 0;
    size_t avail_in = 0;
    const uint8_t* next_in = in_buf;
    BrotliDecoderResult r = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
    for (;;) {
        if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
            // r still says more input is needed here, so the check after the loop turns a
            // truncated or empty stream into no result.
            if (pos >= size) break;  // ended early
            // Fills only the room behind bytes left over from the last round. If the decoder takes
            // all it is given, 10000 bytes go in as 4096, 4096 and 1808.
            size_t n = std::min(sizeof in_buf - avail_in, size - pos);
            std::copy(data + pos, data + pos + n, in_buf + avail_in);
            pos += n;
            avail_in += n;
            next_in = in_buf;
        }
        size_t avail_out = sizeof out_buf;
        uint8_t* next_out = out_buf;
        r = BrotliDecoderDecompressStream(st, &avail_in, &next_in, &avail_out, &next_out, nullptr);
        out.insert(out.end(), out_buf, next_out);
        // Unread input moves to the front, because the next refill appends at in_buf + avail_in
        // and resets next_in to the start.
        if (avail_in && next_in != in_buf) {
            std::copy(next_in, next_in + avail_in, in_buf);
            next_in = in_buf;
        }
        if (r == BROTLI_DECODER_RESULT_SUCCESS || r == BROTLI_DECODER_RESULT_ERROR) break;
    }
    BrotliDecoderDestroyInstance(st);
    if (r != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
    return out;
}

std::optional<std::vector<uint8_t>> EmbeddedAssets::get(std::string_view key) const {
    const EmbeddedFile* f = table_.find(key);
    if (!f) return std::nullopt;
    return brotli_decode(f->data, f->size);
}

// A page without an entry of its own still gets the script hashes shared by all pages.
std::vector<std::string> EmbeddedAssets::csp_hashes(std::string_view page_key) const {
    std::vector<std::string> out(table_.script_hashes.begin(), table_.script_hashes.end());
    for (auto& p : table_.page_hashes)
        if (p.page == page_key) out.insert(out.end(), p.hashes.begin(), p.hashes.end());
    return out;
}

}  // namespace vantry::context
