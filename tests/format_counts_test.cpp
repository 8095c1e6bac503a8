// Hidden names and per-extension counts of folders.
#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "inventory/format_counts.h"
#include "inventory/hidden_names.h"
#include "scan_fixture.h"

using namespace vantry;
using inventory::FormatCounts;

namespace {

// Expects names lowercased ("Thumbs.db" comes back as "thumbs.db"). A listed name with no entry is
// dropped, a leading dot alone does not count as hidden, and the list in "sub" adds nothing for
// the root.
TEST(HiddenNames, OnlyWhatTheFolderMarksHidden) {
    scan_test::TempTree t;
    t.file("Thumbs.db");
    t.file(".gitignore");
    t.file("visible.txt");
    t.dir("Private");
    t.file("sub/deep.txt");
    t.hide("", "Thumbs.db\nPrivate\nnot-there.txt\n");
    t.hide("sub", "deep.txt\n");
    auto got = inventory::hidden_names_in(t.root());
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), (std::set<std::string>{"private", "thumbs.db"}));
    // The set above would swallow a repeated name; the plain size shows there is none.
    EXPECT_EQ(got.size(), 2u);
}

TEST(HiddenNames, UnreadableFolderGivesNothing) {
    scan_test::TempTree t;
    EXPECT_TRUE(inventory::hidden_names_in(t.at("missing")).empty());
    EXPECT_TRUE(inventory::hidden_names_in(t.file("a.txt")).empty());
}

uint64_t total(const FormatCounts& c) {
    return std::accumulate(c.begin(), c.end(), uint64_t{0}, [](uint64_t s, const auto& kv) { return s + kv.second; });
}

// "x.PDF" and "y.pdf" share the key "pdf"; "notes" and "ends." share the empty key. The doc counts
// once although the link in "sub" reaches it again. The mp3 in the seventh nested folder counts,
// the wav in the eighth does not.
TEST(FormatCounts, WhatIsCounted) {
    scan_test::TempTree t;
    t.file("x.PDF");
    t.file("y.pdf");
    t.file("notes");
    t.file("ends.");
    t.file("sub/z.jpg");
    t.file("node_modules/lib.js");
    t.file(".config/c.json");
    t.file("veiled/v.png");
    t.hide("", "veiled\n");
    t.file("elsewhere/e.doc");
    t.link("elsewhere", "sub/junction");
    t.file("a.tmp");
    t.file("~$draft.docx");
    t.file("1/2/3/4/5/6/7/eight-down.mp3");
    t.file("1/2/3/4/5/6/7/8/nine-down.wav");
    auto got = inventory::format_counts(t.root());
    EXPECT_EQ(got, (FormatCounts{{"pdf", 2}, {"", 2}, {"jpg", 1}, {"doc", 1}, {"mp3", 1}}));
}

TEST(FormatCounts, StopsAt3000FilesPerPath) {
    scan_test::TempTree t;
    t.files("many", 2500);
    t.files("many/more", 2500);
    t.files("few", 3);
    // The limit covers a whole tree: 2500 + 2500 files give 3000. It starts afresh for "few", and
    // "missing" keeps its slot, so results match paths by index.
    auto got = inventory::folder_format_counts({t.at("many"), t.at("missing"), t.at("few")});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(total(got[0]), 3000u);
    EXPECT_TRUE(got[1].empty());
    EXPECT_EQ(got[2], (FormatCounts{{"txt", 3}}));
    EXPECT_TRUE(inventory::folder_format_counts({}).empty());
}

}  // namespace
