// The safe move: same and other volume, files and folders, roots, links and injected faults.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "fs_test_support.h"
#include "support/user_folders.h"
#include "mv/mv.h"
#include "platform/linux/fs_linux.h"
#include "platform/process.h"

using namespace vantry;
using namespace vantry::testing_fs;

namespace {

// Reads whole seconds with lstat, so a link reports its own time. If the path is missing, st keeps
// its zeros and the result is 0, which fails a comparison with kOldTime instead of comparing
// garbage.
int64_t mtime_of(const std::string& p) {
    struct stat st {};
    lstat(p.c_str(), &st);
    return st.st_mtim.tv_sec;
}

// Lies well in the past, so a copy that kept the time of its own creation cannot pass for one that
// carried the source's time over.
constexpr int64_t kOldTime = 1'600'000'000;  // 2020-09-13

// Sets access and modification time alike, on a link itself rather than on what it points to. The
// result is not checked; a failure shows up later, where a test compares with kOldTime.
void set_old_time(const std::string& p) {
    timespec times[2] = {{kOldTime, 0}, {kOldTime, 0}};
    utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// A file, or a folder with a nested file, an empty folder and old times throughout.
void make_source(const std::string& path, bool folder) {
    // The single-file form holds 20 bytes of text. Tests that injure a copy rely on it not being
    // empty, since half of nothing would still match in size.
    if (!folder) {
        write_file(path, "hello across volumes");
        set_old_time(path);
        return;
    }
    write_file(path + "/a.txt", "alpha");
    // 70,000 bytes is more than 64 KiB (65,536), so a copy working in blocks of that size or
    // smaller needs more than one pass.
    write_file(path + "/sub/b.bin", std::string(70'000, '\x7f'));
    stdfs::create_directories(path + "/sub/empty");
    // Runs after every entry exists, because creating an entry renews its parent folder's
    // modification time. The empty string stands for the top folder itself.
    for (auto p : {"/a.txt", "/sub/b.bin", "/sub/empty", "/sub", ""}) set_old_time(path + p);
}

// Gives each test a fresh folder that is registered as chosen, and clears what the test's moves
// left in the user's trash, which lies outside that folder.
class MoveTest : public ::testing::Test {
protected:
    ScratchDir home_;  // on the same volume as the user's trash
    // Must stay below home_: members are built in the order of declaration, and this one takes
    // home_'s path.
    ChosenFolders chosen_{{home_.path()}};  // as the folder dialog records it
    // Runs before the members are destroyed, so home_'s path is still valid for finding the trash
    // entries that came from it.
    void TearDown() override { purge_trash_from(home_.path()); }
};

// Refuses the first rename (as another volume would) so the copy path runs on one volume.
class FaultFs : public ForwardingFs {
public:
    // Counts the calls of rename_no_replace, and only the first is refused. An instance therefore
    // serves one move: a second move through it would have its first rename carried out and would
    // skip the copy path.
    int renames = 0;
    // Called on each rename after the first, just before it is carried out: the moment when the
    // copy is finished but does not yet have the target's name.
    std::function<void(const std::string& from, const std::string& to)> before_second_rename;
    // Returns the refusal text for a path, or nullopt to let the real trash take it.
    std::function<std::optional<std::string>(const std::string& path)> trash_refusal;
    std::optional<std::string> no_trash_for;  // this item's volume has no recycle bin
    // Holds each path handed to trash(), including those then refused, so an empty list proves
    // that the trash was never tried.
    std::vector<std::string> trashed;
    // Counts attempts, also those that end in an injected error, so 0 means no file copy was even
    // begun.
    int copies = 0;
    bool short_copy = false;
    bool refuse_second = false;
    std::optional<platform::RenameResult> first_refusal;  // the first rename's answer instead of another volume's
    // A piece of text looked for anywhere in the source path of each file copy; copy_file explains
    // the extra match for a single-file source.
    std::optional<std::string> copy_error_on;

    // The calls in order, as an action and the last part of the path. Each is noted before any
    // fault applies, so refused calls appear too.
    std::vector<std::string> events;

    platform::RenameResult rename_no_replace(const std::string& f, const std::string& t) override {
        events.push_back("rename " + stdfs::path(f).filename().string());
        // The counter is raised even when the call is refused, so the answer changes from the
        // second call on. Answering needs_copy is what sends the move to its copy path although
        // both sides share a volume.
        if (renames++ == 0)
            return first_refusal.value_or(platform::RenameResult{platform::Renamed::needs_copy, "Invalid cross-device link (os error 18)"});
        // The hook goes before the real rename, so a file it creates at the target is met by that
        // rename, which must not replace it.
        if (before_second_rename) before_second_rename(f, t);
        // This refusal's text does not reach the caller: the fault table expects the fixed answer
        // "copy_failed:rename" for it.
        if (refuse_second) return {platform::Renamed::not_moved, "Permission denied (os error 13)"};
        return real.rename_no_replace(f, t);
    }
    // Counted, not performed: writing out the whole test volume would only slow the tests.
    Status flush(const std::string& p) override {
        events.push_back("flush " + stdfs::path(p).filename().string());
        return ok_status();
    }
    Status trash(const std::string& p) override {
        events.push_back("trash " + stdfs::path(p).filename().string());
        trashed.push_back(p);
        // Without a refusal the item really goes to the user's trash, which is why the fixture
        // purges it afterwards.
        if (trash_refusal)
            if (auto e = trash_refusal(p)) return Err{*e};
        return real.trash(p);
    }
    Status can_trash(const std::string& p) override {
        events.push_back("can-trash " + stdfs::path(p).filename().string());
        // Compares the whole path, so only the item itself is refused, not entries below it or
        // other items on the volume.
        if (no_trash_for == p) return Err{"The trash cannot take this item"};
        return real.can_trash(p);
    }
    Status copy_file(const std::string& f, const std::string& t) override {
        ++copies;
        // The "/item" ending makes one fault fit both shapes. In a folder, "src/item/sub/b.bin"
        // matches the text while "src/item/a.txt" still copies; a single-file source is "src/item"
        // itself, holds no "b.bin", and fails through its ending.
        if (copy_error_on && (f.find(*copy_error_on) != std::string::npos || f.ends_with("/item")))
            return Err{"No space left on device (os error 28)"};
        auto s = real.copy_file(f, t);
        // Cuts the finished copy to half but still reports success, so only the move's own check
        // can notice. The 20-byte file becomes 10 bytes, "alpha" goes from 5 to 2, and b.bin from
        // 70,000 to 35,000.
        if (s && short_copy) stdfs::resize_file(t, stdfs::file_size(t) / 2);
        return s;
    }
};

}  // namespace

// Crosses each scenario with file and folder, and with a target on the same or another volume. The
// rules for the result are the same for a rename and for a copy; only the trash entry at the end
// tells them apart.
TEST_F(MoveTest, Matrix) {
    ScratchDir shm("/dev/shm");
    const bool other_volume_available = device_of(shm.path()) != device_of(home_.path());

    enum class Scenario { plain, target_exists, missing_parents, root_inside, root_outside, into_itself };
    struct Case {
        const char* name;
        Scenario scenario;
        const char* expected_error;  // nullptr: success
    };
    const Case cases[] = {
        {"plain", Scenario::plain, nullptr},
        {"target exists", Scenario::target_exists, "exists"},
        {"missing parents", Scenario::missing_parents, nullptr},
        {"root inside", Scenario::root_inside, nullptr},
        {"root outside", Scenario::root_outside, "outside_root"},
        {"into itself", Scenario::into_itself, "invalid_target"},
    };
    int run = 0;
    for (bool other_volume : {false, true}) {
        // Without a second volume only these rows drop out; the same-volume rows still run, and
        // the skip at the end makes the gap visible.
        if (other_volume && !other_volume_available) continue;
        for (bool folder : {false, true}) {
            for (const auto& c : cases) {
                // Only a folder can have a target inside itself, and such a target is by nature on
                // the source's volume, so the other combinations would repeat this one or make no
                // sense.
                if (c.scenario == Scenario::into_itself && (!folder || other_volume)) continue;
                SCOPED_TRACE(std::string(c.name) + (folder ? ", folder" : ", file") +
                             (other_volume ? ", other volume" : ", same volume"));
                // The number is raised here and read again on the next line, so source and target
                // folders of one row share it and no row meets another's leftovers.
                const std::string base = home_ / ("run" + std::to_string(++run));
                const std::string dst_base = other_volume ? shm / ("run" + std::to_string(run)) : base + "/dst";
                stdfs::create_directories(dst_base);
                const std::string from = base + "/src/item";
                make_source(from, folder);
                const Tree before = snapshot(from);

                std::string to = dst_base + "/moved";
                std::optional<std::string> root;
                switch (c.scenario) {
                    case Scenario::plain: break;
                    // The text differs from the source's content, so the later read shows whether
                    // the refused move touched the file that was there.
                    case Scenario::target_exists: write_file(to, "occupied"); break;
                    case Scenario::missing_parents: to = dst_base + "/x/y/moved"; break;
                    // The root exists but "new" does not: the check has to accept a target whose
                    // parent folder is still to be made.
                    case Scenario::root_inside: root = dst_base; to = dst_base + "/new/moved"; break;
                    case Scenario::root_outside:
                        stdfs::create_directories(base + "/elsewhere");
                        root = base + "/elsewhere";
                        // Neither p nor q exists, so the check for "p" after the refusal shows
                        // that the root is judged before any parent folder is made.
                        to = dst_base + "/p/q/moved";
                        break;
                    case Scenario::into_itself: to = from + "/sub/item"; break;
                }

                auto r = mv::move_path_in(from, to, root);
                // Stands before the split into success and refusal because it holds for both: no
                // outcome may leave a part copy beside the target.
                EXPECT_FALSE(exists_here(mv::part_path(to)));
                if (c.expected_error) {
                    ASSERT_FALSE(r);
                    EXPECT_EQ(r.error(), c.expected_error);
                    EXPECT_EQ(snapshot(from), before);
                    if (c.scenario == Scenario::target_exists) {
                        EXPECT_EQ(read_file(to), "occupied");
                    }
                    if (c.scenario == Scenario::root_outside) {
                        EXPECT_FALSE(exists_here(dst_base + "/p"));
                    }
                    continue;
                }
                ASSERT_TRUE(r) << r.error();
                EXPECT_EQ(r.value(), to);
                EXPECT_FALSE(exists_here(from));
                EXPECT_EQ(snapshot(to), before);
                // A rename keeps the time by itself; on the copy path the move has to set it, and
                // for a folder that must happen after its contents are written, since adding
                // entries renews the folder's time.
                EXPECT_EQ(mtime_of(to), kOldTime);
                if (folder) {
                    EXPECT_EQ(mtime_of(to + "/sub/b.bin"), kOldTime);
                }
                if (other_volume) {
                    // A move by copy gives up its source through the trash, so there must be
                    // exactly one entry for it, not one per file of the tree.
                    EXPECT_EQ(trashed_from(from).size(), 1u);
                }
            }
        }
    }
    // Placed last so that the same-volume rows have already been checked when the test is marked
    // as skipped.
    if (!other_volume_available) GTEST_SKIP() << "other-volume rows skipped: /dev/shm shares the test folder's device";
}

TEST_F(MoveTest, RefusalsBeforeAnythingMoves) {
    stdfs::create_directories(home_ / "A/B");
    write_file(home_ / "f.txt", "f");
    stdfs::create_directory_symlink(home_ / "A", home_ / "linkA");
    struct Case {
        std::string from, to;
        std::optional<std::string> root;
        std::string expected;
    };
    // The rows for folder A reach its inside in several spellings: directly, with "./" on either
    // side, and through linkA. A plain comparison of the path texts would miss the last ones. An
    // item moved onto itself answers "exists", not "invalid_target", for a file and a folder
    // alike.
    const Case cases[] = {
        {home_ / "missing", home_ / "x", std::nullopt, "not_found"},
        {home_ / "f.txt", home_ / "f.txt", std::nullopt, "exists"},
        {home_ / "A", home_ / "A/B/A", std::nullopt, "invalid_target"},
        {home_ / "A", home_ / "./A/B/A", std::nullopt, "invalid_target"},
        {home_ / "./A", home_ / "A/x", std::nullopt, "invalid_target"},
        {home_ / "A", home_ / "linkA/B/new", std::nullopt, "invalid_target"},
        {home_ / "A", home_ / "A", std::nullopt, "exists"},
        {home_ / "f.txt", home_ / "in/root/f.txt", home_ / "does-not-exist", "outside_root"},
    };
    for (const auto& c : cases) {
        auto r = mv::move_path_in(c.from, c.to, c.root);
        ASSERT_FALSE(r) << c.from << " -> " << c.to;
        EXPECT_EQ(r.error(), c.expected) << c.from << " -> " << c.to;
    }
    EXPECT_FALSE(exists_here(home_ / "in"));  // the refused root made no folders
    // The tree under A survives every refused attempt to move it into itself.
    EXPECT_TRUE(exists_here(home_ / "A/B"));
}

TEST_F(MoveTest, FolderMayMoveBesideItselfAndBlankRootMeansNone) {
    stdfs::create_directories(home_ / "A");
    // "AB" begins with the text "A" without lying inside it, so the test for a target inside the
    // source has to compare whole path components.
    ASSERT_TRUE(mv::move_path_in(home_ / "A", home_ / "AB", std::nullopt));
    // Names differing in letter case are two folders here: neither lies inside the other.
    stdfs::create_directories(home_ / "x/photos");
    stdfs::create_directories(home_ / "x/Photos");
    write_file(home_ / "x/Photos/p.jpg", "p");
    auto folded = mv::move_path_in(home_ / "x/Photos", home_ / "x/photos/Photos", std::nullopt);
    ASSERT_TRUE(folded) << folded.error();
    EXPECT_EQ(read_file(home_ / "x/photos/Photos/p.jpg"), "p");
    stdfs::create_directories(home_ / "t/images");
    // Only "images" exists here; "Images" is a missing parent the move makes. Ignoring letter case
    // would take the target for a place inside the source and refuse it.
    auto into_rule = mv::move_path_in(home_ / "t/images", home_ / "t/Images/images", std::nullopt);
    ASSERT_TRUE(into_rule) << into_rule.error();
    write_file(home_ / "g.txt", "g");
    // Blanks and tabs alone count as no root. Taken literally, they would name a folder that does
    // not exist, and the answer would be "outside_root".
    auto r = mv::move_path_in(home_ / "g.txt", home_ / "deep/er/g.txt", std::string(" \t "));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(read_file(home_ / "deep/er/g.txt"), "g");
}

// Goes through move_file_safe, which checks both paths before moving, whereas the other tests call
// move_path_in directly and so can use places like /dev/shm.
TEST_F(MoveTest, TheCommandGuardsBothPaths) {
    write_file(home_ / "f.txt", "f");
    EXPECT_EQ(mv::move_file_safe("/etc/hostname", home_ / "h", std::nullopt).error(), "forbidden_path");
    EXPECT_EQ(mv::move_file_safe(home_ / "f.txt", "/dev/shm/f.txt", std::nullopt).error(), "forbidden_path");
    // The path would end up inside the chosen folder once resolved; it is refused for containing
    // ".." at all.
    EXPECT_EQ(mv::move_file_safe(home_ / "f.txt", home_ / "a/../f2.txt", std::nullopt).error(), "forbidden_path");
    // An empty target would put the part copy in the current folder; a NUL would cut the path.
    EXPECT_EQ(mv::move_file_safe(home_ / "f.txt", "", std::nullopt).error(), "forbidden_path");
    EXPECT_EQ(mv::move_file_safe(home_ / "f.txt", "f2.txt", std::nullopt).error(), "forbidden_path");
    EXPECT_EQ(mv::move_file_safe(home_ / "f.txt", std::string("/usr\0") + home_.path(), std::nullopt).error(),
              "forbidden_path");
    EXPECT_EQ(read_file(home_ / "f.txt"), "f");
    // The counterpart to the refusals: the same source with an ordinary target in the chosen
    // folder is accepted, so the earlier answers were due to the paths given.
    EXPECT_TRUE(mv::move_file_safe(home_ / "f.txt", home_ / "f2.txt", std::nullopt));
}

TEST_F(MoveTest, LinksAcrossVolumesAreRefusedAndWithinOneAreRenamed) {
    ScratchDir shm("/dev/shm");
    if (device_of(shm.path()) == device_of(home_.path())) GTEST_SKIP() << "/dev/shm shares the test folder's device";
    make_source(home_ / "item", true);
    // The link sits two levels down, so the whole tree has to be searched for links, not only the
    // item itself.
    stdfs::create_symlink("/etc/hostname", home_ / "item/sub/link");
    const Tree before = snapshot(home_ / "item");

    auto r = mv::move_path_in(home_ / "item", shm / "item", std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "reparse_point");
    EXPECT_EQ(snapshot(home_ / "item"), before);
    EXPECT_FALSE(exists_here(shm / "item"));
    EXPECT_FALSE(exists_here(shm / "item.vantry.part"));

    stdfs::create_directory_symlink(home_ / "item", home_ / "alias");
    // Here the source itself is the link. It is refused as well, rather than followed to copy the
    // folder it points to.
    EXPECT_EQ(mv::move_path_in(home_ / "alias", shm / "alias", std::nullopt).error(), "reparse_point");
    // Within one volume a rename moves the link as an entry and never opens what it points to, so
    // nothing needs refusing; the last check shows the folder behind it unchanged.
    ASSERT_TRUE(mv::move_path_in(home_ / "alias", home_ / "alias2", std::nullopt));
    EXPECT_TRUE(stdfs::is_symlink(home_ / "alias2"));
    EXPECT_EQ(snapshot(home_ / "item"), before);
}

TEST_F(MoveTest, SourceOnAVolumeWithoutTrashIsRefusedBeforeTheCopy) {
    ScratchDir shm("/dev/shm");  // tmpfs: the desktop's trash is not offered there
    if (device_of(shm.path()) == device_of(home_.path())) GTEST_SKIP() << "/dev/shm shares the test folder's device";
    for (bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "folder" : "file");
        const std::string from = shm / (folder ? "tree" : "file"), to = home_ / (folder ? "tree" : "file");
        make_source(from, folder);
        const Tree before = snapshot(from);
        auto r = mv::move_path_in(from, to, std::nullopt);
        ASSERT_FALSE(r);
        // Across volumes the source must end in a trash, so a volume that offers none refuses an
        // ordinary move, and both sides stay as they were.
        EXPECT_EQ(r.error(), "copy_failed:The trash cannot take this item");
        EXPECT_EQ(snapshot(from), before);
        EXPECT_FALSE(exists_here(to));
        EXPECT_FALSE(exists_here(mv::part_path(to)));
    }
}

TEST_F(MoveTest, SpecialFilesAreNotCopiedAndNeverHoldTheMove) {
    ScratchDir shm("/dev/shm");
    if (device_of(shm.path()) == device_of(home_.path())) GTEST_SKIP() << "/dev/shm shares the test folder's device";
    make_source(home_ / "item", true);
    ASSERT_EQ(mkfifo((home_ / "item/sub/pipe").c_str(), 0600), 0);  // opening it to read would wait for a writer
    auto r = mv::move_path_in(home_ / "item", shm / "item", std::nullopt);
    ASSERT_FALSE(r);
    // The refusal comes from the kind of the entry, not from trying to read it. The whole move
    // fails, and the files already copied beside the pipe are taken away again.
    EXPECT_EQ(r.error(), "copy_failed:not a regular file");
    EXPECT_TRUE(exists_here(home_ / "item/sub/pipe"));
    EXPECT_EQ(read_file(home_ / "item/a.txt"), "alpha");
    EXPECT_FALSE(exists_here(shm / "item"));
    EXPECT_FALSE(exists_here(shm / "item.vantry.part"));
}

TEST_F(MoveTest, EmptyFolderAcrossVolumes) {
    ScratchDir shm("/dev/shm");
    if (device_of(shm.path()) == device_of(home_.path())) GTEST_SKIP() << "/dev/shm shares the test folder's device";
    stdfs::create_directory(home_ / "empty");
    // The size counts files and their bytes, not folders, so an empty folder measures 0 and 0.
    // That is a valid result, and the move must not mistake it for a failed measurement.
    ASSERT_TRUE(mv::measure(home_ / "empty").value() == (mv::TreeSize{0, 0}));
    auto r = mv::move_path_in(home_ / "empty", shm / "empty", std::nullopt);
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(stdfs::is_directory(shm / "empty"));
    EXPECT_TRUE(stdfs::is_empty(shm / "empty"));
    EXPECT_FALSE(exists_here(home_ / "empty"));
}

TEST_F(MoveTest, KeepsPermissionsAcrossVolumes) {
    ScratchDir shm("/dev/shm");
    if (device_of(shm.path()) == device_of(home_.path())) GTEST_SKIP() << "/dev/shm shares the test folder's device";
    write_file(home_ / "secret.txt", "s");
    chmod((home_ / "secret.txt").c_str(), 0600);
    ASSERT_TRUE(mv::move_path_in(home_ / "secret.txt", shm / "secret.txt", std::nullopt));
    struct stat st {};
    stat((shm / "secret.txt").c_str(), &st);
    // The mask drops the file type bits that st_mode also carries. With the common umask 022 a
    // newly made file would show 0644, so 0600 has to come from the source.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(MoveTest, ModesTheTargetCannotHoldDoNotFailTheCopy) {
    ScratchDir shm("/dev/shm");
    if (device_of(shm.path()) == device_of(home_.path())) GTEST_SKIP() << "/dev/shm shares the test folder's device";
    struct Case {
        int error;
        bool moves;
    };
    // The first three errors mean that the target's file system cannot hold the mode, and the move
    // goes on without it. EIO is a real fault and fails the move. On Linux ENOTSUP and EOPNOTSUPP
    // are the same number.
    const Case cases[] = {{EPERM, true}, {ENOTSUP, true}, {EOPNOTSUPP, true}, {EIO, false}};
    const auto real = platform::linux_fs::chmod_fd;
    static int refusal;
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        refusal = c.error;
        // The comma expression stores the error in errno and then returns -1, the way a failing
        // system call reports.
        platform::linux_fs::chmod_fd = [](int, unsigned) { return errno = refusal, -1; };
        const std::string from = home_ / ("m" + std::to_string(++run)), to = shm / ("m" + std::to_string(run));
        make_source(from, false);
        const Tree before = snapshot(from);
        auto r = mv::move_path_in(from, to, std::nullopt);
        // Put back before the first check. The pointer is global, so leaving the replacement in
        // place would spoil the following rows and tests.
        platform::linux_fs::chmod_fd = real;
        EXPECT_EQ(static_cast<bool>(r), c.moves);
        if (c.moves) {
            EXPECT_EQ(snapshot(to), before);
            EXPECT_EQ(mtime_of(to), kOldTime);  // the time is still kept
        } else {
            EXPECT_EQ(snapshot(from), before);
            EXPECT_FALSE(exists_here(to));
        }
    }
}

// Each row breaks one step of a move by copy and runs for a file and a folder. Whatever the step,
// the source must be unchanged and the part copy gone; also_check adds what the row expects at the
// target.
TEST_F(MoveTest, InjectedFaultsLeaveSourceWholeAndNoCopyBehind) {
    struct Case {
        const char* name;
        std::function<void(FaultFs&, const std::string& from, const std::string& to)> arrange;
        std::string expected;
        std::function<void(FaultFs&, const std::string& to)> also_check;
    };
    const Case cases[] = {
        {"recycle bin refuses the source",
         [](FaultFs& f, const std::string& from, const std::string&) {
             f.trash_refusal = [from](const std::string& p) -> std::optional<std::string> {
                 // Only the source is refused; other paths still reach the real trash. By this
                 // step the copy already has the target's name, so the move must take it away
                 // again, or both places would hold the item.
                 if (p == from) return std::string("Unable to find or create trash directory");
                 return std::nullopt;
             };
         },
         "copy_failed:Unable to find or create trash directory",
         [](FaultFs&, const std::string& to) { EXPECT_FALSE(exists_here(to)); }},
        {"the source's volume has no recycle bin: refused before any copy",
         [](FaultFs& f, const std::string& from, const std::string&) { f.no_trash_for = from; },
         "copy_failed:The trash cannot take this item",
         [](FaultFs& f, const std::string& to) {
             EXPECT_FALSE(exists_here(to));
             // An unchanged source alone would also fit a copy made and then removed. The zero
             // count proves that the question about the trash comes before the copying.
             EXPECT_EQ(f.copies, 0);
             EXPECT_TRUE(f.trashed.empty());
         }},
        {"target appears before the final rename",
         [](FaultFs& f, const std::string&, const std::string& to) {
             // The file appears after the copy is complete and just before it is renamed, later
             // than any earlier look at the target could see. The move must answer "exists" and
             // leave the newcomer's content alone.
             f.before_second_rename = [to](const std::string&, const std::string& t) {
                 if (t == to) write_file(to, "intruder");
             };
         },
         "exists",
         [](FaultFs&, const std::string& to) { EXPECT_EQ(read_file(to), "intruder"); }},
        {"short copy",
         [](FaultFs& f, const std::string&, const std::string&) { f.short_copy = true; },
         "verify_failed",
         [](FaultFs&, const std::string& to) { EXPECT_FALSE(exists_here(to)); }},
        {"copy fails half-way",
         [](FaultFs& f, const std::string&, const std::string&) { f.copy_error_on = "b.bin"; },
         "copy_failed:No space left on device (os error 28)",
         [](FaultFs&, const std::string& to) { EXPECT_FALSE(exists_here(to)); }},
        {"final rename refused otherwise",
         [](FaultFs& f, const std::string&, const std::string&) { f.refuse_second = true; },
         "copy_failed:rename",
         [](FaultFs&, const std::string& to) { EXPECT_FALSE(exists_here(to)); }},
    };
    int run = 0;
    for (bool folder : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (folder ? ", folder" : ", file"));
            const std::string base = home_ / ("fault" + std::to_string(++run));
            const std::string from = base + "/src/item", to = base + "/dst/item";
            make_source(from, folder);
            stdfs::create_directories(base + "/dst");
            const Tree before = snapshot(from);
            FaultFs faults;
            c.arrange(faults, from, to);
            // Declared after faults so that it is destroyed first, and the replaced file system
            // never outlives the object it refers to.
            platform::ScopedFs scoped(faults);
            auto r = mv::move_path_in(from, to, std::nullopt);
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), c.expected);
            EXPECT_EQ(snapshot(from), before);
            EXPECT_FALSE(exists_here(mv::part_path(to)));
            c.also_check(faults, to);
        }
    }
}

// The order is what protects the data: were the source recycled before the copy is on the disk, a
// power cut could leave neither whole.
TEST_F(MoveTest, CopyReachesTheDiskBeforeTheSourceIsRecycled) {
    make_source(home_ / "src/item", true);
    stdfs::create_directories(home_ / "dst");
    FaultFs faults;
    {
        platform::ScopedFs scoped(faults);
        auto r = mv::move_path_in(home_ / "src/item", home_ / "dst/item", std::nullopt);
        ASSERT_TRUE(r) << r.error();
    }
    // The first rename is the refused one. The trash is asked before the copy is made, the part
    // copy is flushed while it still has its temporary name, it then takes the target's name, and
    // the source goes last. One flush covers the whole tree.
    const std::vector<std::string> expected = {"rename item", "can-trash item", "flush item.vantry.part",
                                               "rename item.vantry.part", "trash item"};
    EXPECT_EQ(faults.events, expected);
}

// Only another volume (or a file system that cannot rename without replacing) moves by a copy:
// a folder that went missing or was swapped meanwhile must not be written through by one.
TEST_F(MoveTest, ARenameRefusedForAnotherReasonNeverCopies) {
    // The first two rows pass the system's text on after "copy_failed:". A link met on the way
    // answers "forbidden_path" whatever its text says.
    const std::vector<std::pair<platform::RenameResult, std::string>> rows = {
        {{platform::Renamed::not_moved, "No such file or directory (os error 2)"}, "copy_failed:No such file or directory (os error 2)"},
        {{platform::Renamed::not_moved, "Permission denied (os error 13)"}, "copy_failed:Permission denied (os error 13)"},
        {{platform::Renamed::link_met, "Not a directory (os error 20)"}, "forbidden_path"},
    };
    for (const auto& [refusal, error] : rows) {
        make_source(home_ / "src/item", false);
        stdfs::create_directories(home_ / "dst");
        FaultFs faults;
        faults.first_refusal = refusal;
        {
            platform::ScopedFs scoped(faults);
            auto r = mv::move_path_in(home_ / "src/item", home_ / "dst/item", std::nullopt);
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), error);
        }
        EXPECT_EQ(faults.copies, 0) << error;
        // An empty folder rules out a part copy as well as a finished one.
        EXPECT_TRUE(stdfs::is_empty(home_ / "dst")) << error;
        EXPECT_TRUE(exists_here(home_ / "src/item")) << error;
        // All rows use the same two paths, so both sides are removed for the next row to start
        // afresh.
        stdfs::remove_all(home_ / "src");
        stdfs::remove_all(home_ / "dst");
    }
}

TEST_F(MoveTest, LeftoverPartCopyIsClearedNotRecycled) {
    // The target's volume with a recycle bin, and without one (the source's volume has one).
    for (bool target_has_trash : {true, false}) {
        SCOPED_TRACE(target_has_trash ? "target volume with a trash" : "target volume without a trash");
        const std::string base = home_ / (target_has_trash ? "with" : "without");
        write_file(base + "/src/report.pdf", "new report");
        // An earlier copy's leftover under the very name the new copy needs. It has to go first,
        // or the new copy would run into it.
        write_file(base + "/dst/report.pdf.vantry.part", "half of an earlier copy");
        FaultFs faults;
        if (!target_has_trash)
            faults.trash_refusal = [dst = base + "/dst"](const std::string& p) -> std::optional<std::string> {
                // Refuses whatever lies under the target's folder, while the source can still be
                // recycled. Clearing the leftover therefore cannot depend on a trash at the
                // target.
                if (p.starts_with(dst)) return std::string("no trash here");
                return std::nullopt;
            };
        {
            platform::ScopedFs scoped(faults);
            auto r = mv::move_path_in(base + "/src/report.pdf", base + "/dst/report.pdf", std::nullopt);
            ASSERT_TRUE(r) << r.error();
        }
        EXPECT_EQ(read_file(base + "/dst/report.pdf"), "new report");
        EXPECT_FALSE(exists_here(base + "/dst/report.pdf.vantry.part"));
        // The source is expected among these entries, so the loop looks for the leftover's
        // original path instead of asking for an empty trash.
        for (auto& [original, copy] : trashed_from(home_.path()))
            EXPECT_NE(original, base + "/dst/report.pdf.vantry.part") << "a partial copy must not fill the trash";
    }
}

TEST(MovePaths, PartPathAndMoveKey) {
    EXPECT_EQ(mv::part_path("/d/Archive/report.pdf"), "/d/Archive/report.pdf.vantry.part");
    // The closing slash is dropped before the suffix is added. Otherwise the part copy would be
    // "/d/Archive/Photos/.vantry.part", inside the target instead of beside it.
    EXPECT_EQ(mv::part_path("/d/Archive/Photos/"), "/d/Archive/Photos.vantry.part");
    // Letter case tells two folders apart on this system.
    EXPECT_EQ(mv::move_key("/Data/X//"), "\\Data\\X");
}

namespace {

// A virtual chain of folders "/d/d/d/..." ending in one file: deep enough to overflow a
// small stack if any walk recursed.
class DeepFs : public ForwardingFs {
public:
    // The depth counts levels including the file: with 3000, levels 1 to 2999 are folders and
    // level 3000 is the file.
    explicit DeepFs(size_t depth) : depth_(depth) {}
    // Both count files and folders together, so a complete walk brings each to the depth given to
    // the constructor.
    size_t made = 0, removed = 0;
    // The level of a path is its number of slashes: "/d" is 1 and "/d/d" is 2. No tree is stored;
    // the path alone decides what an entry is.
    size_t depth(const std::string& p) const { return std::count(p.begin(), p.end(), '/'); }
    Result<platform::Attr> own_attributes(const std::string& p) override {
        platform::Attr a;
        a.is_dir = depth(p) < depth_;
        a.is_file = !a.is_dir;
        a.size = a.is_file ? 7 : 0;
        return a;
    }
    // Each folder answers with one child of the same name. The chain ends only because
    // own_attributes calls the entry at the last level a file, so a walk has to ask for the kind
    // before listing.
    Result<std::vector<std::string>> list_dir(const std::string&) override { return std::vector<std::string>{"d"}; }
    // Reports a new folder each time, though nothing is made. This lets the test copy the chain
    // onto its own path without meeting an existing target.
    Result<bool> make_dir_new(const std::string&) override { return ++made, true; }
    Status copy_file(const std::string&, const std::string&) override { return ++made, ok_status(); }
    Status set_mtime(const std::string&, int64_t, int64_t) override { return ok_status(); }
    Status remove_file(const std::string&) override { return ++removed, ok_status(); }
    Status remove_empty_dir(const std::string&) override { return ++removed, ok_status(); }

private:
    size_t depth_;
};

}  // namespace

// Runs measuring, copying and removing on a 64 KiB stack. Spread over 3000 levels that is about 21
// bytes each, less than a function call needs, so a walk that called itself per level would
// overflow and crash the test.
TEST(MoveTree, WalksAreIterative) {
    constexpr size_t kDepth = 3000;
    DeepFs deep(kDepth);
    platform::ScopedFs scoped(deep);
    std::optional<mv::TreeSize> size;
    bool copied = false;
    std::string error;
    ASSERT_TRUE(platform::run_on_thread_with_stack(
        64 * 1024, "deep-walk",
        [&] {
            // The results leave the thread through the captured variables and are checked after
            // the call returns. A failed measurement leaves size empty, which the first check
            // afterwards reports.
            if (auto m = mv::measure("/d")) size = m.value();
            copied = static_cast<bool>(mv::copy_recursive("/d", "/d"));
            mv::remove_copy("/d");
        },
        &error));
    ASSERT_TRUE(size);
    // One file of 7 bytes: the 2999 folders above it do not count.
    EXPECT_EQ(*size, (mv::TreeSize{1, 7}));
    EXPECT_TRUE(copied);
    // 2999 folders and one file make 3000, so the copy reached the end of the chain and made each
    // entry once; the removal below must match it.
    EXPECT_EQ(deep.made, kDepth);
    EXPECT_EQ(deep.removed, kDepth);
}
