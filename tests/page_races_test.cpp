// A co-operating local process racing a page's move or write: a folder swapped for a link after
// the check, a hard link put where a new file is about to be made. Neither ever lands.
#include <atomic>
#include <thread>

#include "support/page_scope.h"

using namespace vantry;
using namespace vantry::testing_fs;

namespace {

using PageRaces = PageScope;

// Runs `flip` over and over on its own thread until the object ends.
class Flipper {
public:
    explicit Flipper(std::function<void()> flip)
        : thread_([this, flip = std::move(flip)] {
              while (!stop_.load()) flip();
          }) {}
    ~Flipper() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

TEST_F(PageRaces, AMoveNeverLandsThroughAFolderSwappedForALink) {
    const std::string autostart = home + "/.config/autostart", swing = home + "/Documents/swing";
    stdfs::create_directories(autostart);
    stdfs::create_directories(swing);
    const int moves = 800;
    for (int i = 0; i < moves; ++i) write_file(home + "/Documents/in/p" + std::to_string(i) + ".desktop", "[Desktop Entry]");
    int moved = 0, refused = 0;
    {
        Flipper flipper([&] {
            std::error_code ec;
            stdfs::rename(swing, swing + ".real", ec);
            stdfs::create_directory_symlink(autostart, swing, ec);
            stdfs::remove(swing, ec);
            stdfs::rename(swing + ".real", swing, ec);
        });
        for (int i = 0; i < moves; ++i) {
            const std::string name = "/p" + std::to_string(i) + ".desktop";
            auto r = call("move_file_safe", {{"from", home + "/Documents/in" + name}, {"to", swing + name}});
            if (r) ++moved;
            else ++refused;
        }
    }
    for (const auto& e : stdfs::directory_iterator(autostart)) ADD_FAILURE() << "landed in autostart: " << e.path();
    EXPECT_EQ(moved + refused, moves);
    EXPECT_GT(moved, 0);  // the ordinary move still happens between swaps
}

TEST_F(PageRaces, ANewFileIsNeverWrittenThroughAHardLinkPutInItsPlace) {
    // Hard links to another of the user's files, put in the new file's place and taken away again.
    const std::string victim = home + "/dotfiles/bashrc", target = home + "/Documents/new.txt";
    int written = 0;
    {
        Flipper flipper([&] {
            ::link(victim.c_str(), target.c_str());
            ::unlink(target.c_str());
        });
        for (int i = 0; i < 2000; ++i) {
            ::unlink(target.c_str());
            if (call("plugin:fs|write_text_file", {{"path", target}, {"data", "page"}})) ++written;
        }
    }
    EXPECT_EQ(read_file(victim), "shell");
    EXPECT_GT(written, 0);
}
