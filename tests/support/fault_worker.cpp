// A document worker that misbehaves on demand, for the isolation tests. A PDF text job acts
// by the file's name: "crash" (SIGSEGV), "hang" (writes its pid to <path>.pid first), "late"
// (answers after 1.5 s), "malformed" (unknown flags), "cutshort" (a frame cut short),
// "oversized" (a length over the cap), "silent" (exits without answering); any other name
// answers the file's leading bytes. Recognition jobs always answer "reconnu: " and the content,
// marked document-like or photo when the name says "doclike" or "photo".
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "extract/worker_protocol.h"

using namespace vantry::extract;

namespace {

// The file's first bytes up to a NUL (sparse fixtures are mostly holes).
std::string content_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    return head.substr(0, head.find('\0'));
}

void raw_send(vantry::platform::Channel& ch, uint32_t length, std::string_view bytes) {
    std::string out(reinterpret_cast<const char*>(&length), 4);
    ch.send(out + std::string(bytes));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1] != kWorkerArgument) return 64;
    auto channel = vantry::platform::Channel::take_standard_output();
    if (!channel) return 2;
    for (;;) {
        auto payload = receive_frame(*channel, vantry::platform::Channel::Deadline::max());
        if (!payload) return 0;
        auto job = decode_job(*payload);
        if (!job) return 3;
        std::string name = job->path.substr(job->path.find_last_of('/') + 1);
        auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
        Answer answer;
        if (job->kind != JobKind::pdf_text) {
            answer.text = "reconnu: " + content_of(job->path);
            answer.doc_like = has("doclike");
            answer.photo = has("photo");
        } else if (has("crash")) {
            ::raise(SIGSEGV);
        } else if (has("hang")) {
            std::ofstream(job->path + ".pid") << ::getpid();
            for (;;) ::pause();
        } else if (has("late")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            answer.text = "trop tard";
        } else if (has("malformed")) {
            raw_send(*channel, 3, "\x7Fxy");
            continue;
        } else if (has("cutshort")) {
            raw_send(*channel, 100, std::string_view("\0partial", 8));
            return 0;
        } else if (has("oversized")) {
            raw_send(*channel, kMaxFrame + 1, "");
            for (;;) ::pause();
        } else if (has("silent")) {
            return 0;
        } else {
            answer.text = content_of(job->path);
        }
        if (!send_answer(*channel, answer)) return 0;
    }
}
