// The generated table matches the front-end build byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "context/embedded.h"

namespace fs = std::filesystem;
using vantry::context::brotli_decode;
using vantry::context::EmbeddedAssets;
using vantry::context::generated_files;

namespace {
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
        std::string key = "/" + fs::relative(e.path(), VANTRY_DIST_DIR).generic_string();
        auto got = assets.get(key);
        ASSERT_TRUE(got.has_value()) << key;
        EXPECT_EQ(*got, read_all(e.path())) << key;
        ++count;
    }
    EXPECT_EQ(count, generated_files().files.size());
}

TEST(EmbeddedTable, KeysAreSortedForLookup) {
    auto files = generated_files().files;
    for (size_t i = 1; i < files.size(); ++i) EXPECT_LT(files[i - 1].key, files[i].key);
}

TEST(EmbeddedTable, AbsentKeyAndCaseMismatchGiveNothing) {
    EmbeddedAssets assets(generated_files());
    EXPECT_FALSE(assets.get("/nope.html").has_value());
    EXPECT_FALSE(assets.get("/INDEX.html").has_value());
    EXPECT_FALSE(assets.get("index.html").has_value());
}

TEST(EmbeddedTable, ScriptHashesFollowThePagesOrder) {
    EmbeddedAssets assets(generated_files());
    auto hashes = assets.csp_hashes("/index.html");
    ASSERT_GE(hashes.size(), 3u);
    for (auto& h : hashes) {
        EXPECT_EQ(h.rfind("'sha256-", 0), 0u) << h;
        EXPECT_EQ(h.back(), '\'');
    }
    EXPECT_EQ(assets.csp_hashes("/notifier.html"), hashes);
}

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
    std::vector<uint8_t> cut(f->data, f->data + f->size / 2);
    EXPECT_FALSE(brotli_decode(cut.data(), cut.size()).has_value());
    std::vector<uint8_t> junk = {0xff, 0xff, 0xff, 0xff, 0x00, 0x12};
    EXPECT_FALSE(brotli_decode(junk.data(), junk.size()).has_value());
    EXPECT_FALSE(brotli_decode(nullptr, 0).has_value());
}
