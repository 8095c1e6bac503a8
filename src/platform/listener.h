// Who listens on a local TCP port, read from the kernel's socket tables.
#pragma once
#include <sys/types.h>

#include <cstdint>

namespace vantry::platform {

// True when at least one socket listens on the TCP port (IPv4 or IPv6) and every socket that
// does is held open by the process `pid`: nothing else can answer a connection to the port.
bool sole_listener(pid_t pid, uint16_t port);

}  // namespace vantry::platform
