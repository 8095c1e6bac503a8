// Replacing a file's text: the earlier file stays whole when the write fails.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/files.h"

namespace fs = std::filesystem;
using namespace vantry;

namespace {

class WriteFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vantry-write-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }
    fs::path dir_;
};

// While set, writes past `bytes` in any file fail with EFBIG, as a full disk would stop them.
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        old_handler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{bytes, saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, old_handler);
    }
    rlimit saved{};
    sighandler_t old_handler;
};

TEST_F(WriteFileTest, ReplacingKeepsTheEarlierFileWholeWhenTheWriteFails) {
    const auto target = dir_ / "backup.vantryconfig";
    std::ofstream(target) << std::string(100, 'o');
    ::chmod(target.c_str(), 0640);
    {
        FileSizeLimit limit(1000);
        auto s = platform::write_file(target.string(), std::string(5000, 'n'), {});
        ASSERT_FALSE(s);
        EXPECT_NE(s.error().find("failed to write file at path:"), std::string::npos) << s.error();
    }
    EXPECT_EQ(read(target), std::string(100, 'o'));
    EXPECT_EQ(entries(), 1u);  // no half-written file left beside it

    ASSERT_TRUE(platform::write_file(target.string(), "new text", {}));
    EXPECT_EQ(read(target), "new text");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(WriteFileTest, WritesThroughALinkAndStillAppendsAndRefusesAsAsked) {
    const auto real = dir_ / "real.txt";
    const auto link = dir_ / "link.txt";
    std::ofstream(real) << "old";
    fs::create_symlink(real, link);
    ASSERT_TRUE(platform::write_file(link.string(), "via link", {}));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(real), "via link");

    platform::WriteOptions append;
    append.append = true;
    ASSERT_TRUE(platform::write_file(real.string(), "!", append));
    EXPECT_EQ(read(real), "via link!");

    platform::WriteOptions fresh;
    fresh.create_new = true;
    EXPECT_FALSE(platform::write_file(real.string(), "x", fresh));
    EXPECT_EQ(read(real), "via link!");

    platform::WriteOptions no_create;
    no_create.create = false;
    EXPECT_FALSE(platform::write_file((dir_ / "absent.txt").string(), "x", no_create));
    EXPECT_FALSE(fs::exists(dir_ / "absent.txt"));
}

// The pages' writes: a link swapped in above the checked path, or a second name of the file,
// never lets the text land anywhere else.
TEST_F(WriteFileTest, PageWritesNeverFollowASwappedLinkOrAHardLink) {
    const auto elsewhere = dir_ / "elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "engine") << "engine";
    ::chmod((elsewhere / "engine").c_str(), 0755);
    platform::WriteOptions page;
    page.no_links = true;
    platform::WriteOptions page_append = page;
    page_append.append = true;

    struct Row {
        const char* name;
        std::function<void()> arrange;
        std::string path;
        platform::WriteOptions options;
    } rows[] = {
        // The folder checked was real; a link to another one took its place before the write.
        {"replace below a swapped folder", [&] { fs::create_directory_symlink(elsewhere, dir_ / "swapped"); },
         (dir_ / "swapped" / "engine").string(), page},
        {"replace a link itself", [&] { fs::create_symlink(elsewhere / "engine", dir_ / "link"); },
         (dir_ / "link").string(), page},
        {"append through a hard link", [&] { fs::create_hard_link(elsewhere / "engine", dir_ / "hard"); },
         (dir_ / "hard").string(), page_append},
        {"append to the file with a second name", [] {}, (elsewhere / "engine").string(), page_append},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.arrange();
        EXPECT_FALSE(platform::write_file(row.path, "#!/bin/sh\ntouch marker\n", row.options));
        EXPECT_EQ(read(elsewhere / "engine"), "engine");
    }
    // Nothing left behind in either folder: only the fixtures.
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
    EXPECT_EQ(entries(), 4u);

    // A plain file with one name is still replaced and appended to.
    std::ofstream(dir_ / "notes.txt") << "a";
    ASSERT_TRUE(platform::write_file((dir_ / "notes.txt").string(), "b", page));
    ASSERT_TRUE(platform::write_file((dir_ / "notes.txt").string(), "c", page_append));
    EXPECT_EQ(read(dir_ / "notes.txt"), "bc");
}

// The program's data and cache folders: private whether made now or left open by an earlier version.
TEST_F(WriteFileTest, PrivateFoldersAreMadeOrNarrowedTo0700) {
    auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
    const auto fresh = dir_ / "share" / "app.vantry.desktop" / "webview";
    ASSERT_TRUE(platform::make_private_dir(fresh.string()));
    for (auto p : {dir_ / "share", dir_ / "share" / "app.vantry.desktop", fresh}) EXPECT_EQ(mode(p), fs::perms::owner_all) << p;

    const auto earlier = dir_ / "cache";
    fs::create_directories(earlier);
    fs::permissions(earlier, fs::perms(0755));
    ASSERT_TRUE(platform::make_private_dir(earlier.string()));
    EXPECT_EQ(mode(earlier), fs::perms::owner_all);

    std::ofstream(dir_ / "a-file") << "x";
    EXPECT_FALSE(platform::make_private_dir((dir_ / "a-file").string()));
    fs::create_directory_symlink(earlier, dir_ / "a-link");
    EXPECT_FALSE(platform::make_private_dir((dir_ / "a-link").string()));
}

}  // namespace
