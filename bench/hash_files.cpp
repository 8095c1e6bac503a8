// SHA-256 throughput. The ceiling is OpenSSL's own loop over 16 KiB blocks (openssl speed),
// measured in-process like our hashing of a 1 GiB file; then whole processes doing the same job
// (our command through the bench driver, sha256sum, openssl dgst) on that file and on 10,000
// files of 4 KiB, with the goals; last, where the small files' time goes: the driver with no
// path (a process start and one call through the command channel), the hashing in process.
#include <cstdio>
#include <string>
#include <vector>

#include "bench_util.h"
#include "hash/hash.h"

namespace {

// Bytes per second of `openssl speed -evp sha256` at 16 KiB blocks; 0 when it cannot be read.
double openssl_speed_16k() {
    FILE* p = popen("openssl speed -mr -evp sha256 -bytes 16384 -seconds 3 2>/dev/null", "r");
    if (!p) return 0;
    char line[512];
    double rate = 0;
    while (std::fgets(line, sizeof line, p)) {
        std::string s = line;
        if (s.starts_with("+F:")) rate = std::stod(s.substr(s.rfind(':') + 1));
    }
    pclose(p);
    return rate;
}

constexpr double kGiB = 1024.0 * 1024 * 1024;

// The driver's answer must hold a digest for every path: a refused or unread file answers
// null, which would pass for fast hashing.
void expect_digests(const std::string& driver, size_t count) {
    FILE* p = popen(driver.c_str(), "r");
    if (!p) bench::fail("cannot run " + driver);
    std::string out;
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;) out.append(chunk, n);
    pclose(p);
    auto answer = nlohmann::json::parse(out, nullptr, false);
    size_t digests = 0;
    if (!answer.is_discarded() && answer.contains("ok") && answer["ok"].is_array())
        for (const auto& d : answer["ok"]) digests += d.is_string() && d.get<std::string>().size() == 64;
    if (digests != count) bench::fail("the command answered " + std::to_string(digests) + " digests of " + std::to_string(count));
}

}  // namespace

int main() {
    if (!bench::have_tool("hyperfine")) {
        std::fprintf(stderr, "hyperfine is missing (scripts/install.sh installs it)\n");
        return 1;
    }
    bench::TempDir dir("hash");
    const std::string big = dir.path() + "/big.bin";
    {
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + 7);
        std::ofstream out(big, std::ios::binary);
        for (int i = 0; i < 1024; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }

    std::printf("one 1 GiB file, warm cache, in-process\n");
    double ours = bench::median_seconds([&] { (void)vantry::hash::hash_files({big}); }, 3);
    double ceiling = openssl_speed_16k() / kGiB;
    std::printf("  ours %.2f GiB/s; openssl speed -evp sha256 (16 KiB blocks) %.2f GiB/s: %.2fx the ceiling\n",
                1 / ours, ceiling, ceiling > 0 ? (1 / ours) / ceiling : 0);

    std::printf("one 1 GiB file, whole processes\n");
    const std::string q = bench::quoted(big);
    expect_digests(bench::driver_command("hash_files", nlohmann::json{{"paths", {big}}}.dump()), 1);
    auto t = bench::hyperfine_medians(
        {
            {"ours", bench::driver_command("hash_files", nlohmann::json{{"paths", {big}}}.dump())},
            {"openssl dgst", "openssl dgst -sha256 " + q},
            {"sha256sum", "sha256sum " + q},
        },
        3);
    bench::print_ratio("hash_files", t[0], "openssl dgst -sha256", t[1]);
    bench::print_ratio("hash_files", t[0], "sha256sum", t[2]);
    std::printf("  throughput: ours %.2f GiB/s, openssl dgst %.2f GiB/s, ceiling %.2f GiB/s\n", 1 / t[0], 1 / t[1],
                ceiling);
    std::printf("  goal: within 1.0x of openssl dgst: %.2fx\n", t[0] / t[1]);

    nlohmann::json paths = nlohmann::json::array();
    {
        std::string content(4096, 'q');
        for (int i = 0; i < 10000; ++i) {
            std::string p = dir.path() + "/s" + std::to_string(i) + ".bin";
            content[0] = static_cast<char>(i);
            std::ofstream(p, std::ios::binary) << content;
            paths.push_back(p);
        }
    }
    const std::string args_file = dir.path() + "/args.json";
    std::ofstream(args_file) << nlohmann::json{{"paths", paths}}.dump();
    // The tools get the names from a shell glob (one argument could not hold them all); the
    // shell's own start, about a millisecond, counts against them.
    auto glob = [&](const std::string& tool) {
        return "sh -c " + bench::quoted("cd " + bench::quoted(dir.path()) + " && " + tool + " s*.bin");
    };
    expect_digests(bench::driver_command("hash_files", "@" + args_file), paths.size());
    std::printf("10,000 files of 4 KiB, whole processes\n");
    t = bench::hyperfine_medians(
        {
            {"ours", bench::driver_command("hash_files", "@" + args_file)},
            {"openssl dgst", glob("openssl dgst -sha256")},
            {"sha256sum", glob("sha256sum")},
            {"no path", bench::driver_command("hash_files", R"({"paths":[]})")},
        },
        5);
    bench::print_ratio("hash_files", t[0], "openssl dgst -sha256", t[1]);
    bench::print_ratio("hash_files", t[0], "sha256sum", t[2]);
    std::printf("  goal: within 1.5x of openssl dgst: %.2fx\n", t[0] / t[1]);
    std::vector<std::string> small;
    for (const auto& p : paths) small.push_back(p.get<std::string>());
    double inside = bench::median_seconds([&] { (void)vantry::hash::hash_files(small); }, 5);
    std::printf("  of which: the driver with no path %.1f ms (a process start, one call); the hashing in process %.1f ms\n",
                t[3] * 1000, inside * 1000);
    return 0;
}
