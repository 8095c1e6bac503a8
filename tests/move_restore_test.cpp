// Putting items back (an undo) from volumes whose trash cannot take them, and the finish of a
// cross-volume move that was cut off once its copy had taken the target's name.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include "fs_test_support.h"
#include "mv/mv.h"

using namespace vantry;
using namespace vantry::testing_fs;

namespace {

void make_item(const std::string& path, bool folder) {
    if (!folder) return write_file(path, "a sorted report");
    write_file(path + "/a.txt", "alpha");
    write_file(path + "/sub/b.bin", std::string(70'000, '\x7f'));
    stdfs::create_directories(path + "/sub/empty");
}

// Copies a file or a tree as the cut-off move left it: same names, bytes and times.
void copy_item(const std::string& from, const std::string& to) {
    stdfs::create_directories(stdfs::path(to).parent_path());
    stdfs::copy(from, to, stdfs::copy_options::recursive);
}

class MoveRestore : public ::testing::Test {
protected:
    ScratchDir home_;  // the original place, on the same volume as the user's trash
    void TearDown() override { purge_trash_from(home_.path()); }
};

// Refuses the first rename as another volume would, so that the copy runs on one volume.
class CopyPathFs : public ForwardingFs {
public:
    bool first = true;
    bool trashed = false;
    std::function<void(std::string&)> corrupt_copy;             // changes a copied file's bytes, not its size
    std::function<void(const std::string&)> after_comparing;    // runs once a pair of files was compared
    platform::RenameResult rename_no_replace(const std::string& f, const std::string& t) override {
        if (std::exchange(first, false)) return {platform::Renamed::needs_copy, "Invalid cross-device link (os error 18)"};
        return real.rename_no_replace(f, t);
    }
    Status trash(const std::string& p) override {
        trashed = true;
        return real.trash(p);
    }
    Status copy_file(const std::string& f, const std::string& t) override {
        auto s = real.copy_file(f, t);
        if (s && corrupt_copy) {
            std::string content = read_file(t);
            corrupt_copy(content);
            std::ofstream(t, std::ios::binary | std::ios::trunc) << content;
        }
        return s;
    }
    Result<bool> same_bytes(const std::string& a, const std::string& b) override {
        auto r = real.same_bytes(a, b);
        if (after_comparing) after_comparing(a);
        return r;
    }
};

}  // namespace

// The destination volume the undo takes items back from: full with its trash folder already
// made, full before any trash folder exists there, or a tmpfs (no trash is offered there).
// Every item comes back whole and leaves nothing in that volume; an ordinary move from the same
// place keeps its own rules.
TEST_F(MoveRestore, ItemsComeBackFromVolumesWhoseTrashCannotTakeThem) {
    struct Row {
        const char* name;
        ScratchMount::Kind kind;
        bool trash_made_before_full;
        bool full;
        const char* ordinary_move;  // what a move that is not a restore answers there
    };
    const Row rows[] = {
        {"full, its trash folder there", ScratchMount::Kind::ext4, true, true, nullptr},
        {"full, no trash folder yet", ScratchMount::Kind::ext4, false, true, "copy_failed:"},
        {"tmpfs: no trash possible", ScratchMount::Kind::tmpfs, false, false, "copy_failed:The trash cannot take this item"},
    };
    for (const auto& row : rows) {
        for (bool folder : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (folder ? ", folder" : ", file"));
            ScratchMount vol(row.kind, 8);
            if (!vol.ok()) GTEST_SKIP() << vol.why();
            if (row.trash_made_before_full) {
                write_file(vol / "first.txt", "trashed first");
                ASSERT_TRUE(platform::fs().trash(vol / "first.txt"));
            }
            make_item(vol / "sorted/item", folder);
            make_item(vol / "sorted/other", folder);
            const Tree before = snapshot(vol / "sorted/item");
            if (row.full) fill_volume(vol.path());

            const std::string back = home_ / (std::string(folder ? "tree-" : "file-") + row.name);
            if (row.ordinary_move) {
                auto plain = mv::move_path_in(vol / "sorted/other", home_ / "plain", std::nullopt);
                ASSERT_FALSE(plain);
                EXPECT_EQ(plain.error().rfind(row.ordinary_move, 0), 0u) << plain.error();
                EXPECT_TRUE(exists_here(vol / "sorted/other"));
                EXPECT_FALSE(exists_here(home_ / "plain"));
            }
            auto r = mv::move_path_in(vol / "sorted/item", back, std::nullopt, true);
            ASSERT_TRUE(r) << r.error();
            EXPECT_EQ(snapshot(back), before);
            EXPECT_FALSE(exists_here(vol / "sorted/item"));
            EXPECT_FALSE(exists_here(back + ".vantry.part"));
            // Nothing of it left in that volume's trash: the volume has its space back.
            EXPECT_FALSE(exists_here(vol / ".Trash-0/files/item"));
        }
    }
}

// The original place cannot take the item: the exact cause, and both sides as they were.
TEST_F(MoveRestore, AFullOriginalPlaceGivesTheExactCause) {
    ScratchMount vol(ScratchMount::Kind::tmpfs, 4);
    if (!vol.ok()) GTEST_SKIP() << vol.why();
    make_item(home_ / "sorted/item", true);
    const Tree before = snapshot(home_ / "sorted/item");
    fill_volume(vol.path());
    auto r = mv::move_path_in(home_ / "sorted/item", vol / "item", std::nullopt, true);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "copy_failed:No space left on device (os error 28)");
    EXPECT_EQ(snapshot(home_ / "sorted/item"), before);
    EXPECT_FALSE(exists_here(vol / "item"));
    EXPECT_FALSE(exists_here(vol / "item.vantry.part"));
}

// A restore removes its source only when the copy is the same byte for byte, and each file only
// while it is still the one compared.
TEST_F(MoveRestore, WithoutTheTrashNothingUnverifiedIsRemoved) {
    struct Row {
        const char* name;
        std::function<void(CopyPathFs&, const std::string& from)> arrange;
        std::string error;
    };
    const Row rows[] = {
        {"a copy with other bytes of the same size",
         [](CopyPathFs& f, const std::string&) { f.corrupt_copy = [](std::string& c) { c[0] ^= 1; }; }, "verify_failed"},
        {"a source file written to after it was compared",
         [](CopyPathFs& f, const std::string&) {
             f.after_comparing = [](const std::string& a) {
                 if (a.find("/src/") != std::string::npos) std::ofstream(a, std::ios::app) << "later";
             };
         },
         "copy_failed:changed since it was compared"},
    };
    int run = 0;
    for (const auto& row : rows) {
        for (bool folder : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (folder ? ", folder" : ", file"));
            const std::string base = home_ / ("r" + std::to_string(++run));
            const std::string from = base + "/src/item", to = base + "/back/item";
            make_item(from, folder);
            CopyPathFs faults;
            row.arrange(faults, from);
            Result<std::string> r = Err{""};
            {
                platform::ScopedFs scoped(faults);
                r = mv::move_path_in(from, to, std::nullopt, true);
            }
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), row.error);
            EXPECT_FALSE(faults.trashed);
            EXPECT_TRUE(exists_here(from));
            if (folder) {
                EXPECT_EQ(read_file(from + "/sub/b.bin").substr(0, 70'000), std::string(70'000, '\x7f'));
            }
            EXPECT_FALSE(exists_here(to));
            EXPECT_FALSE(exists_here(mv::part_path(to)));
        }
    }
}

// A target found taken finishes the move only when it is what a cut-off cross-volume move of
// this source left: on another volume, the same names, sizes and bytes.
TEST_F(MoveRestore, AnIdenticalTargetOnAnotherVolumeFinishesTheMove) {
    ScratchMount vol(ScratchMount::Kind::tmpfs, 8);
    if (!vol.ok()) GTEST_SKIP() << vol.why();
    struct Row {
        const char* name;
        bool other_volume;
        std::function<void(const std::string& to)> change_target;
        std::optional<std::string> root;  // relative to the target's volume folder
        bool finishes;
    };
    const Row rows[] = {
        {"identical, on another volume", true, nullptr, std::nullopt, true},
        {"identical, inside the root", true, nullptr, std::string("."), true},
        {"one byte differs, same size", true,
         [](const std::string& to) {
             std::string p = stdfs::is_directory(to) ? to + "/a.txt" : to;
             std::string c = read_file(p);
             c[0] ^= 1;
             std::ofstream(p, std::ios::binary | std::ios::trunc) << c;
         },
         std::nullopt, false},
        {"one more entry in the target", true,
         [](const std::string& to) {
             if (stdfs::is_directory(to)) write_file(to + "/sub/extra.txt", "x");
             else std::ofstream(to, std::ios::app) << "x";
         },
         std::nullopt, false},
        {"identical, but on the same volume", false, nullptr, std::nullopt, false},
        {"identical, outside the root", true, nullptr, std::string("elsewhere"), false},
    };
    int run = 0;
    for (const auto& row : rows) {
        for (bool folder : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (folder ? ", folder" : ", file"));
            const std::string n = std::to_string(++run);
            const std::string from = home_ / ("src" + n + "/item");
            const std::string side = row.other_volume ? vol / ("dst" + n) : home_ / ("dst" + n);
            const std::string to = side + "/item";
            make_item(from, folder);
            copy_item(from, to);
            if (row.change_target) row.change_target(to);
            std::optional<std::string> root;
            if (row.root) {
                root = side + "/" + *row.root;
                stdfs::create_directories(*root);
            }
            const Tree source = snapshot(from), target = snapshot(to);
            auto r = mv::move_path_in(from, to, root);
            EXPECT_EQ(snapshot(to), target);
            if (row.finishes) {
                ASSERT_TRUE(r) << r.error();
                EXPECT_EQ(r.value(), to);
                EXPECT_FALSE(exists_here(from));
                EXPECT_EQ(trashed_from(from).size(), 1u);
            } else {
                ASSERT_FALSE(r);
                EXPECT_EQ(r.error(), "exists");
                EXPECT_EQ(snapshot(from), source);
            }
        }
    }
}

// Finishing a cut-off restore: the verified removal (the volume here has no trash, which an
// ordinary move needs), and never the copy that was found there.
TEST_F(MoveRestore, FinishingARestoreWithoutTheTrash) {
    ScratchMount vol(ScratchMount::Kind::tmpfs, 8);
    if (!vol.ok()) GTEST_SKIP() << vol.why();
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "restore" : "ordinary move");
        const std::string from = vol / (restore ? "r/item" : "o/item");
        const std::string to = home_ / (restore ? "r/item" : "o/item");
        make_item(from, true);
        copy_item(from, to);
        const Tree before = snapshot(from);
        auto r = mv::move_path_in(from, to, std::nullopt, restore);
        EXPECT_EQ(snapshot(to), before);
        if (restore) {
            ASSERT_TRUE(r) << r.error();
            EXPECT_FALSE(exists_here(from));
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().rfind("copy_failed:", 0), 0u) << r.error();
            EXPECT_EQ(snapshot(from), before);
        }
    }
}

TEST(MoveSameTree, ComparesNamesKindsSizesAndBytes) {
    ScratchDir dir;
    make_item(dir / "a", true);
    copy_item(dir / "a", dir / "b");
    EXPECT_TRUE(mv::same_tree(dir / "a", dir / "b").value());
    stdfs::remove_all(dir / "b/sub/empty");
    write_file(dir / "b/sub/empty", "");  // a file where a folder was
    EXPECT_FALSE(mv::same_tree(dir / "a", dir / "b").value());
    stdfs::remove(dir / "b/sub/empty");
    stdfs::create_directory(dir / "b/sub/empty");
    EXPECT_TRUE(mv::same_tree(dir / "a", dir / "b").value());
    stdfs::create_symlink("../a.txt", dir / "b/sub/link");
    stdfs::create_symlink("../a.txt", dir / "a/sub/link");
    EXPECT_FALSE(mv::same_tree(dir / "a", dir / "b").value()) << "a link is never taken as the same";
    EXPECT_FALSE(mv::same_tree(dir / "a", dir / "missing"));
}
