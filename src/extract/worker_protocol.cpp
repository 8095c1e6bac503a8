/*
 * Turns jobs and answers into the bytes that cross a channel, and back. The bytes of encode_job
 * travel through send_frame and receive_frame to decode_job; an answer leaves through send_answer,
 * which writes its own frame header, and comes back through receive_frame to decode_answer. Both
 * sending and receiving refuse a payload over kMaxFrame. No state is kept between calls.
 */
#include "extract/worker_protocol.h"

#include "extract/normalize.h"
#include "util/text.h"

namespace vantry::extract {

namespace {

void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads 4 bytes unchecked, so the caller must hold that many. The step through unsigned char keeps
// a byte of 0x80 or more from being sign-extended over the higher ones.
uint32_t get_u32(std::string_view in) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<unsigned char>(in[i])} << (8 * i);
    return v;
}

constexpr char kDocLike = 1, kPhoto = 2;
constexpr size_t kCopiedText = 64 * 1024;

}  // namespace

std::string encode_job(const Job& job) {
    std::string out;
    out.push_back(static_cast<char>(job.kind));
    put_u32(out, job.bound);
    out += job.path;
    return out;
}

std::optional<Job> decode_job(std::string_view in) {
    // The kind byte and the 4 bytes of the bound; a job with an empty path still decodes.
    if (in.size() < 5) return std::nullopt;
    auto kind = static_cast<JobKind>(in[0]);
    if (kind != JobKind::pdf_text && kind != JobKind::image_read && kind != JobKind::file_read) return std::nullopt;
    return Job{kind, get_u32(in.substr(1)), std::string(in.substr(5))};
}

bool send_answer(platform::Channel& channel, const Answer& a) {
    // The flags byte counts too: a text of 10 bytes is announced as 11.
    size_t size = 1 + a.text.size();
    if (size > kMaxFrame) return false;
    std::string frame;
    put_u32(frame, static_cast<uint32_t>(size));
    frame.push_back(static_cast<char>((a.doc_like ? kDocLike : 0) | (a.photo ? kPhoto : 0)));
    // A long text goes after its header rather than through a copy of it; a short one in the
    // same write, so that the reader wakes once.
    if (a.text.size() > kCopiedText) return channel.send(frame) && channel.send(a.text);
    frame += a.text;
    return channel.send(frame);
}

std::optional<Answer> decode_answer(std::string in) {
    if (in.empty() || (in[0] & ~(kDocLike | kPhoto))) return std::nullopt;
    Answer a;
    a.doc_like = in[0] & kDocLike;
    a.photo = in[0] & kPhoto;
    std::string_view body = std::string_view(in).substr(1);
    // `body` looks into `in`, so it must not be used once the flags byte is erased.
    if (text::valid_utf8_prefix(body) == body.size()) {
        in.erase(0, 1);
        a.text = std::move(in);
    } else {
        a.text = text::lossy_utf8(body);
    }
    return a;
}

bool send_frame(platform::Channel& channel, std::string_view payload) {
    if (payload.size() > kMaxFrame) return false;
    std::string framed;
    framed.reserve(4 + payload.size());
    put_u32(framed, static_cast<uint32_t>(payload.size()));
    framed += payload;
    return channel.send(framed);
}

std::optional<std::string> receive_frame(platform::Channel& channel, platform::Channel::Deadline deadline) {
    char header[4];
    if (channel.receive(header, 4, deadline) != platform::Channel::Read::ok) return std::nullopt;
    uint32_t size = get_u32(std::string_view(header, 4));
    // Checked before the buffer is made, so a bad header cannot ask for up to 4 GiB.
    if (size > kMaxFrame) return std::nullopt;
    std::string payload(size, '\0');
    if (size && channel.receive(payload.data(), size, deadline) != platform::Channel::Read::ok) return std::nullopt;
    return payload;
}

std::string bounded_text(std::string_view raw, uint32_t bound) {
    return bound ? finalize(raw, bound) : std::string(raw);
}

}  // namespace vantry::extract
