// The page protocol: which file a path serves, its type, and the completed policy.
#include <gtest/gtest.h>

#include <map>

#include "context/config.h"
#include "framework/protocol.h"

using namespace vantry;

namespace {
// Serves files from memory under exact keys. The transparent comparator lets the map be searched
// with a string_view without building a string first.
class FakeAssets : public fw::AssetSource {
public:
    std::map<std::string, std::string, std::less<>> files;
    std::optional<std::vector<uint8_t>> get(std::string_view key) const override {
        auto it = files.find(key);
        if (it == files.end()) return std::nullopt;
        return std::vector<uint8_t>(it->second.begin(), it->second.end());
    }
    // The same two made-up hashes for any page, so the finished header can be written out in full
    // in the policy test.
    std::vector<std::string> csp_hashes(std::string_view) const override { return {"'sha256-A'", "'sha256-B'"}; }
};

// Uses the program's real policy text with the fake files. Marking style-src as untouched is what
// keeps hashes out of it.
fw::Context context_with(std::map<std::string, std::string, std::less<>> files) {
    auto assets = std::make_shared<FakeAssets>();
    assets->files = std::move(files);
    fw::Context c;
    c.csp = std::string(context::kCsp);
    c.csp_untouched_directives = {"style-src"};
    c.assets = assets;
    return c;
}

// Needs a successful result, so callers assert that first.
std::string body(const Result<fw::PageResponse>& r) { return std::string(r.value().body.begin(), r.value().body.end()); }
}  // namespace

// A path is tried as a file, and when nothing fits the main page is served with its own type. That
// is why "/no/such/file" answers as HTML, not as an error.
TEST(PageResolver, PathsAndFallbacks) {
    auto ctx = context_with({{"/index.html", "MAIN"}, {"/notifier.html", "NOTIFIER"}, {"/assets/a b.js", "JS"},
                             {"/app-icon.png", "PNG"}});
    struct Case {
        std::string path, body, type;
    };
    const Case cases[] = {
        {"", "MAIN", "text/html"},
        {"/", "MAIN", "text/html"},
        {"/index.html", "MAIN", "text/html"},
        {"/notifier", "NOTIFIER", "text/html"},      // ".html" appended
        {"/notifier.html/", "NOTIFIER", "text/html"},  // one trailing "/" dropped
        {"/assets/a%20b.js", "JS", "text/javascript"},
        {"/app-icon.png", "PNG", "image/png"},
        {"/no/such/file", "MAIN", "text/html"},
        {"/ranger", "MAIN", "text/html"},
        {"/INDEX.HTML", "MAIN", "text/html"},  // keys are exact, so this falls back
    };
    for (const auto& c : cases) {
        auto r = fw::serve_page_request(ctx, c.path);
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(body(r), c.body) << c.path;
        EXPECT_EQ(r.value().content_type, c.type) << c.path;
    }
}

// With no main page to fall back on, the request fails, and the error names the path that was
// asked for, not the fallback.
TEST(PageResolver, WithoutTheMainPageTheRequestFails) {
    auto ctx = context_with({{"/notifier.html", "N"}});
    auto r = fw::serve_page_request(ctx, "/missing.js");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "asset not found: /missing.js");
}

TEST(PageResolver, InvalidPercentSequencesAreReplaced) {
    // The byte FF cannot occur in UTF-8, so it becomes U+FFFD, the three bytes EF BF BD. The
    // literal is split before "b" because the compiler would otherwise read that letter as part of
    // the hex escape.
    EXPECT_EQ(fw::percent_decode("/a%FFb"), "/a\xEF\xBF\xBD" "b");
    // An escape cut short is left as it was written.
    EXPECT_EQ(fw::percent_decode("/a%2"), "/a%2");
    EXPECT_EQ(fw::percent_decode("/%41%42"), "/AB");
}

TEST(ContentTypes, EachKindHasItsType) {
    const std::pair<const char*, const char*> cases[] = {
        {"/x.html", "text/html"},  {"/x.js", "text/javascript"}, {"/x.css", "text/css"},
        {"/x.svg", "image/svg+xml"}, {"/x.png", "image/png"},     {"/x.woff2", "font/woff2"},
    };
    for (auto& [k, t] : cases) EXPECT_EQ(fw::content_type_of(k), t) << k;
}

TEST(PolicyHeader, ScriptSrcGetsTheHashesAndStyleSrcStaysAsConfigured) {
    auto ctx = context_with({{"/index.html", "MAIN"}, {"/x.js", "J"}});
    auto page = fw::serve_page_request(ctx, "/index.html");
    // The hashes follow the sources already in script-src. They stay out of style-src because
    // browsers ignore 'unsafe-inline' once a hash is listed beside it.
    EXPECT_EQ(page.value().csp,
              "default-src 'self'; script-src 'self' 'sha256-A' 'sha256-B'; style-src 'self' 'unsafe-inline'; "
              "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' ipc: http://ipc.localhost; "
              "worker-src 'self' blob:; object-src 'none'; base-uri 'self'; form-action 'none'");
    // A script is served without a policy, unlike the page above.
    EXPECT_TRUE(fw::serve_page_request(ctx, "/x.js").value().csp.empty());
}

