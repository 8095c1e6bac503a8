// Folder commands: tree creation, listing, recycling and removal of empty folders.
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

#include "fs_test_support.h"
#include "framework/args.h"
#include "main/folder_commands.h"
#include "support/user_folders.h"

using namespace vantry;
using namespace vantry::testing_fs;

namespace {

// Calls the folder commands as plain functions on a real scratch folder and compares both their
// return value and what is then on disk. Folder trees are written as JSON and pass through the
// argument decoder, so the tests use the same forms that decoding accepts. For failures that a
// real disk does not give on demand, a subclass of ForwardingFs overrides single calls, and a
// ScopedFs puts it in place for the rest of the test. Items sent to the trash leave the scratch
// folder, which is why the fixture clears them separately at the end.
std::vector<FolderNode> nodes(const json& j) {
    auto r = cmd::ArgDecoder<std::vector<FolderNode>>::decode(j);
    EXPECT_TRUE(r) << j.dump();
    return r ? r.value() : std::vector<FolderNode>{};
}

// The test framework calls TearDown before the members are destroyed, so dir_ still has its path
// when the trash is purged. dir_ is declared first because chosen_ is built from it.
class FolderCommands : public ::testing::Test {
protected:
    ScratchDir dir_;
    ChosenFolders chosen_{{dir_.path()}};
    void TearDown() override { purge_trash_from(dir_.path()); }
};

}  // namespace

TEST_F(FolderCommands, CreateFolderStructure) {
    write_file(dir_ / "taken/file.txt", "x");
    struct Case {
        std::string base;  // relative to the scratch folder unless absolute
        json folders;
        std::vector<std::string> expected;  // relative; empty when an error is expected
        std::string error;
    };
    // Names are cleaned before use: "Projet: A" loses its colon, "con", a reserved device name on
    // Windows, gets an underscore, and "<>" has nothing left and is skipped. A child called ".."
    // is skipped with everything below it. "Docs" and "Docs  " clean to the same folder, which is
    // then listed twice. The base is treated more strictly: one without a usable name is an error,
    // and "a/../b" is refused, not resolved. A child may also be an array, read as id, name,
    // children.
    const Case cases[] = {
        {"Projet: A", json::array(), {"Projet A"}, ""},
        {"X", json::parse(R"([{"id":"1","name":"A","children":[{"name":"B"}]},{"name":"<>"}])"), {"X", "X/A", "X/A/B"}, ""},
        {"Y", json::parse(R"([{"name":"con"},{"name":"Docs"},{"name":"Docs  "},{"name":"a","children":null}])"),
         {"Y", "Y/con_", "Y/Docs", "Y/Docs", "Y/a"}, ""},
        {"Z", json::parse(R"([{"name":"..","children":[{"name":"lost"}]},["2","Kept",[["3","Leaf",null]]]])"),
         {"Z", "Z/Kept", "Z/Kept/Leaf"}, ""},
        {"new/parents/P", json::array(), {"new/parents/P"}, ""},
        {"Trailing/", json::array(), {"Trailing"}, ""},
        {"taken", json::parse(R"([{"name":"inner"}])"), {}, "exists"},
        {"taken/file.txt", json::array(), {}, "exists"},
        {"...", json::array(), {}, "invalid_name"},
        {"/", json::array(), {}, "invalid_name"},
        {"", json::array(), {}, "forbidden_path"},
        {"/usr/local/Projet", json::array(), {}, "forbidden_path"},
        {"a/../b", json::array(), {}, "forbidden_path"},
    };
    for (const auto& c : cases) {
        // Empty and absolute bases are passed as written; joined to the scratch folder they would
        // no longer test the refusal.
        const std::string base = c.base.empty() || c.base[0] == '/' ? c.base : dir_ / c.base;
        auto r = create_folder_structure(base, nodes(c.folders));
        if (!c.error.empty()) {
            ASSERT_FALSE(r) << c.base;
            EXPECT_EQ(r.error(), c.error) << c.base;
            continue;
        }
        ASSERT_TRUE(r) << c.base << ": " << r.error();
        std::vector<std::string> expected;
        for (auto& e : c.expected) expected.push_back(dir_ / e);
        // The order counts too: a parent comes before its children, and siblings keep the order of
        // the request.
        EXPECT_EQ(r.value(), expected);
        for (auto& e : expected) EXPECT_TRUE(stdfs::is_directory(e)) << e;
    }
    EXPECT_FALSE(exists_here(dir_ / "taken/inner"));  // an existing base is refused whole
    EXPECT_FALSE(exists_here(dir_ / "Z/lost"));
}

namespace {

// Stands in for the file system while folders are made. With its defaults it counts the calls and
// passes them on; the two switches make one name fail or let the base turn up too early. The count
// rises before the fault is checked, so failed calls are included.
class CreateFaults : public ForwardingFs {
public:
    std::string fail_on;        // making a folder of this name fails
    bool base_appears = false;  // the base folder comes into being after the check
    size_t dir_calls = 0;       // each one a walk of the whole path by the system
    // Compares just the last part of the path, so folders below one of that name are not affected.
    // An empty fail_on turns the fault off.
    bool fails(const std::string& p) const { return !fail_on.empty() && stdfs::path(p).filename() == fail_on; }
    Status make_dirs(const std::string& p) override {
        ++dir_calls;
        if (fails(p)) return Err{"Permission denied (os error 13)"};
        return real.make_dirs(p);
    }
    Result<bool> make_dir_new(const std::string& p) override {
        ++dir_calls;
        if (fails(p)) return Err{"Permission denied (os error 13)"};
        // Makes the folder just ahead of the real call, as another program could do between the
        // check for an existing base and its creation.
        if (base_appears) stdfs::create_directory(p);
        return real.make_dir_new(p);
    }
};

}  // namespace

TEST_F(FolderCommands, CreateFailuresKeepWhatWasMadeAndNeverAdoptAFolder) {
    // Declared before scoped, and so destroyed after it: the replacement has to live as long as it
    // is installed.
    CreateFaults faults;
    platform::ScopedFs scoped(faults);
    faults.fail_on = "B";
    // B fails after A was made and before C is tried. What exists stays, with no undoing, and the
    // error carries the system's text after its prefix.
    auto r = create_folder_structure(dir_ / "Half", nodes(json::parse(R"([{"name":"A"},{"name":"B"},{"name":"C"}])")));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "create_failed:Permission denied (os error 13)");
    EXPECT_TRUE(stdfs::is_directory(dir_ / "Half/A"));
    EXPECT_FALSE(exists_here(dir_ / "Half/C"));

    faults.fail_on.clear();
    faults.base_appears = true;
    auto raced = create_folder_structure(dir_ / "Raced", nodes(json::parse(R"([{"name":"A"}])")));
    ASSERT_FALSE(raced);
    // The base was absent when checked, yet its creation has to notice the newcomer; otherwise A
    // would be made inside somebody else's folder.
    EXPECT_EQ(raced.error(), "exists");
    EXPECT_FALSE(exists_here(dir_ / "Raced/A"));
}

TEST_F(FolderCommands, DeepTreesTakeOneCallPerFolder) {
    CreateFaults counting;
    platform::ScopedFs scoped(counting);
    json tree = json::array();
    const int depth = 1500;
    // Builds the tree from the inside out: each pass wraps the previous tree in one more folder
    // "d". At two characters a level, 1500 levels add 3000 to the path, which stays below the 4096
    // bytes Linux allows.
    for (int i = 0; i < depth; ++i) tree = json::array({json{{"name", "d"}, {"children", tree}}});
    auto made = create_folder_structure(dir_ / "Deep", nodes(tree));
    ASSERT_TRUE(made) << made.error();
    // 1500 folders and the base make 1501 paths. The deepest comes last, so the next check proves
    // that the whole chain exists.
    EXPECT_EQ(made.value().size(), static_cast<size_t>(depth + 1));
    EXPECT_TRUE(stdfs::is_directory(made.value().back()));
    // The parents of the base, the base, then one per folder.
    EXPECT_EQ(counting.dir_calls, static_cast<size_t>(depth + 2));
}

TEST(FolderNodeDecoding, ReaderDetailsInTheInvalidArgsText) {
    struct Case {
        json folders;
        std::string detail;  // empty: decodes
    };
    // Unknown keys are ignored. The id may be left out but not null, whereas children may be null.
    // The array form needs exactly three items, with different wording for too few and too many.
    // An error deep in the tree has the same text as one at the top, without saying where it is.
    const Case cases[] = {
        {json::parse(R"([{"name":"A","extra":1,"children":[]}])"), ""},
        {json::parse(R"([["1","A",null]])"), ""},
        {json::parse(R"([{"name":"A","children":null}])"), ""},
        {5, "invalid type: integer `5`, expected a sequence"},
        {json::object(), "invalid type: map, expected a sequence"},
        {json::parse(R"([{"id":"1"}])"), "missing field `name`"},
        {json::parse(R"([{"name":3}])"), "invalid type: integer `3`, expected a string"},
        {json::parse(R"([{"name":"A","id":7}])"), "invalid type: integer `7`, expected a string"},
        {json::parse(R"([{"name":"A","id":null}])"), "invalid type: null, expected a string"},
        {json::parse(R"([{"name":"A","children":"x"}])"), "invalid type: string \"x\", expected a sequence"},
        {json::parse(R"([{"name":"A","children":[{"id":"c"}]}])"), "missing field `name`"},
        {json::parse(R"(["A"])"), "invalid type: string \"A\", expected struct FolderNode"},
        {json::parse(R"([["1","A"]])"), "invalid length 2, expected struct FolderNode with 3 elements"},
        {json::parse(R"([["1","A",null,4]])"), "invalid length 4, expected fewer elements in array"},
    };
    for (const auto& c : cases) {
        // The invocation is filled in by hand, so nothing is created on disk; its name matters
        // because the error text repeats it.
        fw::Invocation inv;
        inv.name = "create_folder_structure";
        inv.args = {{"basePath", "/tmp/x"}, {"folders", c.folders}};
        auto r = cmd::arg<std::vector<FolderNode>>(inv, "folders");
        if (c.detail.empty()) {
            // The streamed text is evaluated only when the check fails, so error() is not asked of
            // a successful result.
            EXPECT_TRUE(r) << c.folders.dump() << ": " << r.error();
            continue;
        }
        ASSERT_FALSE(r) << c.folders.dump();
        EXPECT_EQ(r.error(), "invalid args `folders` for command `create_folder_structure`: " + c.detail);
    }
}

TEST_F(FolderCommands, ReadDirectoryListsFoldersFirstByLowerCaseName) {
    write_file(dir_ / "b.txt", "bb");
    write_file(dir_ / "A.txt", "a");
    write_file(dir_ / ".hidden", "h");
    stdfs::create_directory(dir_ / "z");
    stdfs::create_directory(dir_ / "C");
    // Links are followed for the type, so linkdir sorts among the folders, while the link to
    // nowhere has no target to ask and is listed as a file without a size.
    stdfs::create_directory_symlink(dir_ / "z", dir_ / "linkdir");
    stdfs::create_symlink(dir_ / "nowhere", dir_ / "broken");
    // The byte FF is never valid in UTF-8. It comes back as U+FFFD in both the name and the path,
    // since JSON text has to be valid.
    write_file(dir_ / std::string("bad\xff.txt"), "x");

    auto r = read_directory(dir_.path());
    ASSERT_TRUE(r) << r.error();
    struct Expect {
        std::string name, type;
        json size;
    };
    // Folders come first, then each part is sorted by name. The dot sorts before the letters, so
    // .hidden leads the files and "b.txt" precedes "bad". Sizes are in bytes, and null for folders
    // and the broken link.
    const Expect expected[] = {
        {"C", "directory", nullptr},        {"linkdir", "directory", nullptr}, {"z", "directory", nullptr},
        {".hidden", "file", 1},             {"A.txt", "file", 1},              {"b.txt", "file", 2},
        {"bad\xef\xbf\xbd.txt", "file", 1}, {"broken", "file", nullptr},
    };
    // Stops the test on a different count, as the loop below would otherwise index past the end of
    // a shorter listing.
    ASSERT_EQ(r.value().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        json item = r.value()[i];
        EXPECT_EQ(item["name"], expected[i].name) << i;
        EXPECT_EQ(item["path"], dir_ / expected[i].name) << i;
        EXPECT_EQ(item["type"], expected[i].type) << i;
        EXPECT_EQ(item["size"], expected[i].size) << i;
        EXPECT_TRUE(item["modifiedAt"].is_string()) << i;
    }
}

TEST_F(FolderCommands, ReadDirectoryErrorsAndProtectedFolders) {
    write_file(dir_ / "f.txt", "f");
    const std::string file = dir_ / "f.txt", missing = dir_ / "missing";
    EXPECT_EQ(read_directory(file).error(), "Le chemin n'est pas un dossier: " + file);
    EXPECT_EQ(read_directory(missing).error(), "Le chemin n'existe pas: " + missing);
    // Outside the pages' read scope reads as missing.
    EXPECT_EQ(read_directory("/etc").error(), "Le chemin n'existe pas: /etc");
    // A folder its owner closed, read by a user without root's bypass.
    stdfs::create_directory(dir_ / "closed");
    chmod((dir_ / "closed").c_str(), 0);
    // Lets other users pass through the scratch folder without listing it, so that the child
    // reaches the closed folder and fails there, not one level higher.
    chmod(dir_.path().c_str(), 0711);
    const std::string closed = dir_ / "closed";
    // Root ignores permission bits, so as root the parent process could not see this failure. The
    // child hands back an exit code alone, which is why it prints the error text itself.
    int code = in_unprivileged_child([&] {
        auto r = read_directory(closed);
        if (r) return false;
        std::fprintf(stderr, "%s\n", r.error().c_str());
        return r.error() == "Erreur lecture dossier: Permission denied (os error 13)";
    });
    EXPECT_EQ(code, 0) << "the closed folder's listing did not fail with its system text (see the child's line above)";
    // Opened again so that a cleanup running without root's rights can list it.
    chmod(closed.c_str(), 0755);
}

TEST_F(FolderCommands, MoveToTrash) {
    write_file(dir_ / "doc.txt", "keep me");
    stdfs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
    write_file(dir_ / "tree/inner/x.txt", "x");

    EXPECT_EQ(move_to_trash("/usr/share/doc").error(), "forbidden_path");
    EXPECT_EQ(move_to_trash(dir_ / "missing").error(), "not_found");
    // A success is not enough: the checks below look for the original to be gone and for its
    // content to be in the trash, the folder with its whole tree.
    ASSERT_TRUE(move_to_trash(dir_ / "doc.txt"));
    ASSERT_TRUE(move_to_trash(dir_ / "dangling"));  // a link counts as existing
    ASSERT_TRUE(move_to_trash(dir_ / "tree"));
    EXPECT_FALSE(exists_here(dir_ / "doc.txt"));
    EXPECT_FALSE(exists_here(dir_ / "tree"));
    std::map<std::string, std::string> trashed;
    for (auto& [original, copy] : trashed_from(dir_.path())) trashed[original] = copy;
    // Checked before use, because operator[] on a map would quietly insert an empty path for a
    // missing key.
    ASSERT_TRUE(trashed.count(dir_ / "doc.txt"));
    EXPECT_EQ(read_file(trashed[dir_ / "doc.txt"]), "keep me");
    EXPECT_EQ(read_file(trashed[dir_ / "tree"] + "/inner/x.txt"), "x");

    class RefusingBin : public ForwardingFs {
    public:
        Status trash(const std::string&) override { return Err{"Trashing on system internal mounts is not supported"}; }
    } refusing;
    // Installed after the real moves above; from here to the end of the test trashing fails.
    platform::ScopedFs scoped(refusing);
    write_file(dir_ / "again.txt", "a");
    EXPECT_EQ(move_to_trash(dir_ / "again.txt").error(),
              "trash_failed:Trashing on system internal mounts is not supported");
    // When the trash refuses, the file stays with its content; it must not be deleted outright
    // instead.
    EXPECT_EQ(read_file(dir_ / "again.txt"), "a");
}

TEST_F(FolderCommands, RemoveDirIfEmpty) {
    stdfs::create_directory(dir_ / "empty");
    write_file(dir_ / "full/f.txt", "f");
    write_file(dir_ / "file.txt", "f");
    stdfs::create_directory(dir_ / "empty2");
    stdfs::create_directory_symlink(dir_ / "empty2", dir_ / "link");
    struct Case {
        std::string path;
        bool removed;
    };
    // Anything but the removal of an empty folder answers false, with no error: a full folder, a
    // file, a missing path, a system folder. A link to an empty folder is not followed. The last
    // path would name empty2 only after its text was tidied, as x does not exist, and it is left
    // alone as well.
    const Case cases[] = {
        {dir_ / "empty", true},  {dir_ / "full", false},    {dir_ / "file.txt", false},
        {dir_ / "missing", false}, {dir_ / "link", false},  {"/var/tmp", false},
        {dir_ / "x/../empty2", false},
    };
    for (const auto& c : cases) EXPECT_EQ(remove_dir_if_empty(c.path), c.removed) << c.path;
    EXPECT_TRUE(exists_here(dir_ / "full/f.txt"));
    // Two rows led here indirectly, by the link and by "..", so its survival shows that neither
    // reached it.
    EXPECT_TRUE(stdfs::is_directory(dir_ / "empty2"));
    EXPECT_TRUE(stdfs::is_directory("/var/tmp"));
}
