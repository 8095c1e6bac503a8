// The inventory's answer is written directly as JSON text: byte for byte what printing its JSON
// value gives, for every kind of name, and what the page receives through the channel.
#include <gtest/gtest.h>

#include <limits>

#include "inventory/records.h"
#include "inventory/scan.h"
#include "main/dispatch.h"
#include "scan_fixture.h"
#include "service_harness.h"
#include "util/json_text.h"

using namespace vantry;
using vantry::inventory::Inventory;
using vantry::inventory::InventoryEntry;

namespace {

// Compact output with accents left as UTF-8. The replace handler turns each invalid byte sequence
// into U+FFFD, where the default handler would throw, so names that are not UTF-8 also have an
// expected text.
std::string printed(const ojson& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

TEST(InventoryJsonText, StringsAreEscapedAsTheLibraryPrintsThem) {
    // The case with a nul gives its length, 12, because a string built from the bare literal would
    // end at the nul and keep only its first four characters.
    const std::string cases[] = {
        "",
        "plain.txt",
        "quote \" and backslash \\ and slash /",
        std::string("nul \0 inside", 12),
        "controls \x01\x07\b\t\n\v\f\r\x1b\x1f end",
        "del \x7f",
        "accents é à ç, ligature œ, euro €",
        "line separators \u2028\u2029",
        "astral 😀 𝄞",
        "invalid \xff\xfe bytes",
        "truncated \xe2\x82",
        "overlong \xc0\xaf",
        "surrogate \xed\xa0\x80",
        "past the last code point \xf4\x90\x80\x80",
        "ends in a lead byte \xc3",
    };
    for (const auto& text : cases) {
        std::string out;
        json_text::append_string(out, text);
        EXPECT_EQ(out, printed(ojson(text))) << text;
    }
    // Covers zero, the step from one digit to two, and the largest value, which has twenty digits
    // and needs the most room.
    for (uint64_t n : {uint64_t{0}, uint64_t{9}, uint64_t{10}, uint64_t{1700000000}, std::numeric_limits<uint64_t>::max()}) {
        std::string out;
        json_text::append_uint(out, n);
        EXPECT_EQ(out, printed(ojson(n)));
    }
}

TEST(InventoryJsonText, RecordsGiveTheSameBytesAsTheirJsonValue) {
    InventoryEntry file{"Facture \"mars\".PDF", "/home/u/Docs/Facture \"mars\".PDF", false, "pdf", 123456, 1700000000};
    // A folder has neither extension nor size, so both must print as null, while its time of 0
    // must print as a number.
    InventoryEntry folder{"Dossier\tà part", "/home/u/Dossier\tà part", true, std::nullopt, std::nullopt, 0};
    // An empty extension and a size of 0 are values and must not turn into null; only the absent
    // date does.
    InventoryEntry odd{"sans date.", "/x/sans date.", false, "", 0, std::nullopt};
    InventoryEntry huge{"big", "/x/big", false, std::nullopt, std::numeric_limits<uint64_t>::max(), std::nullopt};
    // The numbers after the entries are files, then folders: the last case holds three files and
    // one folder.
    const Inventory cases[] = {
        Inventory{},
        Inventory{{file}, 1, 0, false},
        Inventory{{file, folder, odd, huge}, 3, 1, true},
    };
    for (const auto& inv : cases) EXPECT_EQ(inventory::to_json_text(inv).text, printed(inventory::to_json(inv)));
}

TEST(InventoryJsonText, TheChannelCarriesTheScanAsItsJsonValuePrints) {
    scan_test::TempTree t;
    t.file("a \"quoted\" name.txt", "hello");
    t.file("dossier/ligne\nnouvelle.pdf", "pdf");
    t.file(std::string("bytes \xff\xfe.bin"), "x");
    t.file("dossier/sous/été.JPG", "jpg");
    t.file("sans extension", "");
    // The hidden file must not be listed. The rest makes seven entries: five files, plus the
    // folders dossier and dossier/sous.
    t.file(".cache-file", "skipped");

    auto backend = std::make_unique<testkit::NullBackend>();
    // Taken before the move into build, after which backend no longer points to the object.
    auto* channel = backend.get();
    fw::AppBuilder b;
    b.command_handler(dispatch_command);
    auto app = b.build(testkit::test_context(), std::move(backend));
    std::string reply = testkit::page_message(*channel, json{{"cmd", "scan_directory_inventory"}, {"args", {{"path", t.root()}}}}.dump());

    // A second, direct walk of the unchanged tree gives the expected answer. The replies are
    // compared as text, so both walks must also list the entries in the same order.
    auto scan = inventory::scan(t.root(), inventory::kMaxEntries, inventory::kMaxDepth);
    ASSERT_TRUE(scan) << scan.error();
    ASSERT_EQ(scan.value().entries.size(), 7u);
    EXPECT_EQ(reply, "{\"ok\":" + printed(inventory::to_json(scan.value())) + "}");

    // Errors keep their form.
    std::string missing = testkit::page_message(*channel, json{{"cmd", "scan_directory_inventory"}, {"args", {{"path", t.at("nope")}}}}.dump());
    EXPECT_EQ(missing, printed(ojson{{"err", "Le chemin n'existe pas: " + t.at("nope")}}));
}
