// Runs one of the program's commands the way a page does: the message in, through the command
// channel and the real command table, the reply's text out on stdout. Lets whole-process tools (hyperfine) compare
// a command with a command-line tool doing the same job.
// Usage: bench_run_command <command> [<json argument object> | @<file holding it>]
#include <cstdio>
#include <fstream>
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
    auto backend = std::make_unique<vantry::testkit::NullBackend>();
    auto* channel = backend.get();
    auto app = b.build(vantry::testkit::test_context(), std::move(backend));
    // The reply's text as the page receives it, printed whole.
    std::string reply = vantry::testkit::page_message(*channel, vantry::json{{"cmd", argv[1]}, {"args", std::move(args)}}.dump());
    std::fwrite(reply.data(), 1, reply.size(), stdout);
    std::fputc('\n', stdout);
    return reply.starts_with("{\"ok\":") ? 0 : 1;
}
