// The stand-in model server's own contract, which the AI client and reading tests rely on.
#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>

#include <future>
#include <sstream>
#include <thread>

#include "localai/folder.h"
#include "localai/status.h"
#include "localai_support.h"
#include "platform/child_capture.h"
#include "platform/child_process.h"

namespace vantry {
namespace {

using namespace localai_test;
using std::chrono::milliseconds;

const std::string kStandin = VANTRY_STANDIN;
// A run of one letter is easy to search for, so the records can be checked for a leaked key. The
// wrong key used below has the same length, so length alone cannot tell them apart.
const std::string kKey = std::string(64, 'k');

class Standin : public ::testing::Test {
public:
    testing_fs::ScratchDir dir;
    std::unique_ptr<platform::ChildProcess> child;
    // Zero until run has picked a port; chat needs it set.
    uint16_t port = 0;

    // Starts the stand-in in the scratch folder with this control file; waits for health.
    void run(const json& control) {
        put(stdfs::path(dir.path()) / "standin.json", control.dump());
        port = platform::free_loopback_port().value();
        platform::ChildSpec spec;
        spec.program = kStandin;
        // The last option is one the server does not know. It has to start all the same and record
        // the option with the rest.
        spec.argv = {kStandin, "-m", "model.gguf", "--port", std::to_string(port), "--some-new-option"};
        // The key goes in through the environment and not the arguments, since the arguments are
        // written to the starts record.
        spec.env = {"LLAMA_API_KEY=" + kKey};
        spec.cwd = dir.path();
        child = platform::spawn_child(spec).child;
        // A fatal assertion returns from the function it is in, which is why run returns nothing.
        ASSERT_TRUE(child);
        httplib::Client c("127.0.0.1", port);
        // Up to 500 tries with 10 ms between them, so at least five seconds. A refused connection
        // gives an empty result and simply counts as not ready yet.
        for (int i = 0; i < 500; ++i) {
            if (auto r = c.Get("/health"); r && r->status == 200) return;
            std::this_thread::sleep_for(milliseconds(10));
        }
        FAIL() << "the stand-in never became healthy";
    }
    void TearDown() override {
        // Null when a test failed before the process was started.
        if (child) child->kill();
    }
    // Returns status and body, with status 0 when the connection ended without an answer. Each
    // call makes its own client, so several threads can call it at once.
    std::pair<int, std::string> chat(const std::string& text, const std::string& key = kKey) {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(10, 0);
        httplib::Headers h = {{"Authorization", "Bearer " + key}};
        json body = {{"model", "x"}, {"messages", json::array({json{{"role", "user"}, {"content", text}}})}};
        auto r = c.Post("/v1/chat/completions", h, body.dump(), "application/json");
        if (!r) return {0, "(no answer)"};
        return {r->status, r->body};
    }
    // Only for well-formed answers: a body that is not JSON makes parse throw.
    std::string content_of(const std::string& body) { return json::parse(body)["choices"][0]["message"]["content"]; }
};

// Entries are tried in order, and the first whose match text occurs in the message and whose times
// are not used up answers. The last entry has no match text, so it takes whatever the others
// leave.
TEST_F(Standin, ScriptedAnswersInOrder) {
    run({{"loadMs", 0},
         {"answers", json::array({json{{"match", "facture"}, {"times", 1}, {"content", "{\"type\":\"invoice\"}"}},
                                  json{{"match", "contexte"}, {"status", 400}, {"body", "the request exceeds the available context size"}},
                                  json{{"match", "brut"}, {"raw", "{not json"}},
                                  json{{"match", "coupe"}, {"hangUp", true}},
                                  json{{"match", "lent"}, {"delayMs", 300}, {"content", "slow"}},
                                  json{{"content", "OK"}, {"usage", {{"prompt_tokens", 10}, {"completion_tokens", 2}, {"total_tokens", 12}}}}})}});
    auto first = chat("une facture");
    EXPECT_EQ(first.first, 200);
    auto j = json::parse(first.second);
    EXPECT_EQ(j["choices"][0]["message"]["content"], "{\"type\":\"invoice\"}");
    EXPECT_EQ(j["choices"][0]["finish_reason"], "stop");
    // Usage appears only when the entry scripts it, as the last one does.
    EXPECT_FALSE(j.contains("usage"));
    // Used up: the next matching entry answers.
    auto second = chat("une facture");
    EXPECT_EQ(content_of(second.second), "OK");
    EXPECT_EQ(json::parse(second.second)["usage"]["total_tokens"], 12);
    EXPECT_EQ(chat("trop de contexte"), (std::pair<int, std::string>{400, "the request exceeds the available context size"}));
    EXPECT_EQ(chat("brut"), (std::pair<int, std::string>{200, "{not json"}));
    // The connection is dropped without an answer, which chat reports as 0.
    EXPECT_EQ(chat("coupe").first, 0);
    auto t0 = Clock::now();
    EXPECT_EQ(content_of(chat("lent").second), "slow");
    // Only the lower bound is checked, since a busy machine may add any amount to the delay.
    EXPECT_GE(Clock::now() - t0, milliseconds(300));
    EXPECT_EQ(chat("x", std::string(64, '0')).first, 401);

    // A changed file resets the counts; no matching entry is a 500 a test notices.
    put(stdfs::path(dir.path()) / "standin.json",
        json{{"answers", json::array({json{{"match", "facture"}, {"times", 1}, {"content", "again"}}})}}.dump());
    EXPECT_EQ(content_of(chat("facture").second), "again");
    // The single use is spent and this file has no catch-all entry, so nothing is left to answer.
    EXPECT_EQ(chat("facture"), (std::pair<int, std::string>{500, "stand-in: no scripted answer"}));

    // Records: arguments and where the key came from, never the key; every request's body.
    auto starts = slurp(stdfs::path(dir.path()) / "standin-starts.jsonl");
    auto requests = slurp(stdfs::path(dir.path()) / "standin-requests.jsonl");
    EXPECT_EQ(starts.find(kKey), std::string::npos);
    EXPECT_EQ(requests.find(kKey), std::string::npos);
    // Each record ends with a newline, so the text up to the first one is the first record.
    auto start = json::parse(starts.substr(0, starts.find('\n')));
    EXPECT_EQ(start["keyFrom"], "environment");
    EXPECT_EQ(start["port"], port);
    EXPECT_EQ(start["args"].back(), "--some-new-option");
    auto first_request = json::parse(requests.substr(0, requests.find('\n')));
    EXPECT_EQ(first_request["path"], "/v1/chat/completions");
    EXPECT_EQ(first_request["authorised"], true);
    // The request body is stored as a string inside the record, not as nested JSON, so it is
    // searched as text.
    EXPECT_NE(first_request["body"].get<std::string>().find("une facture"), std::string::npos);
    EXPECT_TRUE(first_request["ms"].is_number());
}

TEST_F(Standin, AtMostFourAnswersAtOnce) {
    // Every answer is held until the gate file appears, so the fifth request can only wait.
    run({{"loadMs", 0}, {"answers", json::array({json{{"holdUntil", "gate"}, {"content", "OK"}}})}});
    const auto dir_path = stdfs::path(dir.path());
    // Counts occurrences of the text, which equals the number of records as long as each holds it
    // once.
    auto count_lines = [&](const char* file, const std::string& needle) {
        std::string text = slurp(dir_path / file);
        size_t n = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    };
    std::vector<std::future<std::pair<int, std::string>>> five;
    // Five threads send the same request. Capturing by reference works because every future is
    // waited for before the test ends.
    for (int i = 0; i < 5; ++i) five.push_back(std::async(std::launch::async, [&] { return chat("x"); }));
    // Waits up to about a minute until all five requests have arrived and four have been taken up.
    // Going on sooner could miss a fifth being taken.
    for (int i = 0; i < 6000 && (count_lines("standin-requests.jsonl", "\"path\"") < 5 ||
                                 count_lines("standin-answers.jsonl", "\"take\"") < 4);
         ++i)
        std::this_thread::sleep_for(milliseconds(10));
    ASSERT_EQ(count_lines("standin-requests.jsonl", "\"path\""), 5u);
    // The gate is still closed, so no answer can finish and make room; exactly four means the
    // limit holds.
    EXPECT_EQ(count_lines("standin-answers.jsonl", "\"take\""), 4u);
    // Only the file's existence matters, so it is left empty. It lets the four held answers go,
    // and then the fifth.
    put(dir_path / "gate", "");
    for (auto& f : five) EXPECT_EQ(f.get().first, 200);

    // The largest count seen over the whole run, so it also covers the moment when the fifth
    // request moves up.
    int most = 0;
    std::istringstream lines(slurp(dir_path / "standin-answers.jsonl"));
    for (std::string line; std::getline(lines, line);) most = std::max(most, json::parse(line)["inFlight"].get<int>());
    EXPECT_EQ(most, 4);
    EXPECT_EQ(count_lines("standin-answers.jsonl", "\"give\""), 5u);
}

// With rejectKey even the right key gets 401, while the health check, which sends no key, still
// passes inside run.
TEST_F(Standin, RejectedKeysAndATermination) {
    run({{"loadMs", 0}, {"rejectKey", true}, {"answers", json::array({json{{"content", "OK"}}})}});
    EXPECT_EQ(chat("x").first, 401);
    child->signal(SIGTERM);
    auto ended = child->wait_for(milliseconds(3000));
    ASSERT_TRUE(ended);
    // The process must handle the signal and exit by itself with code 0, not be ended by it.
    EXPECT_FALSE(ended->signaled);
    EXPECT_EQ(ended->code, 0);
}

TEST(StandinInstall, LaysDownAFolderTheStatusReportsReady) {
    testing_fs::ScratchDir dir;
    auto ai = stdfs::path(dir.path()) / "ai";
    // The command goes through the shell, hence the quotes around the path.
    ASSERT_EQ(std::system((kStandin + " --install-into '" + ai.string() + "' --profile light").c_str()), 0);
    auto rec = std::make_shared<Recorder>();
    // The environment's data folder is the scratch folder, so its ai folder is the one just laid
    // down.
    localai::LocalAiState state(test_env(dir.path(), rec));
    auto st = localai::local_ai_status(state).value();
    EXPECT_EQ(st["engineReady"], true);
    EXPECT_EQ(st["modelReady"], true);
    EXPECT_EQ(st["profile"], "light");
    EXPECT_EQ(st["remainingBytes"], 0);
    EXPECT_EQ(stdfs::status(ai / "engine" / "b12428-vulkan" / "llama-server.exe").permissions() & stdfs::perms::all,
              stdfs::perms(0755));
}

}  // namespace
}  // namespace vantry
