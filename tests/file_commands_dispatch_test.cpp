// The folder, move and open commands as the pages reach them: rows, argument decoding, answers.
#include <gtest/gtest.h>

#include <algorithm>

#include "fs_test_support.h"
#include "main/dispatch.h"
#include "service_harness.h"

using namespace vantry;
using namespace vantry::testing_fs;

namespace {

class FileCommandCalls : public ::testing::Test {
protected:
    std::unique_ptr<fw::App> app_ = [] {
        fw::AppBuilder b;
        b.command_handler(dispatch_command);
        return b.build(testkit::test_context(), std::make_unique<testkit::NullBackend>());
    }();
    ScratchDir dir_;
    Result<json> call(const std::string& name, json args) { return testkit::call(*app_, name, std::move(args)); }
};

}  // namespace

TEST(FileCommandRows, SynchronousAndInTheTableOrder) {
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
    };
    for (const auto& c : cases) {
        auto r = call(c.command, c.args);
        ASSERT_FALSE(r) << c.command;
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST_F(FileCommandCalls, AnswersAsThePagesReadThem) {
    write_file(dir_ / "a.txt", "a");
    auto moved = call("move_file_safe", {{"from", dir_ / "a.txt"}, {"to", dir_ / "b/a.txt"}, {"root", nullptr}});
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(moved.value(), dir_ / "b/a.txt");

    auto listed = call("read_directory", {{"path", dir_.path()}, {"recursive", true}});
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed.value().size(), 1u);
    EXPECT_EQ(listed.value()[0]["type"], "directory");
    EXPECT_EQ(listed.value()[0].size(), 5u);

    auto made = call("create_folder_structure",
                     {{"basePath", dir_ / "P"}, {"folders", json::parse(R"([{"id":"x","name":"A"}])")}});
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(made.value(), (json{dir_ / "P", dir_ / "P/A"}));

    EXPECT_EQ(call("remove_dir_if_empty", {{"path", dir_ / "P/A"}}).value(), true);
    EXPECT_EQ(call("remove_dir_if_empty", {{"path", dir_ / "P/A"}}).value(), false);
    EXPECT_EQ(call("move_to_trash", {{"path", "/etc/hostname"}}).error(), "forbidden_path");
    EXPECT_EQ(call("open_url", {{"url", "http://example.org"}}).error(), "invalid_url");
    EXPECT_EQ(call("open_document", {{"path", dir_ / "b/a.txt.exe"}}).error(), "not_found");
}
