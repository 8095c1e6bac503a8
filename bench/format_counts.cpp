// Extension counts of one folder tree, whole processes on both sides: the command through the
// bench driver against find | awk, on 2,500 files in 5 folders (under the command's 3,000-file
// cap, so both sides count the same files). The totals are compared before anything is timed.
#include <cstdio>
#include <memory>
#include <string>

#include "bench_util.h"
#include "inventory/format_counts.h"

int main() {
    bench::TempDir dir("counts");
    const char* exts[] = {"pdf", "jpg", "txt", "docx", "png"};
    for (int f = 0; f < 5; ++f) bench::small_files(dir.path() + "/d" + std::to_string(f), 500, exts[f]);
    const int files = 2500;
    static_assert(2500 < vantry::inventory::kCountedFilesCap);
    std::printf("%d files in 5 folders\n", files);

    const std::string awk_program =
        "find " + bench::quoted(dir.path()) +
        " -type f | awk -F. 'NF>1{c[tolower($NF)]++} NF==1{c[\"\"]++} END{for(k in c) print k, c[k]}'";
    // Same work first: both sides must see every file.
    uint64_t counted = 0;
    for (auto& kv : vantry::inventory::format_counts(dir.path())) counted += kv.second;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((awk_program + " | awk '{n+=$2} END{print n}'").c_str(), "r"), pclose);
    unsigned long long by_awk = 0;
    if (!pipe || std::fscanf(pipe.get(), "%llu", &by_awk) != 1) bench::fail("find | awk gave no count");
    if (counted != files || by_awk != files)
        bench::fail("the sides count different files: ours " + std::to_string(counted) + ", find | awk " +
                    std::to_string(by_awk));

    auto t = bench::hyperfine_medians({
        {"ours", bench::driver_command("folder_format_counts", nlohmann::json{{"paths", {dir.path()}}}.dump())},
        {"find | awk", "sh -c " + bench::quoted(awk_program)},
    });
    bench::print_ratio("folder_format_counts", t[0], "find | awk", t[1]);
    return 0;
}
