// Test host: the real native core behind the headless backend, for browser end-to-end tests.
#include <cstdio>

int main() {
    std::fprintf(stderr, "test host: not built yet\n");
    return 1;
}
