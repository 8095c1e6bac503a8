// A backend without a display: each window's page is served to a test browser over
// loopback HTTP, with the same command channel and events. Window operations only change
// a recorded state that tests can read.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "framework/backend.h"

namespace vantry::platform {

class HeadlessBackend : public fw::Backend {
public:
    // Port and per-run token; valid once run() has started.
    virtual uint16_t port() const = 0;
    virtual std::string token() const = 0;
};

std::unique_ptr<HeadlessBackend> make_headless_backend();

}  // namespace vantry::platform
