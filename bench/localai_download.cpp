// Download throughput from a loopback range server: a 1 GiB virtual file fetched segmented
// (8 connections) and as one stream, each against `curl -s -o` from the same server; and the
// install's digest against sha256sum on the same file. Goal: segmented at least 0.9x curl.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../tests/range_server.h"
#include "bench_util.h"
#include "hash/hash.h"
#include "localai/download.h"

int main() {
    namespace imp = vantry::localai::imp;
    bench::TempDir dir("localai-download");
    vantry::testkit::RangeServer server;
    const uint64_t size = 1ull << 30;
    server.file("/model.gguf", size);
    auto env = vantry::localai::default_env(dir.path(), {});
    std::atomic<bool> cancel{false};
    const std::string dest = dir.path() + "/model.gguf";
    auto fetch = [&](const std::string& path) {
        std::filesystem::remove(dest);
        auto st = imp::download(env, {server.url(path), dest, size, "model", 4, 96}, cancel);
        if (!st) std::fprintf(stderr, "download failed: %s\n", st.error().c_str());
    };
    double segmented = bench::median_seconds([&] { fetch("/model.gguf"); }, 3);
    double curl = bench::median_seconds(
        [&] { bench::shell("curl -s -o " + bench::quoted(dir.path() + "/curl.bin") + " " + server.url("/model.gguf")); }, 3);
    // One stream: a resumable .part without a journal takes the single-stream path.
    double single = bench::median_seconds([&] {
        std::filesystem::remove(dest);
        std::ofstream(imp::part_of(dest)) << std::string(1, vantry::testkit::virtual_byte(0));
        auto st = imp::download(env, {server.url("/model.gguf"), dest, size, "model", 4, 96}, cancel);
        if (!st) std::fprintf(stderr, "download failed: %s\n", st.error().c_str());
    }, 3);
    std::printf("1 GiB from a loopback range server\n");
    bench::print_ratio("segmented (8 connections)", segmented, "curl -s -o", curl);
    bench::print_ratio("single stream", single, "curl -s -o", curl);
    std::printf("  throughput: segmented %.2f GiB/s, single %.2f GiB/s, curl %.2f GiB/s: segmented %.2fx of curl (goal at least 0.9x)\n",
                1 / segmented, 1 / single, 1 / curl, curl / segmented);

    double ours = bench::median_seconds([&] { (void)vantry::hash::sha256_file_reporting(dest, [](uint64_t) {}); }, 3);
    double sum = bench::median_seconds([&] { bench::shell("sha256sum " + bench::quoted(dest)); }, 3);
    bench::print_ratio("install digest", ours, "sha256sum", sum);
    return 0;
}
