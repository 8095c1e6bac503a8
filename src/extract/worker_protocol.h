// What the program and its document worker say to each other: one job, one answer, each a
// frame of a 4-byte little-endian length and its payload. The worker opens the file itself,
// so no document crosses the channel.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/channel.h"

namespace vantry::extract {

// The workers are programs of their own, installed beside the desktop program, started with
// this single argument: one for PDF text, and one for recognition, which alone loads the
// recognition engine's libraries.
inline constexpr std::string_view kWorkerProgram = "vantry-docworker";
inline constexpr std::string_view kRecognitionWorkerProgram = "vantry-ocrworker";
inline constexpr std::string_view kWorkerArgument = "--document-worker";

enum class JobKind : uint8_t { pdf_text = 1, image_read = 2, file_read = 3 };

// The worker program that takes a job of this kind.
constexpr std::string_view worker_program(JobKind kind) {
    return kind == JobKind::pdf_text ? kWorkerProgram : kRecognitionWorkerProgram;
}

struct Job {
    JobKind kind = JobKind::pdf_text;
    // Whitespace-collapsed characters wanted; 0 for the whole raw text.
    uint32_t bound = 0;
    std::string path;
};

struct Answer {
    std::string text;
    bool doc_like = false, photo = false;
};

// Hard cap on a frame; a longer one counts as no answer.
inline constexpr uint32_t kMaxFrame = 16u << 20;

std::string encode_job(const Job& job);
std::optional<Job> decode_job(std::string_view payload);
// The answer framed as it is built: a long text is copied once on its way out, and taken
// over, not copied, on its way in.
bool send_answer(platform::Channel& channel, const Answer& answer);
std::optional<Answer> decode_answer(std::string payload);

bool send_frame(platform::Channel& channel, std::string_view payload);
// None when the channel closes, the deadline passes, or the frame is over the cap.
std::optional<std::string> receive_frame(platform::Channel& channel, platform::Channel::Deadline deadline);

// The text as the excerpt will finish it, at `bound` characters (0: raw, uncut). The excerpt
// finishes it again at no more than the bound, so this changes no excerpt.
std::string bounded_text(std::string_view text, uint32_t bound);

}  // namespace vantry::extract
