// The update's download and install hold no package in memory: packages of growing size are
// served from loopback, and a fresh process downloads, verifies and installs each one, then
// reports its peak resident memory. A flat peak is the goal; the time shows the throughput.
// Usage: bench_update_download   (a client run is this program with --client)
#include <httplib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include "bench_util.h"
#include "framework/updater/update.h"
#include "util/base64.h"

namespace {

// Reads a whole file into memory, which suits the key and signature files it is used for. A file
// that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Peak resident memory of this process, KiB.
long peak_kib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    // The line looks like "VmHWM:    5120 kB": cutting six characters drops the label, and stol
    // skips the blanks and stops at the unit, giving 5120.
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// The measured side, run in a process of its own so that neither the server's memory nor an
// earlier size's peak counts. Only the peak goes to stdout, where the parent reads it; errors go
// to stderr with exit code 1.
int client(const std::string& url, const std::string& sig_file, const std::string& pub_file, const std::string& install) {
    using namespace vantry::fw::updater;
    UpdaterConfig c;
    c.pubkey = vantry::base64_encode(slurp(pub_file));
    c.current_version = "1.0.0";
    c.product_name = "VantryBench";
    c.install_path = install;
    // The bench server speaks plain HTTP on 127.0.0.1.
    c.allow_loopback_http = true;
    UpdateOffer offer{"1.0.1", "", "", url, slurp(sig_file), {}};
    auto path = download_update(c, offer, {});
    if (!path) return std::fprintf(stderr, "download: %s\n", path.error().c_str()), 1;
    auto st = install_update(c, offer, path.value());
    if (!st) return std::fprintf(stderr, "install: %s\n", st.error().c_str()), 1;
    // Read last, so the peak covers both the download and the install.
    std::printf("%ld\n", peak_kib());
    return 0;
}

// Writes exactly `bytes` bytes while holding a single 1 MiB block, refilled for each write. The
// fixed seed gives the same content on every run.
void make_package(const std::string& path, uint64_t bytes) {
    std::ofstream out(path, std::ios::binary);
    std::mt19937_64 rng(7);
    std::string block(1 << 20, '\0');
    for (uint64_t done = 0; done < bytes; done += block.size()) {
        for (size_t i = 0; i < block.size(); i += 8) {
            uint64_t v = rng();
            std::memcpy(block.data() + i, &v, 8);
        }
        // The package starts with the ELF magic number. The literal is split because E is a hex
        // digit and would otherwise be read as part of the \x7f escape.
        if (done == 0) block.replace(0, 4, "\x7f" "ELF");
        out.write(block.data(), static_cast<std::streamsize>(std::min<uint64_t>(block.size(), bytes - done)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--client") return client(argv[2], argv[3], argv[4], argv[5]);
    if (!bench::have_tool("minisign")) return std::fprintf(stderr, "minisign is missing (scripts/install.sh)\n"), 1;
    bench::TempDir dir("update");
    const std::string d = dir.path();
    // -W makes a key without a password, so the signing below never stops at a prompt.
    bench::shell("minisign -G -W -p " + d + "/k.pub -s " + d + "/k.key");

    httplib::Server server;
    // The pattern takes word characters only: /p16 matches, while a name with a dot, such as
    // k.key, does not.
    server.Get(R"(/(\w+))", [&](const httplib::Request& req, httplib::Response& res) {
        std::string file = d + "/" + req.matches[1].str();
        auto size = std::filesystem::file_size(file);
        // Shared with the content provider, which still reads from the stream after this handler
        // has returned.
        auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
        res.set_content_provider(size, "application/octet-stream",
                                 [in](size_t offset, size_t length, httplib::DataSink& sink) {
                                     // Sends at most 64 KiB per call; httplib calls again with a
                                     // higher offset until `size` bytes are out.
                                     std::vector<char> buf(std::min<size_t>(length, 1 << 16));
                                     in->seekg(static_cast<std::streamoff>(offset));
                                     in->read(buf.data(), static_cast<std::streamsize>(buf.size()));
                                     sink.write(buf.data(), static_cast<size_t>(in->gcount()));
                                     return true;
                                 });
    });
    // Binding comes before the thread starts, so the port is known when the client's URL is built.
    int port = server.bind_to_any_port("127.0.0.1");
    std::jthread serving([&] { server.listen_after_bind(); });

    std::printf("update download + verify + install, each in a fresh process\n");
    std::printf("  %-10s %12s %14s %10s\n", "package", "peak RSS", "time", "MiB/s");
    // Resolved here because the link, followed inside the shell that popen starts, would name the
    // shell instead of this program.
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    for (uint64_t mib : {16, 128, 512}) {
        std::string name = "p" + std::to_string(mib);
        make_package(d + "/" + name, mib << 20);
        // The trusted comment carries the same version as the offer built in client().
        bench::shell("minisign -S -s " + d + "/k.key -x " + d + "/" + name + ".sig -t 'vantry 1.0.1' -m " + d + "/" + name);
        std::string cmd = bench::quoted(self) + " --client " + bench::quoted("http://127.0.0.1:" + std::to_string(port) + "/" + name) +
                          " " + bench::quoted(d + "/" + name + ".sig") + " " + bench::quoted(d + "/k.pub") + " " +
                          bench::quoted(d + "/installed");
        std::string out;
        // The time spans the whole client run, process start included.
        double t = bench::seconds_of([&] {
            FILE* p = popen(cmd.c_str(), "r");
            char buf[64];
            while (p && fgets(buf, sizeof buf, p)) out += buf;
            if (p) pclose(p);
        });
        // A client that failed left stdout empty, so its row shows a negative peak.
        long kib = out.empty() ? -1 : std::stol(out);
        std::printf("  %6llu MiB %9.1f MiB %12.2f s %10.0f\n", static_cast<unsigned long long>(mib), kib / 1024.0, t,
                    static_cast<double>(mib) / t);
        std::filesystem::remove(d + "/" + name);
        std::filesystem::remove(d + "/installed");
    }
    // Ends listen_after_bind; without it the jthread's destructor would wait forever at the end of
    // main.
    server.stop();
    return 0;
}
