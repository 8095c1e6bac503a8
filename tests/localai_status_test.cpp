// The status record and the figures behind it, read from the folder as it stands.
#include <gtest/gtest.h>

#include "localai/download.h"
#include "localai/folder.h"
#include "localai/status.h"
#include "localai_support.h"

namespace vantry {
namespace {

using namespace localai_test;
namespace imp = localai::imp;

// Checks what the status reports for folders laid out by hand, with no download involved. The
// fixture builds a state over a scratch data folder and fixes the free space; each case then puts
// files under ai and compares the status fields or the helpers behind them. Since the status reads
// the folder on every call, one state can serve many layouts, provided ai is cleared between them.
// The sizes are the real ones, laid out as sparse files.
constexpr uint64_t MiB = 1 << 20;

// Keeps the order in which the object yields its keys. The expected lists are not alphabetical, so
// comparing them also fixes the order of the fields.
std::vector<std::string> keys_of(const json& o) {
    std::vector<std::string> out;
    for (auto it = o.begin(); it != o.end(); ++it) out.push_back(it.key());
    return out;
}

class StatusTest : public ::testing::Test {
protected:
    testing_fs::ScratchDir dir;
    std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
    stdfs::path data = stdfs::path(dir.path()) / "data";
    stdfs::path ai = data / "ai";
    // The path last passed to the free-space query, so a test can see which folder was asked
    // about.
    std::string free_asked;

    std::unique_ptr<localai::LocalAiState> make(bool system_engine) {
        auto env = test_env(data.string(), rec);
        env.sources.engine.system = system_engine;
        // Captures the fixture, so the state must not outlive the test.
        env.volume_free = [this](const std::string& p) {
            free_asked = p;
            return std::optional<uint64_t>(3ull << 30);
        };
        return std::make_unique<localai::LocalAiState>(std::move(env));
    }
    // The index is that of PROFILES: 0 is precise, 1 is light.
    stdfs::path model(int i) { return ai / "models" / std::string(localai::PROFILES[i].file); }
};

TEST_F(StatusTest, RecordShapeWithNoFolder) {
    // Only the data folder exists, not ai below it, so the free-space query has to climb to the
    // nearest folder that does.
    stdfs::create_directories(data);
    struct Row {
        bool system;
        uint64_t remaining;
    };
    // In zip mode the archive's 38289478 bytes are added to the model; with a system engine the
    // model alone remains.
    for (Row row : {Row{false, 38289478 + localai::PROFILES[0].size}, Row{true, localai::PROFILES[0].size}}) {
        auto state = make(row.system);
        auto st = localai::local_ai_status(*state).value();
        EXPECT_EQ(keys_of(st), (std::vector<std::string>{"engineReady", "engineAvailable", "modelReady", "running", "port", "modelName",
                                                          "profile", "profiles", "diskBytes", "remainingBytes",
                                                          "totalRamGb", "freeDiskGb", "minRamGb", "minDiskGb", "gpu",
                                                          "cpuName"}));
        EXPECT_EQ(keys_of(st["profiles"][0]), (std::vector<std::string>{"id", "name", "downloadBytes", "installed"}));
        EXPECT_EQ(st["engineReady"], false);
        // The archive can always be fetched; the system's engine is not in the test's search folder.
        EXPECT_EQ(st["engineAvailable"], !row.system);
        EXPECT_EQ(st["running"], false);
        // Present but null while nothing runs, so the field keeps its place in the record.
        EXPECT_TRUE(st["port"].is_null());
        EXPECT_TRUE(st["gpu"].is_null());
        EXPECT_EQ(st["profile"], "precise");
        EXPECT_EQ(st["modelName"], "Qwen3-4B-Instruct");
        EXPECT_EQ(st["remainingBytes"], row.remaining);
        // A profile's download figure includes the engine when that is missing too, so it equals
        // the total for the active profile.
        EXPECT_EQ(st["profiles"][0]["downloadBytes"], row.remaining);
        EXPECT_EQ(st["profiles"][1]["id"], "light");
        EXPECT_EQ(st["diskBytes"], 0);
        EXPECT_EQ(st["freeDiskGb"], 3.0);
        EXPECT_EQ(free_asked, data.string());  // the nearest existing folder
        EXPECT_EQ(st["totalRamGb"], 16.0);
        EXPECT_EQ(st["minRamGb"], 7.0);
        EXPECT_EQ(st["minDiskGb"], 4.0);
        EXPECT_EQ(st["cpuName"], "Test CPU");
    }
}

TEST_F(StatusTest, PartialFilesCountTowardsWhatIsHeld) {
    auto state = make(false);
    const uint64_t size = localai::PROFILES[0].size;
    const uint64_t engine = 38289478;
    // Each row lays out its files and gives the bytes still to fetch, the engine always among them
    // because none is installed here.
    struct Row {
        const char* name;
        std::function<void()> lay;
        uint64_t remaining;
    };
    std::vector<Row> rows = {
        {"journal: finished chunks only, the last capped by .part",
         [&] {
             // The partial file ends 5 MiB into chunk 3, at 53 MiB when a chunk is 16 MiB.
             sparse(imp::part_of(model(0)), 3 * imp::CHUNK_SIZE + 5 * MiB);
             // Chunk 0 counts in full. Chunk 3 counts once though listed twice, and only for the 5
             // MiB the file really holds. The number past the end and the text are ignored, so 16
             // + 5 = 21 MiB are held.
             put(imp::chunks_of(model(0)), "0\n3\n3\n999999\njunk\n");
         },
         engine + size - imp::CHUNK_SIZE - 5 * MiB},
        {"old segment files count without a journal",
         [&] {
             sparse(imp::part_of(model(0)), 7 * MiB);
             // Six segments of 1 MiB and the 7 MiB partial file make the 13 MiB taken off below.
             for (int i = 0; i <= 5; ++i) sparse(imp::old_segment_of(model(0), i), MiB);
         },
         engine + size - 13 * MiB},
        {"a model of the right length without its marker counts whole", [&] { sparse(model(0), size); }, engine + size},
        {"a marker beside a model of the wrong length counts whole",
         [&] {
             // One byte short is enough to make the model count as missing, marker or not.
             sparse(model(0), size - 1);
             put(imp::marker(model(0)), "x");
         },
         engine + size},
        {"ready", [&] {
             sparse(model(0), size);
             // The marker's content is no digest, yet the model is ready: the status goes by the
             // marker's presence and the model's length, and does not hash the file again.
             put(imp::marker(model(0)), "x");
         },
         engine},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        stdfs::remove_all(ai);
        row.lay();
        auto st = localai::local_ai_status(*state).value();
        EXPECT_EQ(st["remainingBytes"], row.remaining);
        // Only the last row leaves just the engine to fetch, so the comparison is true there and
        // false in the others.
        EXPECT_EQ(st["modelReady"], row.remaining == engine);
        EXPECT_EQ(st["profiles"][0]["installed"], row.remaining == engine);  // the engine is not considered
        // The files of one profile must not lower the figure of the other.
        EXPECT_EQ(st["profiles"][1]["downloadBytes"], engine + localai::PROFILES[1].size);
        EXPECT_GT(st["diskBytes"].get<uint64_t>(), 0u);
    }
}

TEST_F(StatusTest, ProfileFileAndIoCodes) {
    auto state = make(true);
    struct Row {
        std::optional<std::string> content;
        std::string id;
    };
    // Space and line ends around the name are trimmed, but case matters. An empty or missing file,
    // or bytes that are not valid text, gives precise.
    for (auto& row : std::vector<Row>{{"light\n", "light"}, {"  light \r\n", "light"}, {"Light", "precise"},
                                      {"", "precise"}, {std::nullopt, "precise"}, {"\xff\xfe", "precise"}}) {
        stdfs::remove_all(ai);
        if (row.content) put(ai / "profile.txt", *row.content);
        EXPECT_EQ(imp::active_profile(state->env).id, row.id) << row.content.value_or("(none)");
    }

    struct Code {
        int errno_value;
        std::string text;
    };
    // Refused access maps to one code and a full disk or used-up quota to another, where the 0
    // means that no needed size is known at that point. Other errors keep the system's message and
    // number.
    for (auto& c : std::vector<Code>{{EACCES, "blocked"},
                                     {EPERM, "blocked"},
                                     {ENOSPC, "disk_full:0"},
                                     {EDQUOT, "disk_full:0"},
                                     {ENOENT, "write_failed:No such file or directory (os error 2)"},
                                     {EISDIR, "write_failed:Is a directory (os error 21)"}})
        EXPECT_EQ(imp::io_code(std::error_code(c.errno_value, std::generic_category())), c.text);
}

TEST_F(StatusTest, ShippedChecksumsSourcesAndEnginePath) {
    // A mistyped checksum would make every download fail its check.
    for (auto sha : {localai::ENGINE_ZIP_SHA256, localai::PROFILES[0].sha256, localai::PROFILES[1].sha256})
        EXPECT_TRUE(localai::is_sha256_text(sha)) << sha;
    // Too short, one character short, and the right length with a letter that is not hexadecimal.
    for (const std::string& bad : std::vector<std::string>{"", "ABCDEF", std::string(63, 'a'), std::string(64, 'G')})
        EXPECT_FALSE(localai::is_sha256_text(bad));
    // A search limited to position 0 returns 0 only when the text starts with the prefix.
    EXPECT_EQ(localai::default_sources().models[1].url.rfind("https://", 0), 0u);
    auto state = make(false);
    // The path is worked out without any folder on disk, and the program keeps its .exe name here
    // too.
    EXPECT_EQ(imp::engine_exe(state->env).value(), ai / "engine" / "b12428-vulkan" / "llama-server.exe");
}

}  // namespace
}  // namespace vantry
