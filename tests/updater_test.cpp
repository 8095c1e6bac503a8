// Updates: signatures made here with throw-away minisign keys, the check, the download and
// the install against a loopback update server.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "framework/updater/minisign.h"
#include "framework/updater/update.h"
#include "framework/updater/version.h"
#include "loopback_server.h"
#include "service_harness.h"
#include "util/base64.h"

using namespace vantry;
using namespace vantry::fw::updater;
namespace fsys = std::filesystem;

namespace {

// Runs the update path end to end: parse a key, verify a signature, compare versions, check a
// manifest, download a package and install it. The fixture makes two minisign key pairs, and the
// configuration trusts pair a, so a signature by pair b is well formed but foreign. Packages and
// manifests come from a loopback server, and the tests compare error texts, files on disk and the
// server's hit counts. Downloading and installing both verify the package, so several tests hand
// them an offer directly without going through the check.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void spit(const std::string& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fsys::temp_directory_path() / "vantry-update-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        // -W makes keys without a password, since a prompt would stall an unattended run. Pair a
        // is the trusted one and pair b supplies the wrong-key cases.
        ASSERT_EQ(run("minisign -G -W -p " + dir + "/a.pub -s " + dir + "/a.key"), 0) << "minisign is needed";
        ASSERT_EQ(run("minisign -G -W -p " + dir + "/b.pub -s " + dir + "/b.key"), 0);
        package = std::string("\x7f" "ELF", 4) + std::string(70000, 'p') + "new program";
        // The package is 4 + 70,000 + 11 = 70,015 bytes. It starts with the ELF magic number,
        // unlike the text file that the install step refuses, and it is longer than 64 KiB, which
        // the size-bound test relies on.
        spit(dir + "/pkg", package);
        pubkey = base64_encode(slurp(dir + "/a.pub"));
    }
    void TearDown() override { fsys::remove_all(dir); }

    // The signature file's text for `file` made with `key` ("a" or "b").
    std::string sign(const std::string& file, const std::string& key, bool legacy = false,
                     const std::string& comment = "vantry 1.0.7") {
        // The name depends on key and variant alone, so signing another file with the same key
        // writes to the same path. Callers keep the returned text, not the path, and can therefore
        // hold several signatures at once.
        std::string sig = dir + "/sig-" + key + (legacy ? "-l" : "");
        // An empty comment leaves minisign's own default (a time stamp and the file name).
        EXPECT_EQ(run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + dir + "/" + key + ".key -x " + sig +
                      (comment.empty() ? std::string() : " -t '" + comment + "'") + " -m " + file),
                  0);
        return slurp(sig);
    }

    // Describes an installed 1.0.6. Without an endpoint the list stays empty, which suits tests
    // that pass an offer straight to download or install. Loopback http is allowed because the
    // test server's addresses are plain http; the test for refused addresses switches it off
    // again.
    UpdaterConfig config(const std::string& endpoint = "") {
        UpdaterConfig c;
        if (!endpoint.empty()) c.endpoints = {endpoint};
        c.pubkey = pubkey;
        c.current_version = "1.0.6";
        c.product_name = "Vantry";
        c.install_path = dir + "/install/vantry";
        c.allow_loopback_http = true;
        return c;
    }

    std::string dir, package, pubkey;
};

// The search text begins with a line break so that it can't match inside the `untrusted comment:`
// line. It is 18 characters long, so the x lands at the start of the comment: `vantry 1.0.7`
// becomes `xvantry 1.0.7`. The package signature stays intact, and what fails is the second
// signature, the one that covers the comment. The text passed in must hold a trusted comment line.
std::string tamper_comment(std::string sig) {
    auto at = sig.find("\ntrusted comment: ");
    sig.insert(at + 18, "x");
    return sig;
}

}  // namespace

TEST_F(UpdaterTest, SignatureChecks) {
    auto key = parse_public_key(pubkey);
    ASSERT_TRUE(key) << key.error();
    std::string good = sign(dir + "/pkg", "a");
    std::string tampered = package;
    // Flips the lowest bit of one byte, `p` to `q`, so the length is unchanged and the signature
    // has to reveal it.
    tampered[100] ^= 1;
    struct Case {
        const char* name;
        std::string signature, data, error;  // empty error: accepted
    };
    const Case cases[] = {
        {"prehashed", good, package, ""},
        {"prehashed, as base64", base64_encode(good), package, ""},
        {"legacy", sign(dir + "/pkg", "a", true), package, ""},
        {"tampered package", good, tampered, "the update's signature does not match its content"},
        {"tampered legacy", sign(dir + "/pkg", "a", true), tampered, "the update's signature does not match its content"},
        {"wrong key", sign(dir + "/pkg", "b"), package, "the update was signed with another key"},
        {"tampered trusted comment", tamper_comment(good), package, "the update's trusted comment signature is invalid"},
        {"missing", "", package, "the update has no signature"},
        {"garbage", "untrusted comment: x\nnot base64\n", package, "the update's signature is not a valid minisign signature"},
    };
    for (auto& c : cases) {
        auto st = verify_minisign(key.value(), c.signature, c.data);
        if (c.error.empty()) {
            EXPECT_TRUE(st) << c.name << ": " << (st ? "" : st.error());
        } else {
            ASSERT_FALSE(st) << c.name;
            EXPECT_EQ(st.error().substr(0, c.error.size()), c.error) << c.name;
        }
    }
}

// Follows semantic versioning precedence: numbers compare as numbers (1.0.10 is above 1.0.9,
// beta.2 below beta.11), a pre-release ranks below its release, a word ranks above a number, and
// build data after + does not count. A leading v is accepted.
TEST(UpdateVersion, NewerOnlyByPrecedence) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"1.0.7", "1.0.6", 1},        {"1.0.10", "1.0.9", 1},         {"2.0.0", "1.99.99", 1},
        {"1.0.6", "1.0.6", 0},        {"v1.0.6", "1.0.6", 0},         {"1.0.6+build.5", "1.0.6", 0},
        {"1.0.5", "1.0.6", -1},       {"1.1.0-beta", "1.1.0", -1},    {"1.1.0-beta.2", "1.1.0-beta.11", -1},
        {"1.1.0-alpha", "1.1.0-1", 1}, {"1.1.0-rc.1", "1.0.6", 1},
    };
    for (auto& c : cases) {
        auto a = parse_semver(c.a), b = parse_semver(c.b);
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        int r = compare_semver(*a, *b);
        // Reduces the result to -1, 0 or 1, so compare_semver may return other negative or
        // positive numbers: 5 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    for (auto* bad : {"1.0", "1.0.x", "01.0.0", "", "1.0.0-", "1..0"}) EXPECT_FALSE(parse_semver(bad)) << bad;
}

// The whole road: manifest, download, install, for good and bad packages.
TEST_F(UpdaterTest, CheckDownloadInstall) {
    std::string good = sign(dir + "/pkg", "a");
    std::string tampered_pkg = package;
    tampered_pkg[5] = 'q';
    struct Case {
        const char* name;
        std::string version, served, signature, error;  // error at download; empty: installs
    };
    const Case cases[] = {
        {"good", "1.0.7", package, good, ""},
        {"good, legacy signature", "1.0.7", package, sign(dir + "/pkg", "a", true), ""},
        {"tampered, legacy signature", "1.0.7", tampered_pkg, sign(dir + "/pkg", "a", true),
         "the update's signature does not match its content"},
        {"tampered package", "1.0.7", tampered_pkg, good, "the update's signature does not match its content"},
        {"wrong key", "1.0.7", package, sign(dir + "/pkg", "b"), "the update was signed with another key"},
        {"tampered trusted comment", "1.0.7", package, tamper_comment(good), "the update's trusted comment signature is invalid"},
        {"no signature", "1.0.7", package, "", "the update has no signature"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A good case replaces the installed program, so the folder is built anew to give the next
        // case `old program` again.
        fsys::remove_all(dir + "/install");
        fsys::create_directories(dir + "/install");
        spit(dir + "/install/vantry", "old program");
        testkit::LoopbackServer server;
        server.route("/pkg", {200, "", c.served});
        json manifest = {{"version", c.version},
                         {"notes", "Corrections"},
                         {"pub_date", "2026-12-01T00:00:00Z"},
                         {"platforms", {{"linux-x86_64", {{"url", server.url("/pkg")}, {"signature", base64_encode(c.signature)}}}}}};
        server.route("/updates/latest.json", {200, "Content-Type: application/json\r\n", manifest.dump()});
        auto cfg = config(server.url("/updates/latest.json"));

        // The check reads the manifest alone, so an offer comes back even for the bad packages and
        // the missing signature; these are refused at the download.
        auto offer = check_for_update(cfg, 15000);
        ASSERT_TRUE(offer) << offer.error();
        // Two layers: the outer result says whether the check worked, the inner optional whether
        // there is something newer.
        ASSERT_TRUE(offer.value().has_value());
        EXPECT_EQ(offer.value()->version, "1.0.7");
        EXPECT_EQ(offer.value()->notes, "Corrections");

        std::optional<uint64_t> total;
        size_t received = 0;
        // The first callback gets the announced length, if there is one, and the second the size
        // of a chunk, so the chunks must add up to the package.
        DownloadEvents ev{[&](std::optional<uint64_t> n) { total = n; }, [&](size_t n) { received += n; }, nullptr};
        auto path = download_update(cfg, *offer.value(), ev);
        if (!c.error.empty()) {
            ASSERT_FALSE(path);
            EXPECT_EQ(path.error().substr(0, c.error.size()), c.error);
            EXPECT_EQ(slurp(dir + "/install/vantry"), "old program");
            continue;
        }
        ASSERT_TRUE(path) << path.error();
        EXPECT_EQ(total, package.size());
        EXPECT_EQ(received, package.size());
        // The package waits in a folder named after the product and the running version, 1.0.6,
        // not the offered one.
        EXPECT_NE(path.value().find("/Vantry-1.0.6-updater-"), std::string::npos);

        auto st = install_update(cfg, *offer.value(), path.value());
        ASSERT_TRUE(st) << st.error();
        EXPECT_EQ(slurp(dir + "/install/vantry"), package);
        struct stat sb {};
        ASSERT_EQ(::stat((dir + "/install/vantry").c_str(), &sb), 0);
        EXPECT_EQ(sb.st_mode & 0777, 0755u);
        EXPECT_FALSE(fsys::exists(path.value()));
    }
}

TEST_F(UpdaterTest, OlderOrSameVersionIsNoUpdate) {
    std::string good = sign(dir + "/pkg", "a");
    for (auto* version : {"1.0.5", "1.0.6", "1.0.6-rc.1"}) {
        testkit::LoopbackServer server;
        json manifest = {{"version", version}, {"url", server.url("/pkg")}, {"signature", good}};
        server.route("/updates/latest.json", {200, "", manifest.dump()});
        auto cfg = config(server.url("/updates/latest.json"));
        auto offer = check_for_update(cfg, 15000);
        ASSERT_TRUE(offer) << offer.error();
        EXPECT_FALSE(offer.value().has_value()) << version;

        // Handed an older offer anyway, nothing is downloaded or installed.
        UpdateOffer old{version, "", "", server.url("/pkg"), good, manifest};
        EXPECT_FALSE(download_update(cfg, old, {}));
        spit(dir + "/pkg-copy", package);
        EXPECT_FALSE(install_update(cfg, old, dir + "/pkg-copy"));
        // The version is judged before the network is used, so the package was not requested at
        // all.
        EXPECT_EQ(server.hits("/pkg"), 0);
    }
}

TEST_F(UpdaterTest, InstallRefusesWhatChangedOrCannotBeWritten) {
    std::string good = sign(dir + "/pkg", "a");
    UpdateOffer offer{"1.0.7", "", "", "http://127.0.0.1:1/pkg", good, json::object()};
    auto cfg = config();
    fsys::create_directories(dir + "/install");
    spit(dir + "/install/vantry", "old program");

    // The downloaded file was changed while it waited in the temporary folder.
    std::string changed = package;
    // Changes the last byte from `m` to `!`. The install verifies the file again instead of
    // relying on the check made at download.
    changed.back() = '!';
    spit(dir + "/changed", changed);
    auto st = install_update(cfg, offer, dir + "/changed");
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error(), "the update's signature does not match its content");
    EXPECT_EQ(slurp(dir + "/install/vantry"), "old program");

    // Signed, but not a program for this system.
    spit(dir + "/notes.txt", "just text");
    // Signed with the trusted key and naming the offered version, so the refusal comes from the
    // content, which is plain text.
    UpdateOffer text_offer{"1.0.7", "", "", "", sign(dir + "/notes.txt", "a"), json::object()};
    st = install_update(cfg, text_offer, dir + "/notes.txt");
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error(), "the update package is not a program for this system");

    // The program's folder cannot be written.
    cfg.install_path = dir + "/missing-folder/vantry";
    // The package is genuine here. A folder that does not exist is reported as not writable, and
    // rfind with position 0 makes the comparison a prefix test.
    st = install_update(cfg, offer, dir + "/pkg");
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().rfind("cannot install the update: the program's folder " + dir + "/missing-folder is not writable", 0), 0u)
        << st.error();
}

TEST_F(UpdaterTest, OldBuildsPlainHttpAndOversizedPackagesAreRefused) {
    testkit::LoopbackServer server;
    server.route("/pkg", {200, "", package});
    testkit::Route huge{200, "", package};
    // Announces 2 << 30 = 2,147,483,648 bytes while the body stays at 70,015, so the refusal rests
    // on the announced length, without 2 GiB being sent.
    huge.declared_length = 2ull << 30;
    server.route("/huge", huge);
    // The key is right and the signature valid, but the signed comment names 1.0.5. This is what
    // stops an old build from being passed off as 9.9.9 by a changed manifest.
    const std::string old_build = sign(dir + "/pkg", "a", false, "vantry 1.0.5");
    const std::string good = sign(dir + "/pkg", "a");
    auto secure = config();
    secure.allow_loopback_http = false;
    struct Case {
        const char* name;
        UpdaterConfig cfg;
        UpdateOffer offer;
        std::string error;
    };
    const std::string unnamed = "the update package's signed comment does not name the offered version 9.9.9";
    // Signs the package anew with the given comment. The rows using it show that the name's case,
    // the spacing and extra text on either side matter.
    auto offered = [&](const std::string& comment) {
        return UpdateOffer{"9.9.9", "", "", server.url("/pkg"), sign(dir + "/pkg", "a", false, comment), json::object()};
    };
    const Case cases[] = {
        {"an old signed build offered as newer", config(), {"9.9.9", "", "", server.url("/pkg"), old_build, json::object()},
         "the update package is version 1.0.5, not the offered 9.9.9"},
        {"minisign's default comment", config(), offered(""), unnamed},
        {"the version with more after it", config(), offered("vantry 9.9.9 rebuilt"), unnamed},
        {"another product's name", config(), offered("Vantry 9.9.9"), unnamed},
        {"text before the name", config(), offered("not vantry 9.9.9"), unnamed},
        {"two spaces", config(), offered("vantry  9.9.9"), unnamed},
        {"a plain-http package", secure, {"1.0.7", "", "", server.url("/pkg"), good, json::object()},
         "update addresses must use https: " + server.url("/pkg")},
        {"a 2 GiB package", config(), {"1.0.7", "", "", server.url("/huge"), good, json::object()},
         "the update package is larger than 512 MiB"},
    };
    for (const auto& c : cases) {
        auto r = download_update(c.cfg, c.offer, {});
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.error) << c.name;
    }
    // The lambda works on a copy of `secure` and is called at once. The zero hits below prove that
    // the address was refused before a request went out.
    auto manifest = check_for_update([&] { auto c = secure; c.endpoints = {server.url("/m.json")}; return c; }(), 5000);
    ASSERT_FALSE(manifest);
    EXPECT_EQ(manifest.error(), "update addresses must use https: " + server.url("/m.json"));
    EXPECT_EQ(server.hits("/m.json"), 0);
}

// The package goes to its file as it arrives: a body longer than the bound is given up once it
// passes it, whatever the server announced, and nothing of a refused download stays behind.
TEST_F(UpdaterTest, DownloadStopsAtTheBoundAndLeavesNothingBehind) {
    const std::string good = sign(dir + "/pkg", "a");
    testkit::LoopbackServer server;
    testkit::Route unannounced{200, "", package};
    // Without a length the end of the body is the closed connection, so the bound has to be
    // applied by counting bytes as they arrive.
    unannounced.close_delimited = true;
    server.route("/unannounced", unannounced);
    testkit::Route understated{200, "", package};
    // Announces 1,000 bytes for a body of 70,015. The expected outcome is a signature mismatch,
    // not a size error.
    understated.declared_length = 1000;
    server.route("/understated", understated);
    server.route("/pkg", {200, "", package});
    // The process id makes the prefix this run's own, so the scan of the shared temporary folder
    // below does not trip over other runs.
    const std::string product = "VantryBound" + std::to_string(getpid());
    struct Case {
        const char* name;
        std::string path;
        uint64_t max;
        std::string error;  // empty: downloaded and verified
    };
    // With a package of 70,015 bytes, a bound of 70,015 passes and 70,014 does not; 64 << 10 is
    // 65,536 and is exceeded by the announced length already.
    const Case cases[] = {
        {"exactly at the bound", "/pkg", package.size(), ""},
        {"no length, a byte past the bound", "/unannounced", package.size() - 1,
         "the update package is larger than " + std::to_string(package.size() - 1) + " bytes"},
        {"no length, within the bound", "/unannounced", package.size(), ""},
        {"announced over the bound", "/pkg", 64 << 10, "the update package is larger than 65536 bytes"},
        {"announced shorter than sent", "/understated", package.size(), "the update's signature does not match its content"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cfg = config();
        cfg.product_name = product;
        cfg.max_package_bytes = c.max;
        size_t received = 0;
        DownloadEvents ev{nullptr, [&](size_t n) { received += n; }, nullptr};
        auto r = download_update(cfg, {"1.0.7", "", "", server.url(c.path), good, json::object()}, ev);
        if (c.error.empty()) {
            ASSERT_TRUE(r) << r.error();
            EXPECT_EQ(slurp(r.value()), package);
            // An accepted package stays on disk until it is installed, so the test removes its
            // folder before the scan for leftovers.
            fsys::remove_all(fsys::path(r.value()).parent_path());
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), c.error);
            EXPECT_LE(received, c.max);
        }
        for (auto& e : fsys::directory_iterator(fsys::temp_directory_path()))
            EXPECT_NE(e.path().filename().string().rfind(product, 0), 0u) << "left behind: " << e.path();
    }
}

// Through the page service: the offer, and the download's events reach the calling window.
namespace {

// Points TMPDIR at `path` until the end of the scope.
class TempDirOverride {
public:
    // Copies the old value first, because setenv may invalidate the pointer from getenv. An empty
    // optional means that TMPDIR was not set, so the destructor removes it again instead of
    // setting an empty value.
    explicit TempDirOverride(const std::string& path) {
        if (const char* v = std::getenv("TMPDIR")) saved_ = v;
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~TempDirOverride() {
        if (saved_) setenv("TMPDIR", saved_->c_str(), 1);
        else unsetenv("TMPDIR");
    }
    TempDirOverride(const TempDirOverride&) = delete;
    TempDirOverride& operator=(const TempDirOverride&) = delete;

private:
    std::optional<std::string> saved_;
};

}  // namespace

TEST_F(UpdaterTest, ServiceReportsDownloadEvents) {
    std::string good = sign(dir + "/pkg", "a");
    // The verified package stays in an updater folder of the temporary folder until installed:
    // this test's own, removed with the fixture.
    const std::string tmp = dir + "/tmp";
    fsys::create_directory(tmp);
    // Declared before the server and the app, so it is destroyed after them and TMPDIR stays
    // redirected while they exist.
    TempDirOverride in_tmp(tmp);
    testkit::LoopbackServer server;
    server.route("/pkg", {200, "", package});
    json manifest = {{"version", "1.0.7"}, {"url", server.url("/pkg")}, {"signature", base64_encode(good)}};
    server.route("/updates/latest.json", {200, "", manifest.dump()});
    json plugin_config = {{"updater",
                           {{"endpoints", {server.url("/updates/latest.json")}}, {"pubkey", pubkey}, {"allowLoopbackHttp", true}}}};
    auto app = testkit::make_service_app(plugin_config);
    auto* backend = static_cast<testkit::NullBackend*>(&app->backend());

    auto offer = testkit::call(*app, "plugin:updater|check", {{"timeout", 15000}});
    ASSERT_TRUE(offer) << offer.error();
    EXPECT_EQ(offer.value()["version"], "1.0.7");
    EXPECT_EQ(offer.value()["currentVersion"], "1.0.6");
    ASSERT_TRUE(testkit::call(*app, "plugin:event|listen", {{"event", "update-progress"}}));
    // The rid from the check identifies the offer, so the page passes neither address nor
    // signature back.
    auto done = testkit::call(*app, "plugin:updater|download", {{"rid", offer.value()["rid"]}, {"event", "update-progress"}});
    ASSERT_TRUE(done) << done.error();

    uint64_t total = 0, received = 0;
    bool finished = false;
    for (auto& [label, msg] : backend->delivered) {
        EXPECT_EQ(label, "main");
        auto kind = msg["payload"]["event"];
        if (kind == "Started") total = msg["payload"]["data"]["contentLength"];
        if (kind == "Progress") received += msg["payload"]["data"]["chunkLength"].get<uint64_t>();
        if (kind == "Finished") finished = true;
    }
    EXPECT_EQ(total, package.size());
    EXPECT_EQ(received, package.size());
    EXPECT_TRUE(finished);
    std::vector<fsys::path> kept(fsys::directory_iterator(tmp), fsys::directory_iterator{});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(kept[0].filename().string().find("-updater-"), std::string::npos) << kept[0];
}

TEST(UpdateKey, TheBuildsKeyIsAMinisignPublicKey) {
    EXPECT_TRUE(parse_public_key(context::kUpdatePubkey)) << "every update would be refused";
    // Wraps the built-in settings in the same `updater` key that plugin settings use, so the
    // build's own configuration goes through the usual decoder.
    auto cfg = updater_config_from(json{{"updater", context::updater_config()}}, "Vantry", "1.0.6");
    EXPECT_EQ(cfg.pubkey, context::kUpdatePubkey);
    ASSERT_EQ(cfg.endpoints.size(), 1u);
    EXPECT_EQ(cfg.endpoints[0].rfind("https://", 0), 0u);
}
