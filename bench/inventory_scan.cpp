// The inventory command (records and JSON, through the command channel, as a whole process)
// against find -printf and fdfind listing the same entries, and the command's own work in
// process, as the running program does it. Then two flatness checks of our own
// command: a tree far above the entry bound, and a folder whose 100,000 dot files come before
// its 10 visible entries; both should cost about what the small case costs.
#include <cstdio>

#include "bench_util.h"
#include "inventory/records.h"
#include "inventory/scan.h"

namespace {

// Top-level folders of about 1,340 entries each (under the 1,500 per-folder budget), three
// levels deep, plus files at the top. No dot or ignored names: every tool lists the same entries.
int make_tree(const std::string& root, int top_folders, int per_leaf) {
    int entries = 0;
    for (int t = 0; t < top_folders; ++t) {
        std::string top = root + "/top" + std::to_string(t);
        ++entries;
        for (int a = 0; a < 4; ++a) {
            std::string mid = top + "/m" + std::to_string(a);
            ++entries;
            for (int b = 0; b < 3; ++b) {
                std::string leaf = mid + "/l" + std::to_string(b);
                bench::small_files(leaf, per_leaf);
                entries += 1 + per_leaf;
            }
        }
    }
    bench::small_files(root, 200, "pdf");
    return entries + 200;
}

std::string ours(const std::string& root) {
    return bench::driver_command("scan_directory_inventory", nlohmann::json{{"path", root}}.dump());
}

}  // namespace

int main() {
    if (!bench::have_tool("hyperfine")) {
        std::fprintf(stderr, "hyperfine is missing (scripts/install.sh installs it)\n");
        return 1;
    }
    bench::TempDir under("inv");
    int made = make_tree(under.path(), 14, 110);
    const std::string root = bench::quoted(under.path());
    std::printf("tree under the bound: %d entries (goal: at most 1.0x each tool)\n", made);
    auto t = bench::hyperfine_medians({
        {"ours", ours(under.path())},
        {"find", "find " + root + " -mindepth 1 -maxdepth 6 -printf '%y\\t%s\\t%T@\\t%p\\n'"},
        {"fdfind", "fdfind --hidden --no-ignore --max-depth 6 . " + root},
        {"no-op command", bench::driver_command("started_in_background", "{}")},
    });
    std::printf("whole processes (the command through the channel, its reply printed)\n");
    bench::print_ratio("scan_directory_inventory", t[0], "find -printf", t[1]);
    bench::print_ratio("scan_directory_inventory", t[0], "fdfind", t[2]);
    std::printf("  of which starting the driver (a no-op command): %.4f s\n", t[3]);

    // The command's own work as the running program does it: the walk, the records and the
    // answer's text, in this process (the tools' own start is a millisecond or two).
    vantry::inventory::Inventory inv;
    double walk = bench::median_seconds([&] {
        inv = vantry::inventory::scan(under.path(), vantry::inventory::kMaxEntries, vantry::inventory::kMaxDepth).value();
    }, 9);
    size_t bytes = 0;
    double direct = bench::median_seconds([&] { bytes = vantry::inventory::to_json_text(inv).text.size(); }, 9);
    double as_value = bench::median_seconds([&] {
        bytes = vantry::inventory::to_json(inv).dump(-1, ' ', false, vantry::json::error_handler_t::replace).size();
    }, 9);
    std::printf("in the running program: walk and records %.4f s, answer text %.4f s (%zu entries, %.1f MB)\n", walk,
                direct, inv.entries.size(), bytes / 1e6);
    bench::print_ratio("walk, records and text", walk + direct, "find -printf", t[1]);
    bench::print_ratio("walk, records and text", walk + direct, "fdfind", t[2]);
    std::printf("  the same answer built as a JSON value, then printed: %.4f s (%.1fx the direct text)\n", as_value,
                as_value / direct);

    // Flatness: the walk stops at the bound whatever lies beyond it.
    bench::TempDir over("inv-big");
    made = make_tree(over.path(), 60, 600);
    bench::TempDir dots("inv-dots");
    for (int i = 0; i < 100000; ++i) std::ofstream(dots.path() + "/.d" + std::to_string(i)) << "x";
    bench::TempDir few("inv-few");
    bench::small_files(few.path(), 10, "pdf");
    bench::small_files(dots.path(), 10, "pdf");
    auto flat = bench::hyperfine_medians({
        {"under", ours(under.path())},
        {"over", ours(over.path())},
        {"ten", ours(few.path())},
        {"dots", ours(dots.path())},
    });
    std::printf("flatness (our command against itself; about 1x is flat)\n");
    std::printf("  %d entries, far above the bound: %.4f s, %.2fx the tree under it\n", made, flat[1], flat[1] / flat[0]);
    std::printf("  10 entries after 100,000 dot files: %.4f s, %.2fx the same 10 entries alone\n", flat[3],
                flat[3] / flat[2]);
    return 0;
}
