// SHA-256 throughput against sha256sum and openssl dgst: one 1 GiB file and 10,000 files of 4 KiB.
#include <cstdio>
#include <string>
#include <vector>

#include "bench_util.h"
#include "hash/hash.h"

int main() {
    bench::TempDir dir("hash");
    const std::string big = dir.path() + "/big.bin";
    {
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + 7);
        std::ofstream out(big, std::ios::binary);
        for (int i = 0; i < 1024; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    const double gib = 1.0;
    std::printf("one 1 GiB file (warm cache)\n");
    double ours = bench::median_seconds([&] { (void)vantry::hash::hash_files({big}); }, 3);
    double sum = bench::median_seconds([&] { bench::shell("sha256sum " + bench::quoted(big)); }, 3);
    double ossl = bench::median_seconds([&] { bench::shell("openssl dgst -sha256 " + bench::quoted(big)); }, 3);
    bench::print_ratio("hash_files", ours, "sha256sum", sum);
    bench::print_ratio("hash_files", ours, "openssl dgst -sha256", ossl);
    std::printf("  throughput: ours %.2f GiB/s, openssl %.2f GiB/s: %.2fx of openssl (goal at least 0.9x)\n",
                gib / ours, gib / ossl, ossl / ours);

    std::vector<std::string> paths;
    {
        std::string content(4096, 'q');
        for (int i = 0; i < 10000; ++i) {
            paths.push_back(dir.path() + "/s" + std::to_string(i) + ".bin");
            content[0] = static_cast<char>(i);
            std::ofstream(paths.back(), std::ios::binary) << content;
        }
    }
    std::printf("10,000 files of 4 KiB\n");
    ours = bench::median_seconds([&] { (void)vantry::hash::hash_files(paths); }, 3);
    std::string glob = bench::quoted(dir.path()) + "/s*.bin";
    sum = bench::median_seconds([&] { bench::shell("sha256sum " + glob); }, 3);
    ossl = bench::median_seconds([&] { bench::shell("openssl dgst -sha256 " + glob); }, 3);
    bench::print_ratio("hash_files", ours, "sha256sum", sum);
    bench::print_ratio("hash_files", ours, "openssl dgst -sha256", ossl);
    return 0;
}
