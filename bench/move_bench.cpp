// The move command (through the bench driver, as a whole process) against coreutils mv and
// against the same job done by the tools (cp -a, an fsync of every copied file and folder,
// gio trash), across disk -> tmpfs, tmpfs -> disk and disk -> another disk (a loop-mounted
// ext4 image), plus a rename within one volume. Mounting needs root: routes whose volume cannot
// be mounted are skipped with a message. MOVE_MB sets the big file's size (default 512).
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "bench_util.h"

namespace {

// A file system mounted for the benchmark's lifetime.
class Mount {
public:
    Mount(const std::string& what, const std::string& dir, const std::string& options) : dir_(dir) {
        std::filesystem::create_directories(dir);
        ok_ = std::system(("mount " + options + " " + what + " " + bench::quoted(dir) + " 2>/dev/null").c_str()) == 0;
    }
    ~Mount() {
        if (ok_) bench::shell("umount " + bench::quoted(dir_));
    }
    bool ok() const { return ok_; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    bool ok_ = false;
};

void big_file(const std::string& path, int mib) {
    std::vector<char> chunk(1 << 20);
    std::mt19937_64 rng(1);
    for (size_t i = 0; i < chunk.size(); i += 8) *reinterpret_cast<uint64_t*>(&chunk[i]) = rng();
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < mib; ++i) out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

void small_tree(const std::string& root) {
    std::string content(4096, 'x');
    for (int d = 0; d < 100; ++d) {
        std::string folder = root + "/d" + std::to_string(d);
        std::filesystem::create_directories(folder);
        for (int f = 0; f < 100; ++f)
            std::ofstream(folder + "/f" + std::to_string(f) + ".txt", std::ios::binary)
                .write(content.data(), 512 + (f * 37) % 3584);
    }
}

// The folders lie in the bench's scratch folder, which stands for one the user picked: the
// folder both paths share.
std::string ours(const std::string& from, const std::string& to) {
    std::filesystem::path shared;
    auto a = std::filesystem::path(from).parent_path(), b = std::filesystem::path(to).parent_path();
    for (auto i = a.begin(), j = b.begin(); i != a.end() && j != b.end() && *i == *j; ++i, ++j) shared /= *i;
    return bench::driver_command("move_file_safe", nlohmann::json{{"from", from}, {"to", to}, {"root", nullptr}}.dump(),
                                 shared.string());
}

std::string sh(const std::string& script) { return "sh -c " + bench::quoted(script); }

struct Volume {
    std::string label;
    std::string dir;
};

// One data set along one route: every contender starts from the same fresh, cached source.
void compare(const std::string& what, const std::string& pristine, const Volume& from, const Volume& to,
             const std::string& trash_dirs) {
    const std::string name = std::filesystem::path(pristine).filename().string() + "-moved";
    const std::string src = from.dir + "/" + name, dst = to.dir + "/" + name;
    const std::string q_src = bench::quoted(src), q_dst = bench::quoted(dst);
    const std::string prepare = sh("rm -rf " + q_dst + " " + trash_dirs + "; rm -rf " + q_src + "; cp -a " +
                                   bench::quoted(pristine) + " " + q_src + "; sync -f " + q_src + " " +
                                   bench::quoted(to.dir));
    auto t = bench::hyperfine_medians(
        {
            {"ours", ours(src, dst)},
            {"mv", "mv " + q_src + " " + q_dst},
            {"same job", sh("cp -a " + q_src + " " + q_dst + " && find " + q_dst + " -exec sync -- {} + && gio trash " +
                            q_src)},
        },
        3, prepare);
    std::printf("%s, %s -> %s\n", what.c_str(), from.label.c_str(), to.label.c_str());
    bench::print_ratio("move_file_safe", t[0], "mv (no flush, deletes)", t[1]);
    bench::print_ratio("move_file_safe", t[0], "cp -a + fsync + gio trash", t[2]);
    bench::shell("rm -rf " + q_dst + " " + q_src + " " + trash_dirs);
}

}  // namespace

int main() {
    if (!bench::have_tool("hyperfine")) {
        std::fprintf(stderr, "hyperfine is missing (scripts/install.sh installs it)\n");
        return 1;
    }
    const int mib = std::getenv("MOVE_MB") ? std::atoi(std::getenv("MOVE_MB")) : 512;
    bench::TempDir work("move");  // on the disk, as is the user's trash below
    const std::string data_home = work.path() + "/data";
    setenv("XDG_DATA_HOME", data_home.c_str(), 1);  // every recycled source stays in the scratch folder
    const Volume disk{"disk", work.path() + "/disk"};
    std::filesystem::create_directories(disk.dir);

    // /dev/shm is a system tree the move refuses, so the tmpfs is a mount of our own.
    Mount tmpfs("vantry-bench", work.path() + "/tmpfs", "-t tmpfs -o size=" + std::to_string(3 * mib + 512) + "m");
    bench::shell("truncate -s " + std::to_string(3 * mib + 1024) + "M " + bench::quoted(work.path() + "/ext4.img"));
    bench::shell("mkfs.ext4 -q -F " + bench::quoted(work.path() + "/ext4.img"));
    Mount ext4(bench::quoted(work.path() + "/ext4.img"), work.path() + "/ext4", "-o loop");
    if (ext4.ok()) bench::shell("chown " + std::to_string(getuid()) + " " + bench::quoted(ext4.dir()));

    const std::string big = disk.dir + "/big.bin", tree = disk.dir + "/tree";
    big_file(big, mib);
    small_tree(tree);
    const std::string home_trash = bench::quoted(data_home + "/Trash");
    const std::string big_label = std::to_string(mib) + " MiB file";

    if (tmpfs.ok()) {
        const Volume mem{"tmpfs", tmpfs.dir()};
        compare(big_label, big, disk, mem, home_trash);
        compare("10,000 small files", tree, disk, mem, home_trash);
        // The desktop's trash is not offered on a tmpfs: the move must refuse before copying.
        const std::string src = mem.dir + "/big-refused.bin", dst = disk.dir + "/big-refused.bin";
        bench::shell("cp " + bench::quoted(big) + " " + bench::quoted(src));
        int rc = 0;
        double refused = bench::seconds_of([&] { rc = std::system((ours(src, dst) + " >/dev/null 2>&1").c_str()); });
        double copy = bench::seconds_of([&] {
            bench::shell("cp -a " + bench::quoted(src) + " " + bench::quoted(dst) + " && sync " + bench::quoted(dst));
        });
        std::printf("%s, tmpfs -> disk: the source cannot go to the trash\n", big_label.c_str());
        std::printf("  move_file_safe %s in %.4f s; the copy and flush it no longer waits for: %.4f s\n",
                    rc != 0 ? "refuses" : "DID NOT REFUSE", refused, copy);
    } else {
        std::printf("disk <-> tmpfs skipped: mounting a tmpfs was refused (needs root)\n");
    }

    if (ext4.ok()) {
        const Volume other{"another disk (loop ext4)", ext4.dir()};
        compare(big_label, big, disk, other, home_trash);
        compare("10,000 small files", tree, disk, other, home_trash);
    } else {
        std::printf("disk -> disk skipped: mounting a loop ext4 image was refused (needs root and loop devices)\n");
    }

    // Within one volume the move is a rename: both sides are one process and one rename.
    const std::string a = disk.dir + "/r-a", b = disk.dir + "/r-b";
    auto t = bench::hyperfine_medians({{"ours", ours(a, b)}, {"mv", "mv " + bench::quoted(a) + " " + bench::quoted(b)}},
                                      10, sh("rm -f " + bench::quoted(b) + "; touch " + bench::quoted(a)));
    std::printf("one file within one volume (a rename)\n");
    bench::print_ratio("move_file_safe", t[0], "mv", t[1]);
    return 0;
}
