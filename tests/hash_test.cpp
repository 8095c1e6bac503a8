// SHA-256 of files: streamed digests, and null for whatever is not a readable regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <set>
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

// The answer as the command gives it.
json digests(const std::vector<std::string>& paths, const std::function<bool(const std::string&)>& readable = nullptr) {
    return json::parse(hash::hash_files(paths, readable).text);
}

const std::string kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(HashFiles, FailuresAreNullInTheirOwnPlace) {
    scan_test::TempTree t;
    auto a = t.file("a.txt", "abc");
    auto folder = t.dir("folder");
    EXPECT_EQ(digests({t.at("missing"), a, folder, a, ""}), json::array({nullptr, kAbc, nullptr, kAbc, nullptr}));
    EXPECT_EQ(digests({}), json::array());
    // A failure between two digests, and at either end, leaves no trace in its neighbours.
    EXPECT_EQ(digests({folder, a, folder}), json::array({nullptr, kAbc, nullptr}));
}

TEST(HashFiles, OneCallHashesManyFilesAlike) {
    // Files of one call share the buffer and the digest context: a long file after a short
    // one, and the same contents again, each get their own digest.
    scan_test::TempTree t;
    auto big = t.file("big", pattern((1 << 20) + 1));
    auto a = t.file("a.txt", "abc");
    auto empty = t.file("empty", "");
    EXPECT_EQ(digests({a, big, empty, a, big}),
              json::array({kAbc, "5769f52bc3eef28afa39c6fc68cadb7d0bd69812ae3a3d71452f519ec3c7aa56",
                           "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", kAbc,
                           "5769f52bc3eef28afa39c6fc68cadb7d0bd69812ae3a3d71452f519ec3c7aa56"}));
}

TEST(HashFiles, RefusedPathsAreNull) {
    scan_test::TempTree t;
    auto a = t.file("a.txt", "abc");
    auto b = t.file("b.txt", "abc");
    EXPECT_EQ(digests({b, a, b}, [&](const std::string& p) { return p == a; }), json::array({nullptr, kAbc, nullptr}));
}

TEST(HashFiles, ManyFilesKeepTheirPlacesWhileSharedAmongThreads) {
    // Enough files for several threads: each digest, and each null for a missing or refused
    // path, lands at its own index whichever thread took it.
    scan_test::TempTree t;
    std::vector<std::string> paths;
    json expected = json::array();
    for (int i = 0; i < 600; ++i) {
        if (i % 7 == 3) {
            paths.push_back(t.at("missing" + std::to_string(i)));
            expected.push_back(nullptr);
            continue;
        }
        paths.push_back(t.file("f" + std::to_string(i), pattern(static_cast<size_t>(i) * 13 + 1)));
        expected.push_back(i % 11 == 5 ? json(nullptr) : json(*hash::sha256_file(paths.back())));
    }
    std::set<std::string> refused;
    for (int i = 5; i < 600; i += 11) refused.insert(paths[i]);
    EXPECT_EQ(digests(paths, [&](const std::string& p) { return !refused.contains(p); }), expected);
}

TEST(HashFiles, FifosAndDevicesGiveNullWithoutHanging) {
    scan_test::TempTree t;
    auto fifo = t.at("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto link_to_zero = t.at("zero-link");
    std::filesystem::create_symlink("/dev/zero", link_to_zero);
    // A reader that blocked would never come back: bound the wait.
    auto done = std::make_shared<std::promise<JsonText>>();
    auto fut = done->get_future();
    std::thread([done, paths = std::vector<std::string>{fifo, "/dev/zero", link_to_zero}] {
        done->set_value(hash::hash_files(paths));
    }).detach();
    ASSERT_EQ(fut.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "hashing a FIFO or device hung";
    EXPECT_EQ(json::parse(fut.get().text), json::array({nullptr, nullptr, nullptr}));
}

}  // namespace
