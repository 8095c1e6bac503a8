// The generated table matches the front-end build byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>

#include <openssl/evp.h>

#include "context/embedded.h"

namespace fs = std::filesystem;
using vantry::context::brotli_decode;
using vantry::context::EmbeddedAssets;
using vantry::context::generated_files;

namespace {
// Binary mode keeps line endings as they are on disk. A file that cannot be opened comes back
// empty, which shows up as a mismatch against any asset with content.
std::vector<uint8_t> read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

TEST(EmbeddedTable, EveryBuildFileDecodesToItsExactBytes) {
    EmbeddedAssets assets(generated_files());
    size_t count = 0;
    for (auto& e : fs::recursive_directory_iterator(VANTRY_DIST_DIR)) {
        if (!e.is_regular_file()) continue;
        // Keys are rooted at the build folder with forward slashes: assets/app.js inside it is
        // looked up as "/assets/app.js".
        std::string key = "/" + fs::relative(e.path(), VANTRY_DIST_DIR).generic_string();
        auto got = assets.get(key);
        ASSERT_TRUE(got.has_value()) << key;
        EXPECT_EQ(*got, read_all(e.path())) << key;
        ++count;
    }
    // The loop shows that no build file is missing from the table; equal counts show that the
    // table has no entries beyond them.
    EXPECT_EQ(count, generated_files().files.size());
}

// Strictly less, so a duplicate key fails as well as one out of order.
TEST(EmbeddedTable, KeysAreSortedForLookup) {
    auto files = generated_files().files;
    for (size_t i = 1; i < files.size(); ++i) EXPECT_LT(files[i - 1].key, files[i].key);
}

// The last key differs from a real one only by its missing leading slash: lookups do not add it.
TEST(EmbeddedTable, AbsentKeyAndCaseMismatchGiveNothing) {
    EmbeddedAssets assets(generated_files());
    EXPECT_FALSE(assets.get("/nope.html").has_value());
    EXPECT_FALSE(assets.get("/INDEX.html").has_value());
    EXPECT_FALSE(assets.get("index.html").has_value());
}

TEST(EmbeddedTable, ScriptHashesFollowThePagesOrder) {
    EmbeddedAssets assets(generated_files());
    auto hashes = assets.csp_hashes("/notifier.html");
    ASSERT_GE(hashes.size(), 3u);
    for (auto& h : hashes) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The quotes are part of a hash source in a content security policy.
        EXPECT_EQ(h.rfind("'sha256-", 0), 0u) << h;
        EXPECT_EQ(h.back(), '\'');
    }
    // The main page adds its own inline script's.
    auto main = assets.csp_hashes("/index.html");
    // The sizes must be settled first: std::equal reads as many hashes from `main` as the other
    // list holds. The extra one has to come last.
    ASSERT_EQ(main.size(), hashes.size() + 1);
    EXPECT_TRUE(std::equal(hashes.begin(), hashes.end(), main.begin()));
}

// A page's inline script runs only when the policy names its hash: one the policy missed would
// silently not run at all.
TEST(EmbeddedTable, EveryInlineScriptOfAPageIsAllowedByItsHash) {
    EmbeddedAssets assets(generated_files());
    for (const char* page : {"/index.html", "/notifier.html"}) {
        auto bytes = assets.get(page);
        ASSERT_TRUE(bytes.has_value()) << page;
        std::string html(bytes->begin(), bytes->end());
        auto allowed = assets.csp_hashes(page);
        size_t inline_scripts = 0;
        for (size_t at = html.find("<script"); at != std::string::npos; at = html.find("<script", at + 1)) {
            size_t open_end = html.find('>', at);
            ASSERT_NE(open_end, std::string::npos);
            // Only the opening tag is searched, so "src=" within a script's own code does not make
            // it count as external.
            if (html.substr(at, open_end - at).find("src=") != std::string::npos) continue;
            size_t close = html.find("</script>", open_end);
            ASSERT_NE(close, std::string::npos);
            // The browser hashes the exact text between the tags, so white space and line breaks
            // are kept.
            std::string body = html.substr(open_end + 1, close - open_end - 1);
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            ASSERT_EQ(EVP_Digest(body.data(), body.size(), digest, &length, EVP_sha256(), nullptr), 1);
            // Base64 writes 4 characters for each 3 bytes begun, plus a NUL: a 32-byte digest
            // takes 44 and the NUL, well within this buffer.
            unsigned char text[4 * EVP_MAX_MD_SIZE];
            int written = EVP_EncodeBlock(text, digest, static_cast<int>(length));
            std::string expected = "'sha256-" + std::string(reinterpret_cast<char*>(text), written) + "'";
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), expected), allowed.end()) << page << ": " << expected;
            ++inline_scripts;
        }
        // Without this count, a page in which the search found no inline script would pass without
        // a single hash compared.
        EXPECT_EQ(inline_scripts, std::string(page) == "/index.html" ? 1u : 0u) << page;
    }
}

// Compares addresses, not contents: two equal copies of the logo would fail, as both names must
// point at the same stored bytes.
TEST(EmbeddedTable, LogoKeysShareOneValue) {
    auto& t = generated_files();
    auto* a = t.find("/logo-light.svg");
    auto* b = t.find("/Vantry_Logo_1 (blanc).svg");
    ASSERT_NE(a, nullptr) << "the light logo is missing from the embedded files";
    ASSERT_NE(b, nullptr) << "the logo's second name is missing from the embedded files";
    EXPECT_EQ(a->data, b->data);
}

TEST(BrotliDecode, CorruptOrTruncatedStreamGivesNothing) {
    auto* f = generated_files().find("/index.html");
    ASSERT_NE(f, nullptr);
    // The first half of a real stream starts out valid, so this checks that a partial result is
    // not handed back as if it were whole.
    std::vector<uint8_t> cut(f->data, f->data + f->size / 2);
    EXPECT_FALSE(brotli_decode(cut.data(), cut.size()).has_value());
    std::vector<uint8_t> junk = {0xff, 0xff, 0xff, 0xff, 0x00, 0x12};
    EXPECT_FALSE(brotli_decode(junk.data(), junk.size()).has_value());
    EXPECT_FALSE(brotli_decode(nullptr, 0).has_value());
}
