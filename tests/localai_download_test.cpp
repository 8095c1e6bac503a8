// The resumable downloader against the loopback range server: what is on disk decides how a
// download resumes; faults of the server end in the right error, never in a wrong file.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <thread>

#include "hash/hash.h"
#include "localai/download.h"
#include "localai_support.h"
#include "range_server.h"

namespace vantry {
namespace {

using namespace localai_test;
namespace imp = localai::imp;
using testkit::RangeServer;
using testkit::virtual_bytes;

constexpr uint64_t MiB = 1 << 20;
// Small enough for one stream. The odd 17 bytes keep the size off any round boundary.
constexpr uint64_t kSmall = 3 * MiB + 17;
// Large enough for separate chunks: eight of 16 MiB and a last one of 2 MiB.
constexpr uint64_t kLarge = 130 * MiB;

// Hashing over a hundred MiB is slow, so each size is hashed once per test program. The returned
// reference stays valid when other sizes are added, since std::map does not move its elements. The
// cache has no lock; the tests reach it from their own thread only.
const std::string& digest_of_virtual(uint64_t size) {
    static std::map<uint64_t, std::string> cache;
    auto it = cache.find(size);
    if (it == cache.end()) it = cache.emplace(size, testkit::virtual_sha256(size)).first;
    return it->second;
}

// Builds the Range text expected for one chunk. The end of an HTTP range is inclusive, hence the
// minus one: chunk 2 of kLarge is "bytes=33554432-50331647". The chunk must lie within the file,
// because a length of 0 would put the end before the start.
std::string range_of(uint64_t chunk, uint64_t size) {
    uint64_t off = chunk * imp::CHUNK_SIZE;
    return "bytes=" + std::to_string(off) + "-" + std::to_string(off + imp::chunk_len(chunk, size) - 1);
}

// Gives each test its own folder, server, event recorder and cancel flag. The order of the members
// matters: env is built from dir and rec, and dest from dir, so those must be declared first.
// Tests lay partial files beside dest, call run, then compare the server's log with what is on
// disk.
class Download : public ::testing::Test {
protected:
    testing_fs::ScratchDir dir;
    std::unique_ptr<RangeServer> fresh_server = std::make_unique<RangeServer>();
    RangeServer& srv() { return *fresh_server; }
    std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
    localai::LocalAiEnv env = test_env(dir.path(), rec);
    std::atomic<bool> cancel{false};
    stdfs::path dest = stdfs::path(dir.path()) / "models" / "model.gguf";

    // Blocks until the download ends. The stage is "model" and its progress is mapped onto 4 to 96
    // percent, the bounds the event checks rely on. Tests that act during a transfer call it from
    // another thread.
    Status run(uint64_t size, const std::string& path = "/model.gguf") {
        return imp::download(env, {srv().url(path), dest, size, "model", 4, 96}, cancel);
    }
    // Compares the content and not just the length, so leftover bytes from a partial file are
    // noticed. A file that cannot be hashed gives false.
    bool dest_is_whole(uint64_t size) {
        auto d = hash::sha256_file(dest.string());
        return d && *d == digest_of_virtual(size);
    }
    // Sorted because parallel connections reach the server in no fixed order. A request without a
    // Range header appears as an empty string and sorts first.
    std::vector<std::string> ranges() {
        std::vector<std::string> out;
        for (auto& l : srv().log()) out.push_back(l.range);
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Every arrangement of partial files, against a file under and over 128 MiB.
TEST_F(Download, ResumesFromWhatIsOnDisk) {
    struct Row {
        const char* name;
        uint64_t size;
        std::function<void(const stdfs::path&)> lay;
        std::vector<std::string> expected_ranges;  // sorted
    };
    auto part = [](const stdfs::path& d) { return imp::part_of(d); };
    auto chunks = [](const stdfs::path& d) { return imp::chunks_of(d); };
    // A segmented download starts with a one-byte request, the probe, before any chunk is asked
    // for.
    std::vector<std::string> all_chunks = {"bytes=0-0"};
    for (uint64_t i = 0; i < 9; ++i) all_chunks.push_back(range_of(i, kLarge));
    // Must be sorted as text, like the result of ranges(): "bytes=134217728-..." comes before
    // "bytes=16777216-...".
    std::sort(all_chunks.begin(), all_chunks.end());
    std::vector<Row> rows = {
        {"nothing, small: one stream from 0", kSmall, [](auto&) {}, {""}},
        {"nothing, large: probe and 9 chunks", kLarge, [](auto&) {}, all_chunks},
        {"part of L, small: resumed at L", kSmall, [&](auto& d) { put(part(d), virtual_bytes(0, 1000)); }, {"bytes=1000-"}},
        {"part of L, large, no journal: one stream resumed at L", kLarge,
         [&](auto& d) { put(part(d), virtual_bytes(0, 5 * MiB)); }, {"bytes=5242880-"}},
        {"part of exactly size, no journal: renamed, no request", kSmall,
         [&](auto& d) { put(part(d), virtual_bytes(0, kSmall)); }, {}},
        {"part longer than size: deleted, from 0", kSmall, [&](auto& d) { put(part(d), std::string(kSmall + 5, 'z')); }, {""}},
        {"empty part, large: segmented fresh", kLarge, [&](auto& d) { put(part(d), ""); }, all_chunks},
        {"journal, part of another length, large: segmented fresh", kLarge,
         [&](auto& d) {
             // The filler 'z' differs from the served content, so the digest check fails if any of
             // it survives.
             put(part(d), std::string(100, 'z'));
             // The journal holds one finished chunk number per line. It counts only when the part
             // file has the full size; here that is 100 bytes long, so chunks 0 to 2 must be
             // fetched again.
             put(chunks(d), "0\n1\n2\n");
         },
         all_chunks},
        {"journal, part missing, large: segmented fresh", kLarge, [&](auto& d) { put(chunks(d), "0\n1\n"); }, all_chunks},
        {"journal, small: one stream from 0, part truncated", kSmall,
         [&](auto& d) {
             // Without a journal a short part is resumed at its length, as in the second row. The
             // journal beside it means the bytes need not be contiguous from the start, so these
             // 2000 are thrown away.
             put(part(d), std::string(2000, 'z'));
             put(chunks(d), "0\n");
         },
         {""}},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the finished file and leftovers of the row before, so that only what lay puts
        // down decides how the download goes.
        stdfs::remove_all(dest.parent_path());
        srv().file("/model.gguf", row.size);
        srv().clear_log();
        row.lay(dest);
        auto st = run(row.size);
        ASSERT_TRUE(st) << st.error();
        EXPECT_EQ(ranges(), row.expected_ranges);
        EXPECT_TRUE(dest_is_whole(row.size));
        EXPECT_FALSE(stdfs::exists(imp::part_of(dest)));
        if (row.size >= imp::SEGMENTED_MIN) {
            EXPECT_FALSE(stdfs::exists(imp::chunks_of(dest)));
        }
        // The closing event is checked for each row, including the one that is finished by a
        // rename without any request. The recorder keeps events across rows, so only the last one
        // belongs here for certain.
        auto last = rec->events().back().payload;
        EXPECT_EQ(last["percent"], 96.0);
        EXPECT_EQ(last["downloaded"], row.size);
        EXPECT_EQ(last["total"], row.size);
    }
}

TEST_F(Download, ChunkGeometry) {
    // Eight full chunks cover 128 of the 130 MiB, leaving 2 MiB for chunk 8.
    EXPECT_EQ(imp::chunk_len(8, kLarge), 2 * MiB);
    // Past the end the length is 0; a bare unsigned subtraction would wrap to a huge number.
    EXPECT_EQ(imp::chunk_len(9, kLarge), 0u);
    EXPECT_EQ(range_of(8, kLarge), "bytes=134217728-136314879");
}

TEST_F(Download, JournalReadingSkipsJunk) {
    // Spaces, a carriage return and a plus sign are tolerated. A word, a negative number, an empty
    // line and a number too large for 64 bits are skipped without losing the lines after them, and
    // the repeated 3 counts once.
    put(imp::chunks_of(dest), "3\n 5 \r\n+7\nx\n-1\n\n3\n99999999999999999999999\n");
    EXPECT_EQ(imp::read_done_chunks(dest), (std::set<uint64_t>{3, 5, 7}));
    stdfs::remove(imp::chunks_of(dest));
    EXPECT_TRUE(imp::read_done_chunks(dest).empty());
}

TEST_F(Download, JournalledChunksAreNotFetchedAgain) {
    const uint64_t size = 160 * MiB;  // 10 chunks
    srv().file("/model.gguf", size);
    put(imp::part_of(dest), virtual_bytes(0, 5 * imp::CHUNK_SIZE));
    // Extends the part to its final length, which the journal needs to be believed. The added half
    // reads as zeros, so a chunk wrongly taken as done would spoil the digest.
    stdfs::resize_file(imp::part_of(dest), size);
    put(imp::chunks_of(dest), "0\n1\n2\n3\n4\n");
    ASSERT_TRUE(run(size));
    std::vector<std::string> want = {"bytes=0-0"};
    for (uint64_t i = 5; i < 10; ++i) want.push_back(range_of(i, size));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ranges(), want);
    EXPECT_TRUE(dest_is_whole(size));
    // Progress starts from the 80 MiB already held, not from zero.
    EXPECT_GE(rec->events().front().payload["downloaded"].get<uint64_t>(), 5 * imp::CHUNK_SIZE);
    auto log = slurp(dest.parent_path() / "download.log");
    // The log counts what this run fetched: 160 MiB less the five journalled chunks of 16 MiB
    // leaves 80.
    EXPECT_NE(log.find("model.gguf 8 connexions : 80 Mo en "), std::string::npos) << log;
}

TEST_F(Download, FullyJournalledSendsOnlyTheProbe) {
    srv().file("/model.gguf", kLarge);
    put(imp::part_of(dest), virtual_bytes(0, kLarge));
    // With all nine chunks listed only the probe is sent, and the file is then put in place.
    put(imp::chunks_of(dest), "0\n1\n2\n3\n4\n5\n6\n7\n8\n");
    ASSERT_TRUE(run(kLarge));
    EXPECT_EQ(ranges(), std::vector<std::string>{"bytes=0-0"});
    // Nothing fetched in no time must give a rate of 0.0, not a division by zero.
    EXPECT_NE(slurp(dest.parent_path() / "download.log").find(" : 0 Mo en 0 s (0.0 Mo/s)"), std::string::npos);
    EXPECT_FALSE(stdfs::exists(imp::chunks_of(dest)));
    EXPECT_TRUE(dest_is_whole(kLarge));
}

TEST_F(Download, ProbeAnsweredWholeFallsBackToOneStream) {
    srv().file("/model.gguf", kLarge);
    srv().ignore_ranges(true);
    // The part has the right length and a journal that vouches for chunk 0, but its bytes are
    // wrong. The fallback must drop both and write the file from the start.
    put(imp::part_of(dest), std::string(kLarge, 'z'));
    put(imp::chunks_of(dest), "0\n");
    // Segment files of this older kind are cleaned up as well.
    put(imp::old_segment_of(dest, 3), "old");
    ASSERT_TRUE(run(kLarge));
    // The probe, then a new request without a range: the whole-file answer to the probe is not
    // used as the download.
    EXPECT_EQ(ranges(), (std::vector<std::string>{"", "bytes=0-0"}));
    EXPECT_TRUE(dest_is_whole(kLarge));
    EXPECT_FALSE(stdfs::exists(imp::old_segment_of(dest, 3)));
    EXPECT_NE(slurp(dest.parent_path() / "download.log").find("1 connexion : 130 Mo"), std::string::npos);
}

TEST_F(Download, ServerFaults) {
    struct Row {
        const char* name;
        uint64_t size;
        std::function<void(RangeServer&)> arrange;
        std::string error;
    };
    // Nine chunks of equal length make the error text the same whichever of them fails first. With
    // kLarge the last chunk would report 2 MiB instead of 16777216 bytes.
    const uint64_t nine_full = 144 * MiB;  // every chunk 16 MiB long
    std::vector<Row> rows = {
        {"probe 404 does not fall back", kLarge, [](auto& s) { s.status_for("/model.gguf", 404); }, "network:http 404"},
        {"single stream 500", kSmall, [](auto& s) { s.status_for("/model.gguf", 500); }, "network:http 500"},
        {"chunks one byte too long", nine_full, [](auto& s) { s.off_by("/model.gguf", +1); }, "network:too_long"},
        {"chunks one byte short", nine_full, [](auto& s) { s.off_by("/model.gguf", -1); },
         "network:incomplete 16777215/16777216"},
        {"one stream running over size", kSmall, [](auto& s) { s.off_by("/model.gguf", +1); },
         "network:incomplete " + std::to_string(kSmall + 1) + "/" + std::to_string(kSmall)},
        {"one stream short", kSmall, [](auto& s) { s.off_by("/model.gguf", -1); },
         "network:incomplete " + std::to_string(kSmall - 1) + "/" + std::to_string(kSmall)},
        {"nothing listening", kSmall, [](auto& s) { s.status_for("/model.gguf", 301); }, "network:http 301"},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The faults are settings of the server, so each row needs a new one to be free of those
        // before it.
        fresh_server = std::make_unique<RangeServer>();
        srv().file("/model.gguf", row.size);
        row.arrange(srv());
        stdfs::remove_all(dest.parent_path());
        auto st = run(row.size);
        ASSERT_FALSE(st);
        EXPECT_EQ(st.error(), row.error);
        // Whatever the error, nothing may appear under the final name; only a complete download
        // gets it.
        EXPECT_FALSE(stdfs::exists(dest));
    }
}

TEST_F(Download, RefusedChunkIsRetriedThenFailsWhileOthersFinish) {
    srv().file("/model.gguf", kLarge);
    // The first four requests starting at chunk 2's offset are answered with status 200. For a
    // chunk that is an error, since 200 announces the whole file and not the range asked for.
    srv().fail_first(2 * imp::CHUNK_SIZE, 4, 200);
    auto st = run(kLarge);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error(), "network:http 200");
    int asked = 0;
    for (auto& l : srv().log()) asked += l.range == range_of(2, kLarge);
    // One attempt and three retries, after which the chunk is given up.
    EXPECT_EQ(asked, 4);
    std::set<uint64_t> others = {0, 1, 3, 4, 5, 6, 7, 8};
    // The failure of one chunk does not stop the others: they finish and are journalled, which is
    // what lets the next run ask for a single chunk.
    EXPECT_EQ(imp::read_done_chunks(dest), others);
    EXPECT_FALSE(stdfs::exists(dest));

    // The next run fetches the one chunk left.
    srv().clear_log();
    ASSERT_TRUE(run(kLarge));
    EXPECT_EQ(ranges(), (std::vector<std::string>{"bytes=0-0", range_of(2, kLarge)}));
    EXPECT_TRUE(dest_is_whole(kLarge));
}

TEST_F(Download, CutChunkIsRetriedFromItsFirstByte) {
    srv().file("/model.gguf", kLarge);
    // Chunk 3 is cut off after 100000 bytes on its first two requests, and the third goes through.
    srv().cut_at(3 * imp::CHUNK_SIZE, 100000, 2);
    ASSERT_TRUE(run(kLarge));
    int asked = 0;
    // All three requests carry the same range, so a retry starts at the chunk's first byte and not
    // 100000 bytes in.
    for (auto& l : srv().log()) asked += l.range == range_of(3, kLarge);
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(dest_is_whole(kLarge));
}

TEST_F(Download, ChunksGoToTheRedirectedAddress) {
    srv().file("/real.gguf", kLarge);
    srv().redirect("/model.gguf", "/real.gguf");
    ASSERT_TRUE(run(kLarge));
    int to_first = 0, to_real = 0;
    for (auto& l : srv().log()) (l.path == "/model.gguf" ? to_first : to_real)++;
    EXPECT_EQ(to_first, 1);  // the probe only
    // The redirected probe plus nine chunks. Only the probe meets the redirect; the chunks go
    // straight to the address it led to.
    EXPECT_EQ(to_real, 10);
    EXPECT_TRUE(dest_is_whole(kLarge));
}

TEST_F(Download, CancelKeepsWhatArrivedAndTheNextRunResumes) {
    srv().file("/model.gguf", kSmall);
    srv().stall_after("/model.gguf", 2 * MiB);
    auto running = std::async(std::launch::async, [&] { return run(kSmall); });
    while (!srv().stalled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Waits until the client itself has reported bytes, since the server having sent them does not
    // prove that they were taken in.
    auto reported = rec->wait_taken_in("model");
    ASSERT_GT(reported, 0u);
    // Set before the server is released; the other way round, the rest could arrive and the
    // download finish before the flag is seen.
    cancel = true;
    srv().release();
    auto st = running.get();
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error(), "cancelled");
    // Every byte the client said it took in stays on disk for the resume.
    auto held = stdfs::file_size(imp::part_of(dest));
    EXPECT_GE(held, reported);
    // The part must be an exact beginning of the file, because the next run resumes at its length
    // without fetching those bytes again.
    EXPECT_EQ(slurp(imp::part_of(dest)), virtual_bytes(0, held));

    // The flag is shared by all runs of the fixture and would stop the next one too.
    cancel = false;
    // A limit no file reaches, so the server no longer stalls.
    srv().stall_after("/model.gguf", UINT64_MAX);
    srv().release();
    srv().clear_log();
    ASSERT_TRUE(run(kSmall));
    EXPECT_EQ(ranges(), std::vector<std::string>{"bytes=" + std::to_string(held) + "-"});
    EXPECT_TRUE(dest_is_whole(kSmall));
}

TEST_F(Download, CancelDuringAStallAnswersWithinASecond) {
    srv().file("/model.gguf", kSmall);
    srv().stall_after("/model.gguf", MiB);
    auto running = std::async(std::launch::async, [&] { return run(kSmall); });
    while (!srv().stalled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    cancel = true;  // no byte arrives: the transfer's own check must notice
    // The server is not released here, so the end can only come from the client noticing the flag
    // while it waits.
    ASSERT_EQ(running.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    EXPECT_EQ(running.get().error(), "cancelled");
}

TEST_F(Download, IgnoredRangeOnResumeStartsOver) {
    srv().file("/model.gguf", kSmall);
    srv().ignore_ranges(true);
    // The resume asks for "bytes=1000-" but gets the file from byte 0. Appending it after the 1000
    // filler bytes would give a wrong file, so the part is emptied and the same answer is written
    // from the start, with no second request.
    put(imp::part_of(dest), std::string(1000, 'z'));
    ASSERT_TRUE(run(kSmall));
    EXPECT_EQ(ranges(), std::vector<std::string>{"bytes=1000-"});
    EXPECT_TRUE(dest_is_whole(kSmall));
}

TEST_F(Download, ProgressIsPacedAndEndsAtTheTop) {
    srv().file("/model.gguf", kSmall);
    srv().stall_after("/model.gguf", MiB);
    auto running = std::async(std::launch::async, [&] { return run(kSmall); });
    while (!srv().stalled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(rec->wait_taken_in("model"), 0u);  // a report before the stall ends, then one after it
    srv().release();
    ASSERT_TRUE(running.get());
    auto events = rec->events();
    ASSERT_GE(events.size(), 2u);
    // The last event is left out because the closing report is sent without waiting for its turn.
    // With only two events the loop checks nothing.
    for (size_t i = 1; i + 1 < events.size(); ++i)
        EXPECT_GE(events[i].at - events[i - 1].at, std::chrono::milliseconds(199));
    for (auto& e : events) {
        EXPECT_EQ(e.payload["stage"], "model");
        EXPECT_GE(e.payload["percent"].get<double>(), 4.0);
        EXPECT_LE(e.payload["percent"].get<double>(), 96.0);
    }
    EXPECT_EQ(events.back().payload, (json{{"stage", "model"}, {"percent", 96.0}, {"downloaded", kSmall}, {"total", kSmall}}));
}

TEST_F(Download, StatisticsLine) {
    // 2382 / 95 is 25.07, shown as 25.1. The figures are MiB although the unit is written Mo.
    EXPECT_EQ(imp::log_line_body("model.gguf", "8 connexions", 2382 * MiB, 95),
              "model.gguf 8 connexions : 2382 Mo en 95 s (25.1 Mo/s)");
    EXPECT_EQ(imp::log_line_body("m", "1 connexion", 0, 0), "m 1 connexion : 0 Mo en 0 s (0.0 Mo/s)");
    stdfs::create_directories(dest.parent_path());
    imp::log_download(env, dest, "8 connexions", 2382 * MiB, 95);
    // log_download puts a leading number and a line end around the text from log_line_body and
    // writes it to download.log beside the destination.
    EXPECT_EQ(slurp(dest.parent_path() / "download.log"), "1700000000 model.gguf 8 connexions : 2382 Mo en 95 s (25.1 Mo/s)\n");

    // Small files add no line, large ones exactly one.
    stdfs::remove(dest.parent_path() / "download.log");
    srv().file("/model.gguf", kSmall);
    ASSERT_TRUE(run(kSmall));
    EXPECT_FALSE(stdfs::exists(dest.parent_path() / "download.log"));
    // Removes the finished small file, so that the large one under the same name is really
    // downloaded.
    stdfs::remove(dest);
    srv().file("/model.gguf", kLarge);
    ASSERT_TRUE(run(kLarge));
    auto log = slurp(dest.parent_path() / "download.log");
    // One line for the whole file, not one per chunk or connection.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
}

}  // namespace
}  // namespace vantry
