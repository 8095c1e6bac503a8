// The places a page may change grow only by the user's own native choices (a folder dialog, a
// drop, a save dialog), and the folders stay chosen across starts in a record no page reaches.
#include "guard/chosen.h"
#include "support/page_scope.h"

using namespace vantry;
using namespace vantry::testing_fs;

namespace {

using PageChoices = PageScope;

}  // namespace

// A folder picked in the folder dialog, outside the user's folders: before, every change there
// is refused; after, the page may work in it as in Documents (a Create project under the base).
TEST_F(PageChoices, AFolderPickedInTheDialogMayBeChanged) {
    const std::string picked = dir_ / "picked";
    write_file(picked + "/a.pdf", "a");
    EXPECT_EQ(call("create_folder_structure", {{"basePath", picked + "/Projet"}, {"folders", json::array()}}).error(),
              "forbidden_path");
    EXPECT_EQ(call("move_file_safe", {{"from", picked + "/a.pdf"}, {"to", picked + "/Factures/a.pdf"}}).error(), "forbidden_path");

    auto answer = pick(picked, {{"directory", true}, {"multiple", false}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer.value(), picked);
    auto made = call("create_folder_structure",
                     {{"basePath", picked + "/Projet"}, {"folders", json::parse(R"([{"name":"Devis"}])")}});
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(made.value(), (json{picked + "/Projet", picked + "/Projet/Devis"}));
    auto moved = call("move_file_safe", {{"from", picked + "/a.pdf"}, {"to", picked + "/Factures/a.pdf"}});
    ASSERT_TRUE(moved) << moved.error();
    ASSERT_TRUE(call("move_file_safe", {{"from", home + "/Documents/notes.txt"}, {"to", picked + "/notes.txt"}}));
    // What stays refused inside it: hidden names, the folder itself as a source.
    EXPECT_EQ(call("plugin:fs|write_text_file", {{"path", picked + "/.git/config"}, {"data", "x"}}).error(),
              refusal(picked + "/.git/config"));
    EXPECT_EQ(call("move_to_trash", {{"path", picked}}).error(), "forbidden_path");
    // Its neighbour was not picked.
    EXPECT_EQ(call("plugin:fs|mkdir", {{"path", dir_ / "pickedx"}}).error(), refusal(dir_ / "pickedx"));
}

// Which answers grow the scope: folders (dialog and drop) whole, a save dialog's file alone; a
// file picked to open, a cancelled dialog and a folder of another user's making change nothing.
TEST_F(PageChoices, OnlyNativeAnswersGrowTheScope) {
    const std::string other = dir_ / "other", dropped = dir_ / "dropped", saves = dir_ / "saves";
    for (const auto& d : {other, dropped, saves}) stdfs::create_directories(d);
    write_file(other + "/config.vantryconfig", "{}");

    ASSERT_TRUE(pick(other + "/config.vantryconfig", {{"multiple", false}}));  // a file to import
    ASSERT_TRUE(pick(nullptr, {{"directory", true}}));                          // cancelled
    ASSERT_TRUE(pick(json::array({dropped + "/missing"}), {{"directory", true}, {"multiple", true}}));
    EXPECT_EQ(call("plugin:fs|write_text_file", {{"path", other + "/config.vantryconfig"}, {"data", "x"}}).error(),
              refusal(other + "/config.vantryconfig"));
    EXPECT_TRUE(guard::chosen_folders().empty());

    // The save dialog: that one file, replaced as the configuration export does; not its folder.
    backend_->answer = saves + "/vantry-config.vantryconfig";
    ASSERT_TRUE(call("plugin:dialog|save", {{"options", {{"defaultPath", "vantry-config.vantryconfig"}}}}));
    ASSERT_TRUE(call("plugin:fs|write_text_file", {{"path", saves + "/vantry-config.vantryconfig"}, {"data", "{}"}}));
    ASSERT_TRUE(call("plugin:fs|write_text_file", {{"path", saves + "/vantry-config.vantryconfig"}, {"data", "{\"v\":2}"}}));
    EXPECT_EQ(read_file(saves + "/vantry-config.vantryconfig"), "{\"v\":2}");
    EXPECT_EQ(call("plugin:fs|write_text_file", {{"path", saves + "/other.sh"}, {"data", "x"}}).error(), refusal(saves + "/other.sh"));
    EXPECT_EQ(call("move_file_safe", {{"from", saves + "/vantry-config.vantryconfig"}, {"to", home + "/Documents/c"}}).error(),
              "forbidden_path");

    // A drop on a page that takes drops: the folders among the dropped paths.
    write_file(dropped + "/Modèle/a.txt", "a");
    write_file(dir_ / "loose.txt", "loose");
    const json drop = {{"paths", {dropped + "/Modèle", dir_ / "loose.txt"}}, {"position", {{"x", 1}, {"y", 1}}}};
    EXPECT_FALSE(backend_->events.emit_to("main", "vantry://drag-drop", drop));  // nobody listens: nothing
    EXPECT_EQ(call("plugin:fs|mkdir", {{"path", dropped + "/Modèle/Sub"}}).error(), refusal(dropped + "/Modèle/Sub"));
    ASSERT_TRUE(call("plugin:event|listen", {{"event", "vantry://drag-drop"}}));
    EXPECT_TRUE(backend_->events.emit_to("main", "vantry://drag-drop", drop));
    ASSERT_TRUE(call("plugin:fs|mkdir", {{"path", dropped + "/Modèle/Sub"}}));
    EXPECT_EQ(call("plugin:fs|write_text_file", {{"path", dir_ / "loose.txt"}, {"data", "x"}}).error(), refusal(dir_ / "loose.txt"));
}

// The record: written natively in the program's data folder at each choice, read at the next
// start; pages can neither read nor write it, and a record that is not the program's gives nothing.
TEST_F(PageChoices, ChosenFoldersAreKeptAcrossStartsInARecordNoPageReaches) {
    const std::string record = data + "/chosen-folders.json";
    stdfs::create_directories(data);
    guard::keep_choices_in(record);
    const std::string picked = dir_ / "picked";
    ASSERT_TRUE(pick(picked, {{"directory", true}}));
    ASSERT_TRUE(exists_here(record));
    EXPECT_NE(read_file(record).find(picked), std::string::npos);

    EXPECT_EQ(call("plugin:fs|read_file", {{"path", record}}).error(), refusal(record));
    EXPECT_EQ(call("plugin:fs|write_text_file", {{"path", record}, {"data", R"({"folders":[{"path":"/","real":"/"}]})"}}).error(),
              refusal(record));
    EXPECT_EQ(call("move_file_safe", {{"from", home + "/Documents/notes.txt"}, {"to", record}}).error(), "forbidden_path");
    EXPECT_EQ(call("move_to_trash", {{"path", record}}).error(), "forbidden_path");

    // The next start.
    guard::forget_choices();
    EXPECT_EQ(call("plugin:fs|mkdir", {{"path", picked + "/A"}}).error(), refusal(picked + "/A"));
    guard::keep_choices_in(record);
    ASSERT_TRUE(call("plugin:fs|mkdir", {{"path", picked + "/A"}}));

    // A damaged or foreign record: nothing chosen, nothing refused for it.
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"not JSON", "{"},
        {"no list", R"({"folders":{}})"},
        {"a climbing path", R"({"folders":[{"path":")" + picked + R"(/..","real":")" + picked + R"(/.."}]})"},
        {"a relative path", R"({"folders":[{"path":"picked","real":"picked"}]})"},
        {"a system tree", R"({"folders":[{"path":"/usr","real":"/usr"}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        guard::forget_choices();
        std::ofstream(record, std::ios::trunc) << c.text;
        guard::keep_choices_in(record);
        EXPECT_TRUE(guard::chosen_folders().empty());
    }
}
