// The desktop program's entry.
#include "main/lifecycle.h"
#include "platform/process.h"

namespace {

// Runs once the libraries are loaded and before any of their start-up code, which takes most
// of a start: a request to end that comes meanwhile is held for the program's own handler.
void hold_termination_requests(int, char**, char**) { vantry::platform::block_termination_signals(); }

}  // namespace

__attribute__((section(".preinit_array"), used)) static void (*const hold_at_load)(int, char**, char**) =
    hold_termination_requests;

int main(int argc, char** argv) {
    return vantry::main(argc, argv);
}
