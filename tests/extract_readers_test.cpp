// The format readers: encodings of plain text, archive entries, slides, markup and RTF.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "extract/readers.h"
#include "fs_test_support.h"
#include "support/zip_fixtures.h"

using namespace vantry;
using namespace vantry::extract;
using testing_fs::ScratchDir;

namespace {

// Checks the text that the format readers return against exact UTF-8 strings. The markup,
// slide-name and most RTF cases hand a string straight to their reader, while the plain text,
// archive and sample letter tests first write a real file into a scratch folder. Archives are
// built with write_zip and then read either whole through pptx_text or entry by entry through
// open_zip and read_zip_entry. The readers have no error value in these tests: input that cannot
// be read gives an empty string, so an expected "" often stands for a refusal.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(static_cast<char>(b));
    return s;
}

// The inputs are std::string because some hold NUL bytes. A literal converted without a length
// would stop at its first NUL, which is why those rows go through bytes() or give the length 4
// themselves.
struct PlainCase {
    const char* what;
    std::string file_bytes;
    std::string expected;
};

TEST(PlainTextReader, DecodesByContentAndMark) {
    // One byte short of 64 KiB, so in the row that uses it the two bytes of the e acute straddle
    // the limit: C3 is byte 65536 and A9 lies beyond. The reader has to drop the lone C3 and still
    // see the rest as UTF-8.
    const std::string big_a(65535, 'a');
    // The rows fix an order of decisions. A UTF-16 mark wins; otherwise bytes that are valid UTF-8
    // come back untouched, and invalid ones are read as windows-1252, unless a UTF-8 mark opens
    // the file, when bad bytes become U+FFFD. In the surrogate pair row, 3D D8 00 DE are the units
    // D83D and DE00, which join into U+1F600, four bytes in UTF-8.
    const std::vector<PlainCase> cases = {
        {"UTF-16 LE with its mark loses the mark", bytes({0xFF, 0xFE, 'h', 0, 'i', 0}), "hi"},
        {"UTF-16 BE with its mark", bytes({0xFE, 0xFF, 0, 'h', 0, 0xE9}), "h\xC3\xA9"},
        {"ASCII in UTF-16 without a mark stays, NULs included", std::string("h\0i\0", 4), std::string("h\0i\0", 4)},
        {"windows-1252 e acute", "caf\xE9", "caf\xC3\xA9"},
        {"0x80 is the euro sign", "\x80", "\xE2\x82\xAC"},
        {"0x81 is U+0081", "\x81", "\xC2\x81"},
        {"0x9D is U+009D and 0x9C is oe", "\x9D\x9C", "\xC2\x9D\xC5\x93"},
        {"UTF-16 odd final byte", bytes({0xFF, 0xFE, 'h', 0, 'i'}), "h\xEF\xBF\xBD"},
        {"UTF-16 unpaired high surrogate", bytes({0xFF, 0xFE, 0x00, 0xD8, 'A', 0}), "\xEF\xBF\xBD" "A"},
        {"UTF-16 lone low surrogate", bytes({0xFE, 0xFF, 0xDC, 0x00}), "\xEF\xBF\xBD"},
        {"UTF-16 surrogate pair", bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80"},
        {"valid UTF-8 keeps its mark as U+FEFF", "\xEF\xBB\xBFhi", "\xEF\xBB\xBFhi"},
        {"UTF-8 mark with a bad byte decodes lossily", "\xEF\xBB\xBF" "a\xFF", "a\xEF\xBF\xBD"},
        {"a cut character without the limit is not UTF-8", "ab\xC3", "ab\xC3\x83"},
        {"cut at 64 KiB drops the cut character", big_a + "\xC3\xA9" + std::string(40000, 'b'), big_a},
        {"empty file", "", ""},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        // The same path serves all the rows, so write_file has to replace the previous content.
        std::string path = dir / "f.txt";
        testing_fs::write_file(path, c.file_bytes);
        EXPECT_EQ(plain_text(path), c.expected) << c.what;
    }
}

TEST(PlainTextReader, ReadsOnlyTheFirst64KiBAndNeverBlocks) {
    ScratchDir dir;
    testing_fs::write_file(dir / "long.txt", std::string(200000, 'x'));
    // The limit counts bytes: of 200000 one-byte characters, 65536 come back.
    EXPECT_EQ(plain_text(dir / "long.txt").size(), kPlainTextLimit);
    // An ASSERT, because without the pipe the path would simply be absent and the next check would
    // pass for the wrong reason.
    ASSERT_EQ(mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
    EXPECT_EQ(plain_text(dir / "pipe.txt"), "");  // no writer: would block if opened as a file
    EXPECT_EQ(plain_text(dir / "absent.txt"), "");
}

// The budget counts characters of output, not bytes: four e acute with a budget of 2 give two
// characters, which are four bytes.
struct MarkupCase {
    std::string input;
    size_t budget;
    std::string expected;
};

TEST(MarkupReader, StripsTagsSkipsScriptsAndDecodesOnce) {
    // Block tags such as p, br, w:tab and si leave a space, and neighbouring ones share it, so
    // "</p><p>" gives one space; inline tags such as b leave none. Script and style match by the
    // start of the name in either case, hence STYLESHEET and "</scripts>". References are decoded
    // in a single pass: "&#38;#233;" becomes "&#233;" and stays so. A number that is no character,
    // such as D800 or 110000 in hexadecimal, vanishes, while the ten-digit one is left as written.
    const std::vector<MarkupCase> cases = {
        {"<p>Hello</p><p>World</p>", 1000, " Hello World "},
        {"<b>bold</b>text", 1000, "boldtext"},
        {"<script>var a = 1;</script>Hi", 1000, "Hi"},
        {"<style>p{}</style>Hi", 1000, "Hi"},
        {"<STYLESHEET>x</style>y", 1000, "y"},
        {"<script>a</scripts>Hi", 1000, "Hi"},
        // A "<" inside a script used to swallow the rest of the page.
        {"<script>if (a < b) x();</script>Hi", 1000, "Hi"},
        {"<script>if (a<b && c <d) {}</SCRIPT>Bonjour <b>toi</b>", 1000, "Bonjour toi"},
        // A self-closing script or style has no content to skip.
        {"<script src=\"a.js\"/>Bonjour", 1000, "Bonjour"},
        {"<style/>Salut", 1000, "Salut"},
        {"Tom &amp; Jerry &#233;t&#xE9; &#x110000; &#1234567890;", 1000, "Tom & Jerry \xC3\xA9t\xC3\xA9  &#1234567890;"},
        {"&amp;lt;b&amp;gt; &amp;#233;", 1000, "&lt;b&gt; &#233;"},
        {"&#38;#233;", 1000, "&#233;"},
        {"&#+65;&#x+42;&#;&#xD800;&#xZZ;C", 1000, "ABC"},
        {"a&nbsp;b &quot;c&quot; &apos;d&apos; &lt;e&gt;", 1000, "a b \"c\" 'd' <e>"},
        {"<w:t>abcdefgh</w:t>", 5, "abcde"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9"},
        {"<w:p><w:r><w:t>Un</w:t></w:r></w:p><w:p><w:t>Deux</w:t><w:tab/>Trois</w:p>", 1000, " Un Deux Trois "},
        {"<text:p>A</text:p><text:line-break/>B<text:h>C</text:h>", 1000, " A B C "},
        {"<si><t>Nom</t></si><si><t>Montant</t></si>", 1000, " Nom Montant "},
        {"<br>", 1000, " "},
        {"abc<p class='x'", 1000, "abc"},
        {"<P>Grand</P>", 1000, " Grand "},
    };
    for (const auto& c : cases) EXPECT_EQ(xml_to_text(c.input, c.budget), c.expected) << c.input;
}

TEST(MarkupReader, HostileMarkupStaysLinearAndBounded) {
    // The word comes after 600,000 bytes of tags, yet a budget of 1000 still reaches it, since
    // tags cost nothing. A reader that recursed once per open tag would need 200000 stack frames
    // here.
    std::string nested;
    for (int i = 0; i < 200000; ++i) nested += "<a>";
    nested += "fond";
    for (int i = 0; i < 200000; ++i) nested += "</a>";
    EXPECT_EQ(xml_to_text(nested, 1000), "fond");
    EXPECT_EQ(xml_to_text("<" + std::string(4 << 20, 'x'), 1000), "");  // a tag that never closes
    EXPECT_EQ(xml_to_text(std::string(4 << 20, 'y'), 160).size(), 160u);
}

// A letter as a word processor saves it: tables and a generator group before the text.
constexpr std::string_view kLetterRtf =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1036"
    "{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue255;}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang12 Facture n\\'b0 42\\par\r\n"
    "Montant d\\'fb : 120,00 \\'80\\par\r\n"
    "R\\'e9sum\\'e9 \\u8364?\\tab fin\\par\r\n"
    "}\r\n";

TEST(RtfReader, LetterFileReadsAsItsText) {
    ScratchDir dir;
    testing_fs::write_file(dir / "lettre.rtf", std::string(kLetterRtf));
    EXPECT_EQ(rtf_text(file_head(dir / "lettre.rtf")),
              "Facture n\xC2\xB0 42\nMontant d\xC3\xBB : 120,00 \xE2\x82\xAC\nR\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC\tfin\n");
}

TEST(RtfReader, DecodesCharactersAndSkipsWhatIsNoText) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\\rtf1\\ansi{\\fonttbl\\f0 Arial;}\\f0\\fs24 Bonjour\\par monde}", "Bonjour\nmonde"},
        // code pages: the default, the declared one, one character over several escapes, raw bytes
        {"caf\\'e9 \\'80", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"{\\rtf1\\ansi\\ansicpg1250 \\'9a\\'e8}", "\xC5\xA1\xC4\x8D"},
        {"{\\rtf1\\ansi\\ansicpg65001 caf\\'c3\\'a9}", "caf\xC3\xA9"},
        {"{\\rtf1\\ansi\\ansicpg1251 \xCF\xF0}", "\xD0\x9F\xD1\x80"},
        {"{\\rtf1\\ansi\\ansicpg99999 \\'e9}", "\xC3\xA9"},
        // \uN and its fallback
        {"\\u8364?", "\xE2\x82\xAC"},
        {"{\\uc2\\u233 xxy}", "\xC3\xA9y"},
        {"{\\uc3\\u233 a}b", "\xC3\xA9" "b"},
        {"\\u233\\'e9 !", "\xC3\xA9 !"},
        {"\\u-10179?\\u-8704?", "\xF0\x9F\x98\x80"},
        // groups that are no text
        {"{\\*\\company ACME}Texte", "Texte"},
        {"{\\info{\\title Brouillon}{\\author Marie}}Lettre", "Lettre"},
        {"{\\stylesheet{\\s0 Normal;}}Texte", "Texte"},
        {"{\\*\\shppict{\\pict\\pngblip 89504e47}}Logo", "Logo"},
        {"{\\pict\\bin2 }{}y", "y"},
        {"{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt Site}}", "Site"},
        // symbols, white space
        {"a\\{b\\}c\\\\d", "a{b}c\\d"},
        {"Bon\r\njour\\par suite\\line fin", "Bonjour\nsuite\nfin"},
        {"x\\li-720 y", "xy"},
        {"un\\~deux\\emdash trois", "un deux\xE2\x80\x94trois"},
        {"}}}\\", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(rtf_text(in), out) << in;
}

TEST(SlideNames, OnlyNumberedSlideEntries) {
    // The whole name has to match, with at most one plus sign before the digits. The number must
    // fit 32 bits: 4294967295 is the largest accepted, and one more gives nullopt instead of
    // wrapping to 0.
    const std::vector<std::pair<std::string, std::optional<uint32_t>>> cases = {
        {"ppt/slides/slide12.xml", 12},
        {"ppt/slides/slide+7.xml", 7},
        {"ppt/slides/slide007.xml", 7},
        {"ppt/slides/slide4294967295.xml", 4294967295u},
        {"ppt/slides/slide4294967296.xml", std::nullopt},
        {"ppt/slides/slide.xml", std::nullopt},
        {"ppt/slides/slide1a.xml", std::nullopt},
        {"ppt/slides/slide++7.xml", std::nullopt},
        {"ppt/slides/slide-1.xml", std::nullopt},
        {"ppt/slides/_rels/slide1.xml.rels", std::nullopt},
        {"ppt/slideLayouts/slideLayout1.xml", std::nullopt},
        {"ppt/notesSlides/notesSlide1.xml", std::nullopt},
    };
    for (const auto& [name, n] : cases) EXPECT_EQ(slide_number(name), n) << name;
}

// Wraps the text in one paragraph, whose opening and closing tags each read as a space, so
// slide("un") yields " un ". The text goes in unescaped and must hold no markup characters.
std::string slide(const std::string& text) { return "<p:sld><a:p><a:r><a:t>" + text + "</a:t></a:r></a:p></p:sld>"; }

TEST(ArchiveReaders, SlidesInNumberOrderAndBrokenEntriesGiveNothing) {
    ScratchDir dir;
    const std::string pptx = dir / "deck.pptx";
    // Stored out of order on purpose: the number decides, not the place in the archive or the
    // spelling, since as text "slide10" would come before "slide2".
    ASSERT_TRUE(testing_zip::write_zip(pptx, {{"ppt/slides/slide10.xml", slide("dix")},
                                              {"ppt/slides/slide2.xml", slide("deux")},
                                              {"ppt/slides/slide4294967296.xml", slide("hors")},
                                              {"ppt/slides/slide+7.xml", slide("sept")},
                                              {"ppt/slides/slide1.xml", slide("un")},
                                              {"ppt/slideLayouts/slideLayout1.xml", slide("gabarit")}}));
    // Each slide gives " text " plus one separating space, hence three spaces between words and
    // two at the end. The text stops after the third slide, so slide 10 is left out although 2000
    // is far from reached.
    EXPECT_EQ(pptx_text(pptx, 2000), " un   deux   sept  ");
    // 2 x max_chars reached after the first slide: stop there.
    const std::string wordy = dir / "wordy.pptx";
    ASSERT_TRUE(testing_zip::write_zip(wordy, {{"ppt/slides/slide1.xml", slide(std::string(100, 'a'))},
                                               {"ppt/slides/slide2.xml", slide("deux")}}));
    // The first slide alone passes 2 x 40 = 80 characters. It is still returned whole, so
    // max_chars is no cap on the length of the answer.
    EXPECT_EQ(pptx_text(wordy, 40), " " + std::string(100, 'a') + "  ");

    const std::string docx = dir / "mixed.docx";
    std::string big(64 << 20, ' ');  // a small archive that inflates far past the read limit
    // One entry that cannot be read must not spoil its neighbours, so good and bad ones share an
    // archive.
    ASSERT_TRUE(testing_zip::write_zip(docx, {{"clair.xml", "<w:t>lisible</w:t>"},
                                              {"secret.xml", "<w:t>cach\xC3\xA9</w:t>", true},
                                              {"bad.xml", bytes({'a', 0xF0, 0x9F, 0x98, 'b', 0xC0, 0xAF, 'c'})},
                                              {"bomb.xml", big}}));
    // Checks the fixture itself: unless 64 MiB really pack into less than 1 MiB, the last entry
    // would not test a high inflation ratio.
    EXPECT_LT(testing_zip::file_size(docx), 1 << 20);
    // The reads below borrow the raw handle, so archive has to outlive them.
    auto archive = open_zip(docx);
    ASSERT_TRUE(archive);
    EXPECT_EQ(read_zip_entry(archive.get(), "clair.xml"), "<w:t>lisible</w:t>");
    EXPECT_EQ(read_zip_entry(archive.get(), "CLAIR.xml"), "");  // names are exact
    EXPECT_EQ(read_zip_entry(archive.get(), "secret.xml"), "");
    // F0 9F 98 is the start of one character cut short and becomes a single U+FFFD; C0 and AF can
    // never form one and are replaced separately.
    EXPECT_EQ(read_zip_entry(archive.get(), "bad.xml"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD" "c");
    // A too large entry is cut at the limit, not refused.
    EXPECT_EQ(read_zip_entry(archive.get(), "bomb.xml").size(), kZipEntryLimit);
    EXPECT_EQ(read_zip_entry(archive.get(), "absent.xml"), "");
}

TEST(ArchiveReaders, DamagedArchivesDoNotOpen) {
    ScratchDir dir;
    const std::string good = dir / "good.docx";
    ASSERT_TRUE(testing_zip::write_zip(good, {{"word/document.xml", std::string(5000, 'z')}}));
    std::string whole = testing_fs::read_file(good);
    // A ZIP file keeps its directory at the end, so the first half has entry data but nothing that
    // lists it.
    testing_fs::write_file(dir / "half.docx", whole.substr(0, whole.size() / 2));
    testing_fs::write_file(dir / "random.docx", std::string("PK\x03\x04 pas une archive", 24));
    ASSERT_EQ(mkfifo((dir / "pipe.docx").c_str(), 0600), 0);
    // The control: the intact file opens, so the refusals below come from the damage and not from
    // the fixture.
    EXPECT_TRUE(open_zip(good));
    for (const char* name : {"half.docx", "random.docx", "pipe.docx", "absent.docx"})
        EXPECT_FALSE(open_zip(dir / name)) << name;
    EXPECT_EQ(pptx_text(dir / "half.docx", 2000), "");
}

}  // namespace
