// The bounded inventory walk on real folder trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "inventory/scan.h"
#include "scan_fixture.h"

using namespace vantry;
using vantry::inventory::Inventory;
using vantry::inventory::InventoryEntry;

namespace {

// Scans with the program's own limits. A failed scan is recorded as a test failure but does not
// stop the test: the caller gets an empty Inventory and its own checks go on.
Inventory scan_ok(const std::string& path, std::string_view desktop = "") {
    auto r = inventory::scan(path, inventory::kMaxEntries, inventory::kMaxDepth, desktop);
    EXPECT_TRUE(r) << (r ? "" : r.error());
    return r ? r.value() : Inventory{};
}

// Cuts the root and the slash after it from each path: with root "/tmp/t", "/tmp/t/docs/a.pdf"
// loses 7 characters and gives "docs/a.pdf". The root must therefore come without a trailing
// slash. The set drops the order of the walk and would hide duplicates.
std::set<std::string> relative_paths(const Inventory& inv, const std::string& root) {
    std::set<std::string> out;
    for (auto& e : inv.entries) out.insert(e.path.substr(root.size() + 1));
    return out;
}

// Plain text comparison, so callers end the prefix with a slash. Without it, "big" would also
// count the folder itself and any sibling whose name starts with "big".
size_t count_under(const Inventory& inv, const std::string& prefix) {
    return std::count_if(inv.entries.begin(), inv.entries.end(),
                         [&](const InventoryEntry& e) { return e.path.starts_with(prefix); });
}

// Recounts the listed entries and compares them with the counters the scan kept, so a dropped or
// filtered entry that was still counted shows up here.
void expect_totals_consistent(const Inventory& inv) {
    uint64_t files = 0, folders = 0;
    for (auto& e : inv.entries) (e.is_dir ? folders : files)++;
    EXPECT_EQ(inv.files, files);
    EXPECT_EQ(inv.folders, folders);
    auto j = inventory::to_json(inv);
    EXPECT_EQ(j["total_elements"], inv.entries.size());
}

TEST(InventoryScan, PathErrors) {
    scan_test::TempTree t;
    auto file = t.file("a.txt");
    auto missing = inventory::scan(t.at("nope"), 20000, 6);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Le chemin n'existe pas: " + t.at("nope"));
    auto not_dir = inventory::scan(file, 20000, 6);
    ASSERT_FALSE(not_dir);
    EXPECT_EQ(not_dir.error(), "Le chemin n'est pas un dossier: " + file);
}

TEST(InventoryScan, EmptyFolder) {
    scan_test::TempTree t;
    auto inv = scan_ok(t.root());
    EXPECT_EQ(inventory::to_json(inv).dump(),
              R"({"entries":[],"total_elements":0,"files":0,"folders":0,"truncated":false})");
}

TEST(InventoryScan, TotalLimit) {
    struct Case {
        int files;
        size_t listed;
        bool truncated;
    };
    // The limit itself is not a truncation: 20000 files are all listed with the flag off. With one
    // more, the list stays at 20000 and the flag reports that something was left out.
    const Case cases[] = {{20000, 20000, false}, {20001, 20000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        scan_test::TempTree t;
        t.files("", c.files);
        auto inv = scan_ok(t.root());
        EXPECT_EQ(inv.entries.size(), c.listed);
        EXPECT_EQ(inv.truncated, c.truncated);
        expect_totals_consistent(inv);
    }
}

TEST(InventoryScan, EachTopLevelFolderReadsAtMost1500Entries) {
    scan_test::TempTree t;
    // The folder big offers 2001 entries: 1000 files, the folder inner and its 1000 files. Only
    // 1500 of them are read, and small still gets its full ten because its budget is separate.
    t.files("big", 1000);
    t.files("big/inner", 1000);  // the nested folder shares its top-level folder's budget
    t.files("small", 10);
    t.files("", 5);
    auto inv = scan_ok(t.root());
    EXPECT_TRUE(inv.truncated);
    EXPECT_EQ(count_under(inv, t.at("big") + "/"), 1500u);
    EXPECT_EQ(count_under(inv, t.at("small") + "/"), 10u);
    // The final 2 stands for the folders big and small, which belong to the root's own entries and
    // not to the budgets of their contents.
    EXPECT_EQ(inv.entries.size(), 1500u + 10u + 5u + 2u);
    expect_totals_consistent(inv);
}

TEST(InventoryScan, FilteredEntriesStillUseTheBudget) {
    scan_test::TempTree t;
    // 1400 + 200 + 200 names make 1800 to read against a budget of 1500. If filtered names cost
    // nothing, the 1600 remaining ones would fill the list to exactly 1500, which is what the last
    // check rules out.
    t.files("big", 1400);
    t.files("big", 200, "tmp");  // tmpN.txt are fine names...
    for (int i = 0; i < 200; ++i) t.file("big/junk" + std::to_string(i) + ".tmp");  // ...these are not
    auto inv = scan_ok(t.root());
    EXPECT_TRUE(inv.truncated);
    // 1500 raw entries were read; the .tmp files among them were not listed.
    EXPECT_LT(count_under(inv, t.at("big") + "/"), 1500u);
}

TEST(InventoryScan, DepthHeavyFoldersLinksHiddenAndIgnoredNames) {
    scan_test::TempTree t;
    t.file("l1/l2/l3/l4/l5/six.txt");
    t.file("l1/l2/l3/l4/l5/l6/seven.txt");
    // Heavy folders such as this one and Build are listed themselves but their contents are not.
    // Build with a capital shows that the case of the name does not matter.
    t.file("node_modules/pkg/index.js");
    t.file("Build/out.o");
    // Hidden names are left out altogether, folder and contents, unlike the heavy folders.
    t.file(".git/HEAD");
    t.file("docs/.env");
    t.file("docs/~$draft.docx");
    t.file("docs/a.tmp");
    t.file("docs/x.crdownload");
    t.file("docs/secret.pdf");
    t.file("docs/kept.pdf");
    t.file("docs/Thumbs.db/inside.pdf");  // a folder under an ignored file name is still a folder
    t.dir("docs/private");
    t.file("docs/private/inside.pdf");
    // Names given here, one per line, disappear from the listing of docs; for the folder private
    // that includes the file inside it.
    t.hide("docs", "secret.pdf\nprivate\n");
    t.file("elsewhere/linked.pdf");
    // Links are neither listed nor followed, to a file or to a folder. The target still appears
    // once, at its real place under elsewhere.
    t.link("elsewhere/linked.pdf", "docs/file-link.pdf");
    t.link("elsewhere", "docs/dir-link");
    auto inv = scan_ok(t.root());
    auto got = relative_paths(inv, t.root());
    const std::set<std::string> expected = {
        "l1", "l1/l2", "l1/l2/l3", "l1/l2/l3/l4", "l1/l2/l3/l4/l5", "l1/l2/l3/l4/l5/six.txt",
        "l1/l2/l3/l4/l5/l6",  // six levels down: listed, not entered
        "node_modules", "Build", "docs", "docs/kept.pdf", "docs/Thumbs.db", "docs/Thumbs.db/inside.pdf", "elsewhere", "elsewhere/linked.pdf",
    };
    EXPECT_EQ(got, expected);
    // Stopping at the depth limit and skipping names do not count as truncation; the flag is kept
    // for entries lost to a budget.
    EXPECT_FALSE(inv.truncated);
    expect_totals_consistent(inv);
}

TEST(InventoryScan, EntryFields) {
    scan_test::TempTree t;
    t.file("Report.PDF", "12345");
    t.file("README", "ab");
    t.file("ends.", "");
    t.file("archive.TAR.Gz", "");
    t.dir("folder.v2");
    t.file("old.txt");
    // One day before 1970: a negative time cannot be held in the unsigned field and is reported as
    // absent. A time of exactly 0 is valid and stays 0.
    t.set_mtime("old.txt", -86400);
    t.file("new.txt");
    t.set_mtime("new.txt", 1700000000);
    t.file("epoch.txt");
    t.set_mtime("epoch.txt", 0);
    t.file("caf\xE9.txt");  // not UTF-8
    // The trailing slash must not show up in the entry paths, which are compared below with a
    // single slash after the root.
    auto inv = scan_ok(t.root() + "/");
    std::map<std::string, InventoryEntry> by_name;
    // Names can serve as keys because everything lies directly in one folder, so none is repeated.
    for (auto& e : inv.entries) by_name[e.name] = e;

    EXPECT_EQ(inventory::to_json(by_name["Report.PDF"]).dump(),
              R"({"name":"Report.PDF","path":")" + t.root() +
                  R"(/Report.PDF","is_dir":false,"extension":"pdf","size":5,"modifiedAt":)" +
                  std::to_string(*by_name["Report.PDF"].modified_at) + "}");
    EXPECT_EQ(by_name["README"].extension, std::nullopt);
    // A name that ends in a dot has an empty extension, while README, with no dot at all, has
    // none.
    EXPECT_EQ(by_name["ends."].extension, std::optional<std::string>(""));
    // Only the part after the last dot counts, in lower case.
    EXPECT_EQ(by_name["archive.TAR.Gz"].extension, std::optional<std::string>("gz"));
    EXPECT_EQ(inventory::to_json(by_name["folder.v2"]).dump(),
              R"({"name":"folder.v2","path":")" + t.root() + R"(/folder.v2","is_dir":true,"extension":null,"size":null,"modifiedAt":)" +
                  std::to_string(*by_name["folder.v2"].modified_at) + "}");
    EXPECT_EQ(by_name["old.txt"].modified_at, std::nullopt);
    EXPECT_EQ(by_name["new.txt"].modified_at, std::optional<uint64_t>(1700000000));
    EXPECT_EQ(by_name["epoch.txt"].modified_at, std::optional<uint64_t>(0));
    // The lone byte E9 is not valid UTF-8 and becomes U+FFFD, which is EF BF BD, in both name and
    // path. The key is looked up with count first because operator[] would add an empty entry for
    // a missing name.
    ASSERT_TRUE(by_name.count("caf\xEF\xBF\xBD.txt"));
    EXPECT_EQ(by_name["caf\xEF\xBF\xBD.txt"].path, t.root() + "/caf\xEF\xBF\xBD.txt");
}

TEST(InventoryScan, DesktopShortcutsOnlyAtItsTop) {
    scan_test::TempTree t;
    for (auto n : {"a.lnk", "b.URL", "c.desktop", "d.pdf", "sub/a.lnk"}) t.file(n);
    struct Case {
        std::string desktop;
        std::set<std::string> expected;
    };
    // The desktop is given with a trailing slash and the scanned root without one; they must still
    // be recognised as the same folder. Shortcuts go by extension in any case, as b.URL shows, and
    // sub/a.lnk stays because it is not at the top. An empty desktop turns the filter off.
    const Case cases[] = {
        {t.root() + "/", {"d.pdf", "sub", "sub/a.lnk"}},
        {"", {"a.lnk", "b.URL", "c.desktop", "d.pdf", "sub", "sub/a.lnk"}},
    };
    for (const auto& c : cases) EXPECT_EQ(relative_paths(scan_ok(t.root(), c.desktop), t.root()), c.expected);
}

TEST(InventoryScan, OwnEntriesFirstThenSubtreesDepthFirst) {
    scan_test::TempTree t;
    t.file("a/a1/deep.txt");
    t.file("a/x.txt");
    t.file("b/y.txt");
    t.file("top.txt");
    auto inv = scan_ok(t.root());
    std::vector<std::string> order;
    for (auto& e : inv.entries) order.push_back(e.path.substr(t.root().size() + 1));
    // Three entries in the root, a/a1 and a/x.txt in a, then one file in a/a1 and one in b.
    ASSERT_EQ(order.size(), 7u);
    // The scanned folder's own three entries come first.
    std::set<std::string> first(order.begin(), order.begin() + 3);
    // Compared as a set because the order among siblings comes from the file system and is not
    // fixed.
    EXPECT_EQ(first, (std::set<std::string>{"a", "b", "top.txt"}));
    // A folder's own entries come before its subfolders' entries.
    auto pos = [&](const std::string& p) { return std::find(order.begin(), order.end(), p) - order.begin(); };
    EXPECT_LT(pos("a/x.txt"), pos("a/a1/deep.txt"));
    EXPECT_LT(pos("a/a1"), pos("a/a1/deep.txt"));
}

}  // namespace
