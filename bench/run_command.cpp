// Runs one of the program's commands the way a page does: the message in, through the command
// channel and the real command table, the reply's text out on stdout. Lets whole-process tools (hyperfine) compare
// a command with a command-line tool doing the same job. Like the program, its reading commands
// start the document worker program beside it. A reading command fails unless every path it was
// given answers some text: a killed or missing worker must not pass for a fast one.
// Usage: bench_run_command [--chosen <folder>] <command> [<json argument object> | @<file holding it>]
// `--chosen`: the folder the user picked in a folder dialog, as the program keeps it, so the
// changing commands may work in a scratch folder outside the user's folders.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

#include "guard/chosen.h"
#include "main/dispatch.h"
#include "service_harness.h"

namespace {

// True when the reading command's answer has an excerpt with text for every path asked.
bool text_for_every_path(const vantry::json& ok, const vantry::json& args) {
    if (!ok.is_array() || !args.contains("paths") || !args["paths"].is_array()) return false;
    for (const auto& path : args["paths"]) {
        bool found = false;
        for (const auto& item : ok)
            found = found || (item.is_object() && item.value("path", vantry::json()) == path &&
                              item.contains("text") && item["text"].is_string() && !item["text"].get<std::string>().empty());
        if (!found) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string_view(argv[1]) == "--chosen") {
        vantry::guard::choose_folder(argv[2]);
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s [--chosen <folder>] <command> [<json argument object> | @file]\n", argv[0]);
        return 2;
    }
    std::string text = "{}";
    if (argc == 3) {
        text = argv[2];
        if (text.starts_with('@')) {  // long lists exceed what one argument may hold
            std::ostringstream all;
            all << std::ifstream(text.substr(1)).rdbuf();
            text = all.str();
        }
        // Checked, not parsed: the page sends the text as it is, and the command channel's
        // own parsing is part of the command's cost, the driver's is not.
        auto first = text.find_first_not_of(" \t\r\n");
        if (!vantry::json::accept(text) || first == std::string::npos || text[first] != '{') {
            std::fprintf(stderr, "the arguments are not a JSON object\n");
            return 2;
        }
    }
    vantry::fw::AppBuilder b;
    b.command_handler(vantry::dispatch_command);
    auto backend = std::make_unique<vantry::testkit::NullBackend>();
    auto* channel = backend.get();
    auto app = b.build(vantry::testkit::test_context(), std::move(backend));
    // The reply's text as the page receives it, printed whole.
    std::string reply =
        vantry::testkit::page_message(*channel, "{\"cmd\":" + vantry::json(argv[1]).dump() + ",\"args\":" + text + "}");
    std::fwrite(reply.data(), 1, reply.size(), stdout);
    std::fputc('\n', stdout);
    if (!reply.starts_with("{\"ok\":")) return 1;
    if (std::string_view(argv[1]).starts_with("extract_")) {
        auto answer = vantry::json::parse(reply, nullptr, false);
        if (answer.is_discarded() || !text_for_every_path(answer["ok"], vantry::json::parse(text))) {
            std::fprintf(stderr, "%s answered no text for some path\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
