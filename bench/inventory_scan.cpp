// Inventory walk against find and fdfind on a tree just under the entry bound, and on a
// tree far above it (where the walk's time should stay flat).
#include <cstdio>

#include "bench_util.h"
#include "inventory/scan.h"

namespace {

// Top-level folders of about 1,350 entries each (under the 1,500 per-folder budget),
// three levels deep, plus files at the top.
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

void compare(const std::string& label, const std::string& root) {
    size_t listed = 0;
    bool truncated = false;
    double ours = bench::median_seconds([&] {
        auto r = vantry::inventory::scan(root, vantry::inventory::kMaxEntries, vantry::inventory::kMaxDepth);
        listed = r ? r.value().entries.size() : 0;
        truncated = r && r.value().truncated;
    });
    double find = bench::median_seconds(
        [&] { bench::shell("find " + bench::quoted(root) + " -maxdepth 6 -printf '%y %s %T@ %p\\n'"); });
    std::printf("%s: %zu entries listed%s\n", label.c_str(), listed, truncated ? " (truncated)" : "");
    bench::print_ratio("scan_directory_inventory", ours, "find -printf", find);
    if (bench::have_tool("fdfind")) {
        double fd = bench::median_seconds(
            [&] { bench::shell("fdfind --hidden --no-ignore --max-depth 6 . " + bench::quoted(root)); });
        bench::print_ratio("scan_directory_inventory", ours, "fdfind", fd);
    }
}

}  // namespace

int main() {
    bench::TempDir under("inv");
    int made = make_tree(under.path(), 14, 110);
    std::printf("tree under the bound: %d entries\n", made);
    compare("under the bound (goal: at most 1.0x find)", under.path());

    bench::TempDir over("inv-big");
    made = make_tree(over.path(), 60, 600);
    std::printf("tree far above the bound: %d entries\n", made);
    compare("far above the bound (time stays flat)", over.path());
    return 0;
}
