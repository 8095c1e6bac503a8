// Pieces shared by the single stream and the chunk workers: the request settings, a 1 MiB
// write buffer, and the gate that keeps progress events at least 200 ms apart.
#pragma once
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <system_error>

#include "localai/env.h"
#include "platform/file_handle.h"
#include "platform/http_client.h"

namespace vantry::localai::imp::dl {

inline constexpr size_t BUFFER_SIZE = 1 << 20;

platform::HttpRequest request_for(const std::string& url);

// Bytes go to the file at `pos` onwards (positioned writes, so that workers share one file).
class BufferedWriter {
public:
    BufferedWriter(platform::FileHandle& file, uint64_t pos) : file_(file), pos_(pos) { buf_.reserve(BUFFER_SIZE); }
    std::error_code put(std::string_view piece);
    std::error_code flush();
    void reset(uint64_t pos) {
        buf_.clear();
        pos_ = pos;
    }

private:
    platform::FileHandle& file_;
    uint64_t pos_;
    std::string buf_;
};

class ProgressGate {
public:
    ProgressGate() : last_(Clock::now() - std::chrono::seconds(1)) {}
    // True at most once every 200 ms.
    bool due();

private:
    std::mutex mu_;
    Clock::time_point last_;
};

// A transfer's outcome as the callbacks saw it: the first failure they recorded wins over the
// client's own error.
struct Outcome {
    std::string fail;
    bool head_seen = false;
    platform::HttpHead head;
};

}  // namespace vantry::localai::imp::dl
