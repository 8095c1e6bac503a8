// SHA-256 of files: streamed digests, and null for whatever is not a readable regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <thread>

#include "hash/hash.h"
#include "scan_fixture.h"

using namespace vantry;

namespace {

std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 251);
    return s;
}

TEST(HashFiles, DigestsMatchTheReference) {
    scan_test::TempTree t;
    struct Case {
        std::string content;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {pattern(1 << 20), "631b84027d6b9e52b539c4e8373622d23032dfadc64d60af87339c9037e4f769"},
        {pattern((1 << 20) + 1), "5769f52bc3eef28afa39c6fc68cadb7d0bd69812ae3a3d71452f519ec3c7aa56"},
    };
    int i = 0;
    for (const auto& c : cases) {
        auto p = t.file("f" + std::to_string(i++), c.content);
        EXPECT_EQ(hash::sha256_file(p), std::optional<std::string>(c.digest)) << c.content.size();
    }
}

TEST(HashFiles, FailuresAreNullInTheirOwnPlace) {
    scan_test::TempTree t;
    auto a = t.file("a.txt", "abc");
    auto folder = t.dir("folder");
    auto r = hash::hash_files({t.at("missing"), a, folder, a});
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], std::nullopt);
    EXPECT_EQ(r[1], std::optional<std::string>("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(r[2], std::nullopt);
    EXPECT_EQ(r[3], r[1]);
    EXPECT_TRUE(hash::hash_files({}).empty());
}

TEST(HashFiles, FifosAndDevicesGiveNullWithoutHanging) {
    scan_test::TempTree t;
    auto fifo = t.at("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto link_to_zero = t.at("zero-link");
    std::filesystem::create_symlink("/dev/zero", link_to_zero);
    // A reader that blocked would never come back: bound the wait.
    auto done = std::make_shared<std::promise<std::vector<std::optional<std::string>>>>();
    auto fut = done->get_future();
    std::thread([done, paths = std::vector<std::string>{fifo, "/dev/zero", link_to_zero}] {
        done->set_value(hash::hash_files(paths));
    }).detach();
    ASSERT_EQ(fut.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "hashing a FIFO or device hung";
    auto r = fut.get();
    EXPECT_EQ(r, (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt, std::nullopt}));
}

}  // namespace
