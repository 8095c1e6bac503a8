// Extension counts against find | awk on 100,000 files: the walk stops at its 3,000-file cap.
#include <cstdio>

#include "bench_util.h"
#include "inventory/format_counts.h"

int main() {
    bench::TempDir dir("counts");
    const char* exts[] = {"pdf", "jpg", "txt", "docx", "png"};
    for (int f = 0; f < 50; ++f)
        bench::small_files(dir.path() + "/d" + std::to_string(f), 2000, exts[f % 5]);
    std::printf("100,000 files in 50 folders\n");

    uint64_t counted = 0;
    double ours = bench::median_seconds([&] {
        counted = 0;
        for (auto& kv : vantry::inventory::format_counts(dir.path())) counted += kv.second;
    });
    double awk = bench::median_seconds([&] {
        bench::shell("find " + bench::quoted(dir.path()) +
                     " -type f | awk -F. 'NF>1{c[tolower($NF)]++} NF==1{c[\"\"]++} END{for(k in c) print k, c[k]}'");
    });
    std::printf("  counted %llu files (cap 3000)\n", static_cast<unsigned long long>(counted));
    bench::print_ratio("folder_format_counts", ours, "find | awk", awk);

    bench::TempDir small("counts-small");
    bench::small_files(small.path(), 3000, "pdf");
    double at_cap = bench::median_seconds([&] { (void)vantry::inventory::format_counts(small.path()); });
    std::printf("  3,000 files: %.4f s; 100,000 files: %.4f s (flat beyond the cap: %.2fx)\n", at_cap, ours,
                ours / at_cap);
    return 0;
}
