// The folder-name cleaner and the entry-name helpers of auto-sort and the scans.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "names/file_names.h"
#include "names/names.h"
#include "util/json.h"

using namespace vantry::names;

// Control characters, forbidden characters and runs of white space each come out as one space, and
// the edges are trimmed. A name with nothing left is refused with nullopt instead of becoming an
// empty string.
TEST(SafeComponent, CleansOrRefusesNames) {
    struct Case {
        std::string name;
        std::optional<std::string> expected;
    };
    // Parentheses select the constructor that repeats a character; braces would take 150 as a
    // character, not as a count.
    const std::string letters150(150, 'a');
    // The long rows pin the order of steps. 130 dots and a "b" are cut to 120 dots, which are then
    // stripped to nothing, so the name is refused: stripping before the cut would miss them.
    // Device names are judged by the trimmed part before the dot, in either case, so "nul .txt" is
    // caught and "COM10" is not.
    const Case cases[] = {
        {"Projet: 2024/Q1", "Projet 2024 Q1"},
        {"Deux\t  mots", "Deux mots"},
        {"  bords  ", "bords"},
        {"a<b>c:d\"e/f\\g|h?i*j", "a b c d e f g h i j"},
        {std::string("x\x01y\x7fz"), "x y z"},
        {"x\xc2\x85y", "x y"},  // U+0085 is a control character too
        {"Notes...", "Notes"},
        {"Notes. . .", "Notes"},
        {"...", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"***", std::nullopt},
        {".cache", ".cache"},
        {"Aux", "Aux_"},
        {"con", "con_"},
        {"COM1.backup", "COM1.backup_"},
        {"LPT1.txt", "LPT1.txt_"},
        {"nul .txt", "nul .txt_"},
        {"COM10", "COM10"},
        {"CONSOLE", "CONSOLE"},
        {"COM0", "COM0"},
        {letters150, std::string(120, 'a')},
        {std::string(130, '.') + "b", std::nullopt},
        {std::string(119, 'x') + "y" + "é", std::string(119, 'x') + "y"},
        {std::string(120, 'e') + "\xc3\xa9", std::string(120, 'e')},
        {"con." + std::string(116, 'x'), "con." + std::string(116, 'x')},  // "_" falls beyond the cut
        {"con." + std::string(115, 'x'), "con." + std::string(115, 'x') + "_"},
        {"été 2024", "été 2024"},
        {"a\u3000b", "a b"},  // ideographic space is white space
    };
    for (const auto& c : cases) EXPECT_EQ(safe_component(c.name), c.expected) << "name: [" << c.name << "]";
}

TEST(SafeComponent, CountsCharactersNotBytes) {
    std::string accented;
    // 130 characters make 260 bytes. Keeping 120 characters leaves 240 bytes, whereas a cut at 120
    // bytes would keep just 60 of them.
    for (int i = 0; i < 130; ++i) accented += "\xc3\xa9";  // é, two bytes each
    auto r = safe_component(accented);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->size(), 240u);
}

// The same table is read by the front-end cleaner's tests: both cleaners must answer alike.
TEST(SafeComponent, AgreesWithTheSharedTable) {
    std::ifstream in(VANTRY_SOURCE_DIR "/tests/data/folder_names.json");
    ASSERT_TRUE(in) << "tests/data/folder_names.json";
    const auto rows = vantry::json::parse(in);
    ASSERT_TRUE(rows.is_array());
    // Without this an empty table would pass, since the loop would check nothing.
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        const auto name = row.at("name").get<std::string>();
        // A null here means that the name must be refused.
        const auto& expected = row.at("expected");
        auto got = safe_component(name);
        if (expected.is_null())
            EXPECT_FALSE(got) << "name: [" << name << "] gave [" << got.value_or("") << "]";
        else
            EXPECT_EQ(got, std::optional<std::string>(expected.get<std::string>())) << "name: [" << name << "]";
    }
}

TEST(FileNames, IgnoredNames) {
    struct Case {
        const char* name;
        bool ignored;
    };
    // The "~$" prefix counts even on its own, but "~" does not. A "tmp" in the middle of a name,
    // or without a dot, does not count either.
    const Case cases[] = {
        {"~$report.docx", true}, {"~$", true},          {"~", false},           {".env", true},
        {"thumbs.db", true},     {"desktop.ini", true}, {"a.part", true},       {"a.aria2", true},
        {"a.crswap", true},      {"a.!ut", true},       {"a.tmp.pdf", false},   {"tmp", false},
        {"", false},             {"report.pdf", false}, {"Thumbs.db", false},  // callers lower-case first
    };
    for (const auto& c : cases) EXPECT_EQ(is_ignored_name(c.name), c.ignored) << c.name;
}

TEST(FileNames, ExtensionAndDesktop) {
    EXPECT_EQ(extension_of("a.tar.GZ"), std::optional<std::string>("GZ"));
    // A final dot gives an empty extension, which callers can tell from the nullopt of a name
    // without a dot.
    EXPECT_EQ(extension_of("ends."), std::optional<std::string>(""));
    EXPECT_EQ(extension_of("README"), std::nullopt);
    EXPECT_TRUE(is_desktop_dir("/home/a/Desktop/", "/home/a/Desktop"));
    EXPECT_TRUE(is_desktop_dir("/home/a/desktop", "/home/a/Desktop"));
    EXPECT_FALSE(is_desktop_dir("/home/a/Desktop/x", "/home/a/Desktop"));
    // An empty desktop path means no match.
    EXPECT_FALSE(is_desktop_dir("/home/a/Desktop", ""));
    EXPECT_EQ(key_of("/A/B//"), "/a/b");
    // All trailing slashes go, so a path made of nothing else has an empty key.
    EXPECT_EQ(key_of("///"), "");
}
