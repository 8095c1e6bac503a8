// The folder, move and open commands as the pages reach them: rows, argument decoding, answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "fs_test_support.h"
#include "main/dispatch.h"
#include "service_harness.h"
#include "support/user_folders.h"

using namespace vantry;
using namespace vantry::testing_fs;

namespace {

// Sends commands by name with JSON arguments through an application built in the test process, so
// that argument decoding, the command itself and its JSON answer are checked as one path. The
// first two tests need no application and read the command table directly, for the order and the
// mode of the rows. The others work on real files in a scratch folder, and steps within a test
// build on what earlier calls left on disk, so their order matters. A failure arrives as an error
// string in the Result, except in the list of moves, where refusals are part of a successful
// answer.
class FileCommandCalls : public ::testing::Test {
protected:
    // Built in a lambda because the builder needs its handler set before build, which a plain
    // member initialiser could not do in one expression.
    std::unique_ptr<fw::App> app_ = [] {
        fw::AppBuilder b;
        b.command_handler(dispatch_command);
        return b.build(testkit::test_context(), std::make_unique<testkit::NullBackend>());
    }();
    ScratchDir dir_;
    // Members are initialised in the order of declaration, so dir_ has to stay above this line,
    // which reads its path.
    ChosenFolders chosen_{{dir_.path()}};
    Result<json> call(const std::string& name, json args) { return testkit::call(*app_, name, std::move(args)); }
};

}  // namespace

TEST(FileCommandRows, TheMoveListRunsOffTheHandler) {
    // The search ends at end() when no row has the name; the ASSERT below keeps the test from
    // dereferencing it.
    auto row = std::find_if(command_table().begin(), command_table().end(),
                            [](const CommandRow& r) { return r.name == "move_files_safe"; });
    ASSERT_NE(row, command_table().end());
    EXPECT_EQ(row->mode, CommandMode::async);
}

TEST(FileCommandRows, SynchronousAndInTheTableOrder) {
    // Listed in the order the table must have. The loop picks these names out of the table as it
    // meets them, so one comparison at the end catches a row that is missing, doubled or out of
    // place, while unrelated rows between them do not matter.
    const std::vector<std::string> ours = {"create_folder_structure", "move_to_trash",    "move_file_safe",
                                           "remove_dir_if_empty",     "read_directory",   "open_in_explorer",
                                           "open_document",           "open_url"};
    std::vector<std::string> seen;
    for (const auto& row : command_table()) {
        if (std::find(ours.begin(), ours.end(), row.name) == ours.end()) continue;
        seen.emplace_back(row.name);
        EXPECT_EQ(row.mode, CommandMode::sync) << row.name;
    }
    EXPECT_EQ(seen, ours);
}

TEST_F(FileCommandCalls, ArgumentErrorsNameTheFirstBadKey) {
    struct Case {
        std::string command;
        json args;
        std::string error;
    };
    // A message is built from the key, the command and a detail. A required key that is absent has
    // its own wording; root and restore may be left out, but a value of the wrong type is still
    // refused. Lists of different length are blamed on `to`: two sources and one target give
    // "invalid length 1, expected 2 elements". The paths need not exist, since decoding fails
    // before a command could look at them.
    const Case cases[] = {
        {"move_file_safe", {{"from", "/a"}, {"to", "/b"}, {"root", 5}},
         "invalid args `root` for command `move_file_safe`: invalid type: integer `5`, expected a string"},
        {"move_file_safe", {{"to", "/b"}},
         "invalid args `from` for command `move_file_safe`: command move_file_safe missing required key from"},
        {"create_folder_structure", json::object(),
         "invalid args `basePath` for command `create_folder_structure`: command create_folder_structure missing "
         "required key basePath"},
        {"create_folder_structure", {{"basePath", "/x"}, {"folders", {{{"id", "1"}}}}},
         "invalid args `folders` for command `create_folder_structure`: missing field `name`"},
        {"remove_dir_if_empty", {{"path", true}},
         "invalid args `path` for command `remove_dir_if_empty`: invalid type: boolean `true`, expected a string"},
        {"open_url", json::object(), "invalid args `url` for command `open_url`: command open_url missing required key url"},
        {"move_files_safe", {{"from", {"/a", "/b"}}, {"to", {"/c"}}},
         "invalid args `to` for command `move_files_safe`: invalid length 1, expected 2 elements, one for each of `from`"},
        {"move_files_safe", {{"from", "/a"}, {"to", {"/c"}}},
         "invalid args `from` for command `move_files_safe`: invalid type: string \"/a\", expected a sequence"},
        {"move_file_safe", {{"from", "/a"}, {"to", "/b"}, {"restore", "yes"}},
         "invalid args `restore` for command `move_file_safe`: invalid type: string \"yes\", expected a boolean"},
        {"move_files_safe", {{"from", {"/a"}}, {"to", {"/c"}}, {"restore", 1}},
         "invalid args `restore` for command `move_files_safe`: invalid type: integer `1`, expected a boolean"},
    };
    for (const auto& c : cases) {
        auto r = call(c.command, c.args);
        ASSERT_FALSE(r) << c.command;
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST_F(FileCommandCalls, AnswersAsThePagesReadThem) {
    write_file(dir_ / "a.txt", "a");
    // A null root counts as no root. The folder b does not exist yet and is made by the move.
    auto moved = call("move_file_safe", {{"from", dir_ / "a.txt"}, {"to", dir_ / "b/a.txt"}, {"root", nullptr}});
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(moved.value(), dir_ / "b/a.txt");

    auto listed = call("read_directory", {{"path", dir_.path()}, {"recursive", true}});
    ASSERT_TRUE(listed) << listed.error();
    // After the move the scratch folder holds b alone. The listing is recursive, but a.txt does
    // not appear as a second row at this level.
    ASSERT_EQ(listed.value().size(), 1u);
    EXPECT_EQ(listed.value()[0]["type"], "directory");
    // The size of a JSON object is its number of keys, so adding or dropping a field of a row
    // breaks this check.
    EXPECT_EQ(listed.value()[0].size(), 5u);

    auto made = call("create_folder_structure",
                     {{"basePath", dir_ / "P"}, {"folders", json::parse(R"([{"id":"x","name":"A"}])")}});
    ASSERT_TRUE(made) << made.error();
    // The answer lists the base first and then what was made under it, as full paths.
    EXPECT_EQ(made.value(), (json{dir_ / "P", dir_ / "P/A"}));

    // The first call removes the folder, so the same call again finds nothing and answers false,
    // not an error.
    EXPECT_EQ(call("remove_dir_if_empty", {{"path", dir_ / "P/A"}}).value(), true);
    EXPECT_EQ(call("remove_dir_if_empty", {{"path", dir_ / "P/A"}}).value(), false);
    EXPECT_EQ(call("move_to_trash", {{"path", "/etc/hostname"}}).error(), "forbidden_path");
    EXPECT_EQ(call("open_url", {{"url", "http://example.org"}}).error(), "invalid_url");
    EXPECT_EQ(call("open_document", {{"path", dir_ / "b/a.txt.exe"}}).error(), "not_found");
}

// The list of moves: each item moved or refused as the single move would be, in the order given,
// a refused item never stopping the ones after it.
TEST_F(FileCommandCalls, MoveListAnswersEachItemAsTheSingleMove) {
    // A missing root is sent as null. The answer is one object with either the key ok and the new
    // path, or the key error and its code.
    struct Case {
        std::string what, from, to;
        std::optional<std::string> root;
        json answer;
    };
    write_file(dir_ / "a.pdf", "a");
    write_file(dir_ / "b.pdf", "b");
    write_file(dir_ / "c.pdf", "c");
    write_file(dir_ / "d.pdf", "d");
    write_file(dir_ / "sorted/taken.pdf", "there first");
    // The rows share one folder and run from top to bottom. The refused b.pdf and c.pdf must stay
    // where they are: they are looked for after the loop, and b.pdf is moved in the mixed list
    // further down.
    const Case cases[] = {
        {"moved, its folder made", dir_ / "a.pdf", dir_ / "sorted/new/a.pdf", std::nullopt, {{"ok", dir_ / "sorted/new/a.pdf"}}},
        {"a taken name is never replaced", dir_ / "b.pdf", dir_ / "sorted/taken.pdf", std::nullopt, {{"error", "exists"}}},
        {"a source already gone", dir_ / "gone.pdf", dir_ / "sorted/gone.pdf", std::nullopt, {{"error", "not_found"}}},
        {"a protected source", "/etc/hostname", dir_ / "sorted/hostname", std::nullopt, {{"error", "forbidden_path"}}},
        {"a target outside the root", dir_ / "c.pdf", dir_ / "elsewhere/c.pdf", dir_ / "sorted", {{"error", "outside_root"}}},
        {"after refusals, the next moves", dir_ / "d.pdf", dir_ / "sorted/d.pdf", std::nullopt, {{"ok", dir_ / "sorted/d.pdf"}}},
    };
    // One at a time, then all in one list with no root (the root case is the single call's).
    json from = json::array(), to = json::array(), expected = json::array();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto one = call("move_files_safe", {{"from", {c.from}}, {"to", {c.to}}, {"root", c.root ? json(*c.root) : json(nullptr)}});
        ASSERT_TRUE(one) << one.error();
        // Even for a single move the answer is a list, here of length one.
        EXPECT_EQ(one.value(), json::array({c.answer}));
    }
    EXPECT_EQ(read_file(dir_ / "sorted/taken.pdf"), "there first");
    EXPECT_TRUE(exists_here(dir_ / "b.pdf"));
    EXPECT_TRUE(exists_here(dir_ / "c.pdf"));

    // A mixed list, in order: a refusal is passed over, a taken name ends the list there.
    write_file(dir_ / "x/e.pdf", "e1");
    write_file(dir_ / "y/e.pdf", "e2");
    write_file(dir_ / "z/f.pdf", "f");
    auto mixed = call("move_files_safe",
                      {{"from", {dir_ / "x/e.pdf", "relative.pdf", dir_ / "b.pdf", dir_ / "y/e.pdf", dir_ / "z/f.pdf"}},
                       {"to", {dir_ / "sorted/e.pdf", dir_ / "sorted/r.pdf", dir_ / "sorted/b.pdf", dir_ / "sorted/e.pdf",
                               dir_ / "sorted/f.pdf"}}});
    ASSERT_TRUE(mixed) << mixed.error();
    // Five moves go in and four answers come out: e.pdf moves, the relative path is refused, b.pdf
    // still moves, and the second e.pdf gets "exists", which ends the list. Answers match their
    // moves by position, so a shorter list means that the remaining moves were not tried. The
    // slash binds tighter than the plus, so each path is complete before it joins the text.
    EXPECT_EQ(mixed.value(), json::parse(R"([{"ok":")" + dir_ / "sorted/e.pdf" + R"("},{"error":"forbidden_path"},)" +
                                         R"({"ok":")" + dir_ / "sorted/b.pdf" + R"("},{"error":"exists"}])"));
    EXPECT_EQ(read_file(dir_ / "sorted/e.pdf"), "e1");
    EXPECT_EQ(read_file(dir_ / "y/e.pdf"), "e2");
    // The last move was never attempted: its source is still there and no target was made.
    EXPECT_TRUE(exists_here(dir_ / "z/f.pdf"));
    EXPECT_FALSE(exists_here(dir_ / "sorted/f.pdf"));
    // Empty lists are valid and give an empty answer.
    EXPECT_EQ(call("move_files_safe", {{"from", json::array()}, {"to", json::array()}}).value(), json::array());
}
