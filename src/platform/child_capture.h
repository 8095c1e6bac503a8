// Running a short-lived child and collecting its two output streams together, bounded in
// time and size, so that a child that hangs or floods cannot hold its caller.
#pragma once
#include <chrono>
#include <cstddef>
#include <string>

#include "platform/child_process.h"
#include "util/result.h"

namespace vantry::platform {

struct Captured {
    std::string out, err;
    bool timed_out = false;  // killed at the time limit
};

// The spec's standard output and error are replaced by pipes. Each stream keeps at most
// `cap` bytes; the rest is read and dropped. Err: the child could not be started.
Result<Captured> run_and_capture(ChildSpec spec, std::chrono::milliseconds timeout, size_t cap);

// A TCP port on 127.0.0.1 that was free a moment ago (bound, read, closed).
Result<uint16_t> free_loopback_port();

}  // namespace vantry::platform
