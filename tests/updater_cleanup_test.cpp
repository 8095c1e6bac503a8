// The stale updater-folder clean-up of the shared temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "fs_test_support.h"
#include "main/updater_cleanup.h"

using namespace vantry;
using namespace vantry::testing_fs;

namespace {

// Checks the removal of leftover updater folders in three layers: the name rule, the age rule, and
// the pass itself over scratch directories with folders, files and links in them. The pass tests
// fill a directory, stamp its entries through set_mtime and then compare what is left. Stamping
// comes last, because writing into a folder renews its modification time.
constexpr int64_t kSec = 1'000'000'000LL;
constexpr int64_t kDay = 86'400 * kSec;

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Splits nanoseconds into seconds and remainder, so 1,500,000,000 becomes 1 s and 500,000,000 ns.
// AT_SYMLINK_NOFOLLOW stamps a link itself, leaving the age of its target alone.
void set_mtime(const std::string& p, int64_t ns) {
    timespec times[2] = {{ns / kSec, ns % kSec}, {ns / kSec, ns % kSec}};
    utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace

TEST(UpdaterCleanup, FolderNames) {
    struct Case {
        std::string name;
        bool matches;
    };
    // The last part must be exactly six ASCII letters or digits: five and seven both fail. The row
    // with \xc3\xa9 has six bytes there, so its refusal rests on the bytes themselves and not on
    // the length.
    const Case cases[] = {
        {"Vantry-1.0.6-updater-aB3xY9", true},
        {"Vantry-1.0.6-updater-x-updater-aB3xY9", true},
        {"Vantry-beta_2.x-updater-000000", true},
        {"vantry-1.0.6-updater-aB3xY9", false},
        {"Vantry-1.0.6-updater-aB3xY", false},
        {"Vantry-1.0.6-updater-aB3xY99", false},
        {"Vantry-1.0.6-updater-aB-xY9", false},
        {"Vantry-1.0.6-updater-aB\xc3\xa9xY", false},
        {"Vantry-updater-aB3xY9", false},
        {"Vantry1.0.6-updater-aB3xY9", false},
        {"Vantry-1.0 6-updater-aB3xY9", false},
        {"Vantry-1.0.6-aB3xY9", false},
        {"Vantr", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_updater_folder_name(c.name), c.matches) << c.name;
}

TEST(UpdaterCleanup, StaleMeansMoreThanADay) {
    const int64_t now = 2'000'000'000 * kSec;
    // The limit itself still counts as fresh: an age of exactly 86,400 s is kept, one nanosecond
    // more is stale. A stamp in the future has a negative age and is kept too.
    EXPECT_FALSE(is_stale(now - kDay, now));
    EXPECT_TRUE(is_stale(now - kDay - 1, now));
    EXPECT_FALSE(is_stale(now - 23 * 3600 * kSec, now));
    EXPECT_FALSE(is_stale(now + kDay * 5, now));
}

TEST(UpdaterCleanup, RemovesOnlyOwnStaleRealFolders) {
    ScratchDir tmp, outside;
    const int64_t now = now_ns();
    write_file(outside / "precious.txt", "outside");
    stdfs::create_directories(outside / "old-target");
    // Old enough to be removed, so a pass that judged the link by its target would take it for
    // stale.
    set_mtime(outside / "old-target", now - 3 * kDay);

    struct Case {
        std::string name;
        enum { folder, file, link } kind;
        // Nanoseconds before `now`; the -kDay row gives a stamp one day in the future.
        int64_t age;
        bool removed;
    };
    const Case cases[] = {
        {"Vantry-1.0.6-updater-aB3xY9", Case::folder, 2 * kDay, true},
        {"Vantry-1.0.6-updater-x-updater-aB3xY9", Case::folder, 2 * kDay, true},
        {"Vantry-1.0.7-updater-aB3xY9", Case::folder, 23 * 3600 * kSec, false},
        {"Vantry-1.0.8-updater-aB3xY9", Case::folder, -kDay, false},
        {"vantry-1.0.6-updater-aB3xY9", Case::folder, 2 * kDay, false},
        {"Vantry-1.0.9-updater-aB3xY9", Case::file, 2 * kDay, false},
        {"Vantry-2.0.0-updater-aB3xY9", Case::link, 2 * kDay, false},
    };
    for (const auto& c : cases) {
        const std::string p = tmp / c.name;
        switch (c.kind) {
            case Case::folder:
                write_file(p + "/setup.bin", "payload");
                stdfs::create_directories(p + "/nested/deeper");
                // Links inside are removed as links; what they point at stays.
                stdfs::create_symlink(outside / "precious.txt", p + "/nested/link-to-file");
                stdfs::create_directory_symlink(outside.path(), p + "/nested/deeper/link-to-folder");
                break;
            case Case::file: write_file(p, "file"); break;
            case Case::link: stdfs::create_directory_symlink(outside / "old-target", p); break;
        }
        set_mtime(p, now - c.age);
    }
    clean_stale_updater_folders(tmp.path(), now);
    for (const auto& c : cases) EXPECT_EQ(!exists_here(tmp / c.name), c.removed) << c.name;
    EXPECT_EQ(read_file(outside / "precious.txt"), "outside");
    EXPECT_TRUE(stdfs::is_directory(outside / "old-target"));
}

TEST(UpdaterCleanup, KeepsFoldersOfOtherUsers) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    ScratchDir tmp;
    const std::string p = tmp / "Vantry-1.0.6-updater-aB3xY9";
    write_file(p + "/setup.bin", "theirs");
    // Name and age both qualify here, so the owner is the one thing that keeps the folder.
    ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
    set_mtime(p, now_ns() - 2 * kDay);
    clean_stale_updater_folders(tmp.path(), now_ns());
    EXPECT_EQ(read_file(p + "/setup.bin"), "theirs");
}

TEST(UpdaterCleanup, UnlistableFolderEndsThePass) {
    // A missing folder and one the user may enter but not read: the pass returns, touching nothing.
    ScratchDir tmp;
    const std::string stale = tmp / "Vantry-1.0.6-updater-aB3xY9";
    write_file(stale + "/setup.bin", "payload");
    set_mtime(stale, now_ns() - 2 * kDay);
    // 0311 grants entry without listing. Root would bypass these bits, hence the unprivileged
    // child.
    ASSERT_EQ(chmod(tmp.path().c_str(), 0311), 0);
    const std::string folder = tmp.path();
    int code = in_unprivileged_child([&] {
        clean_stale_updater_folders("/nonexistent/vantry-temp", now_ns());
        clean_stale_updater_folders(folder, now_ns());
        return true;
    });
    // Gives the folder its usual rights back once the child is done.
    chmod(tmp.path().c_str(), 0755);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read_file(stale + "/setup.bin"), "payload");
}
