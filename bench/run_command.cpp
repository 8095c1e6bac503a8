// Runs one of the program's commands the way a page does: the argument object in, through the
// real command table, the JSON answer out on stdout. Lets whole-process tools (hyperfine) compare
// a command with a command-line tool doing the same job.
// Usage: bench_run_command <command> [<json argument object> | @<file holding it>]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "main/dispatch.h"
#include "service_harness.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <command> [<json argument object> | @file]\n", argv[0]);
        return 2;
    }
    vantry::json args = vantry::json::object();
    if (argc == 3) {
        std::string text = argv[2];
        if (text.starts_with('@')) {  // long lists exceed what one argument may hold
            std::ostringstream all;
            all << std::ifstream(text.substr(1)).rdbuf();
            text = all.str();
        }
        args = vantry::json::parse(text, nullptr, false);
        if (args.is_discarded()) {
            std::fprintf(stderr, "the arguments are not JSON\n");
            return 2;
        }
    }
    vantry::fw::AppBuilder b;
    b.command_handler(vantry::dispatch_command);
    auto app = b.build(vantry::testkit::test_context(), std::make_unique<vantry::testkit::NullBackend>());
    auto answer = vantry::testkit::call(*app, argv[1], std::move(args));
    if (!answer) {
        std::fprintf(stderr, "%s\n", answer.error().c_str());
        return 1;
    }
    std::cout << answer.value().dump() << '\n';
    return 0;
}
