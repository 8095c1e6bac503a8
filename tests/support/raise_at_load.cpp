// Preloaded into the program by a test: asks it to end from a library's start-up code, before
// any code of the program itself has run.
#include <signal.h>

__attribute__((constructor)) static void ask_to_end() { raise(SIGTERM); }
