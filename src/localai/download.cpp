/*
 * Fetches one file into a .part beside its destination and renames it into place once the expected
 * size is reached. The entry point chooses between a single stream and the segmented path from the
 * file's size, the chunk journal and the length of the .part. Inner steps return a string, empty
 * on success, which becomes a Status at the end. In the single stream, the head callback opens the
 * file, the body callback writes and reports progress, and the code after the request flushes
 * before it checks the size.
 */
#include "localai/download.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "localai/folder.h"
#include "localai/transfer.h"

namespace vantry::localai::imp {

namespace dl {

platform::HttpRequest request_for(const std::string& url) {
    platform::HttpRequest r;
    r.url = url;
    r.headers = {{"User-Agent", "Vantry"}};
    r.connect_timeout_ms = 20000;
    r.timeout_ms = 0;
    r.idle_timeout_s = 45;
    r.max_redirects = 10;
    return r;
}

// Pieces gather in memory until BUFFER_SIZE is reached, so a success may leave bytes unwritten;
// the caller has to flush at the end.
std::error_code BufferedWriter::put(std::string_view piece) {
    buf_.append(piece);
    if (buf_.size() < BUFFER_SIZE) return {};
    return flush();
}

// On an error the position and the buffer stay as they were, so another flush would retry the same
// bytes at the same place.
std::error_code BufferedWriter::flush() {
    if (buf_.empty()) return {};
    auto ec = file_.write_at(pos_, buf_);
    if (ec) return ec;
    pos_ += buf_.size();
    buf_.clear();
    return {};
}

// The lock lets threads share one gate: at most one caller gets true per 200 ms, and a refused
// call does not push the next one back.
bool ProgressGate::due() {
    std::lock_guard lock(mu_);
    auto now = Clock::now();
    if (now - last_ < std::chrono::milliseconds(200)) return false;
    last_ = now;
    return true;
}

}  // namespace dl

fs::path part_of(const fs::path& dest) {
    fs::path p = dest;
    p += ".part";
    return p;
}

fs::path chunks_of(const fs::path& dest) {
    fs::path p = dest;
    p += ".chunks";
    return p;
}

fs::path old_segment_of(const fs::path& dest, int index) {
    fs::path p = dest;
    p += ".part" + std::to_string(index);
    return p;
}

std::set<uint64_t> read_done_chunks(const fs::path& dest) {
    std::set<uint64_t> out;
    std::ifstream in(chunks_of(dest), std::ios::binary);
    if (!in) return out;
    std::string line;
    while (std::getline(in, line)) {
        auto b = line.find_first_not_of(" \t\r\n\v\f");
        if (b == std::string::npos) continue;
        auto e = line.find_last_not_of(" \t\r\n\v\f");
        std::string_view t = std::string_view(line).substr(b, e - b + 1);
        // One leading plus is accepted; the digit test below then rejects a second sign, as in
        // "++5".
        if (t.front() == '+') t.remove_prefix(1);
        if (t.empty() || t.front() < '0' || t.front() > '9') continue;
        uint64_t v = 0;
        auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // The whole text must be one number that fits 64 bits, so "12x" is dropped; the set
        // absorbs duplicates.
        if (ec == std::errc() && ptr == t.data() + t.size()) out.insert(v);
    }
    return out;
}

// The last chunk may be short: 40 MiB gives 16, 16 and 8 MiB, and index 3 gives 0. The range test
// comes first because size - off would wrap for an index past the end.
uint64_t chunk_len(uint64_t index, uint64_t size) {
    if (index >= (size + CHUNK_SIZE - 1) / CHUNK_SIZE) return 0;
    uint64_t off = index * CHUNK_SIZE;
    return std::min(CHUNK_SIZE, size - off);
}

void remove_partials(const fs::path& dest) {
    remove_file_quietly(part_of(dest));
    remove_file_quietly(chunks_of(dest));
    for (int i = 0; i <= 5; ++i) remove_file_quietly(old_segment_of(dest, i));
}

// A duration of zero or less gives a rate of 0 instead of a division. For example, 104857600 bytes
// in 8 s print as "100 Mo en 8 s (12.5 Mo/s)".
std::string log_line_body(std::string_view file_name, std::string_view label, uint64_t bytes, double seconds) {
    double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
    double rate = seconds > 0 ? mib / seconds : 0.0;
    char nums[128];
    std::snprintf(nums, sizeof nums, "%.0f Mo en %.0f s (%.1f Mo/s)", mib, seconds, rate);
    return std::string(file_name) + " " + std::string(label) + " : " + nums;
}

// Best effort: a log that cannot be opened or written does not affect the download's result.
void log_download(const LocalAiEnv& env, const fs::path& dest, std::string_view label, uint64_t bytes, double seconds) {
    if (!dest.has_parent_path()) return;
    int64_t now = env.wall_seconds ? env.wall_seconds() : 0;
    std::string line = std::to_string(now < 0 ? 0 : now) + " " +
                       log_line_body(dest.filename().string(), label, bytes, seconds) + "\n";
    std::error_code ec;
    auto f = platform::FileHandle::open((dest.parent_path() / "download.log").string(),
                                        platform::FileHandle::Mode::append_create, ec);
    if (f) (void)f->write_all(line);
}

// Maps the byte count onto the range from..to and caps it at to: half done between 10 and 90 gives
// 50. A size of 0 counts as complete.
double percent_of(double from, double to, uint64_t done, uint64_t size) {
    double ratio = size == 0 ? 1.0 : std::min(1.0, static_cast<double>(done) / static_cast<double>(size));
    return from + (to - from) * ratio;
}

void emit(const LocalAiEnv& env, std::string_view stage, double percent, uint64_t downloaded, uint64_t total) {
    if (!env.emit) return;
    json p = json::object();
    p["stage"] = std::string(stage);
    p["percent"] = percent;
    p["downloaded"] = downloaded;
    p["total"] = total;
    try {
        env.emit(p);
    } catch (...) {
    }
}

namespace {

using Seconds = std::chrono::duration<double>;

// The file must be flushed and closed before this call. The final progress event goes out before
// the rename, so an error can still follow it.
std::string finish(const dl::Context& c) {
    emit(c.env, c.job.stage, c.job.to, c.job.size, c.job.size);
    std::error_code ec;
    fs::rename(part_of(c.job.dest), c.job.dest, ec);
    return ec ? io_code(ec) : std::string();
}

std::string single_stream(const dl::Context& c, uint64_t start) {
    const auto& job = c.job;
    auto t0 = Clock::now();
    // Nothing is left to fetch, and a range starting at the end of the file could not be
    // satisfied.
    if (start >= job.size) return finish(c);

    auto req = dl::request_for(job.url);
    if (start > 0) req.headers.emplace_back("Range", "bytes=" + std::to_string(start) + "-");
    dl::Outcome out;
    std::unique_ptr<platform::FileHandle> file;
    std::unique_ptr<dl::BufferedWriter> writer;
    uint64_t downloaded = 0;
    dl::ProgressGate gate;
    auto flush_quietly = [&] {
        if (writer) (void)writer->flush();
    };

    platform::HttpCallbacks cb;
    cb.cancelled = [&] { return c.cancel.load(std::memory_order_relaxed); };
    cb.on_head = [&](const platform::HttpHead& head) {
        out.head_seen = true;
        out.head = head;
        if (head.status < 200 || head.status > 299) {
            out.fail = "network:http " + std::to_string(head.status);
            return;
        }
        bool resumed = head.status == 206;
        if (!resumed) start = 0;  // the range was ignored: the body starts at 0
        std::error_code ec;
        file = platform::FileHandle::open(part_of(job.dest).string(),
                                          resumed ? platform::FileHandle::Mode::append_create
                                                  : platform::FileHandle::Mode::create_truncate,
                                          ec);
        if (!file) {
            out.fail = io_code(ec);
            return;
        }
        // Appending: positions are ignored by an O_APPEND descriptor, so 0 serves.
        writer = std::make_unique<dl::BufferedWriter>(*file, resumed ? start : 0);
        // Includes the bytes already on disk, so that the percentages and the final size check
        // cover the whole file.
        downloaded = start;
    };
    cb.on_body = [&](std::string_view piece) {
        if (!out.fail.empty() || !writer) return false;
        if (c.cancel.load(std::memory_order_relaxed)) {
            // Saves the buffered bytes so that a later resume starts further on.
            flush_quietly();
            out.fail = "cancelled";
            return false;
        }
        if (auto ec = writer->put(piece)) {
            out.fail = io_code(ec);
            return false;
        }
        downloaded += piece.size();
        if (gate.due()) emit(c.env, job.stage, percent_of(job.from, job.to, downloaded, job.size), downloaded, job.size);
        return true;
    };
    auto r = platform::http_perform(req, cb);
    // A failure noted by a callback is more precise than the transfer error it may have caused, so
    // it is tested first.
    if (!out.fail.empty()) return out.fail;
    if (!r) {
        flush_quietly();  // what arrived stays in .part for a later resume
        if (c.cancel.load()) return "cancelled";
        return "network:" + r.error();
    }
    // The request succeeded without the head callback having run, so no file was opened.
    if (!writer) return "network:http " + std::to_string(out.head.status);
    if (auto ec = writer->flush()) return io_code(ec);
    // The writer refers to the file, so it goes first; the file is closed before the rename, which
    // can fail on Windows while it is open.
    writer.reset();
    file.reset();
    if (downloaded != job.size)
        return "network:incomplete " + std::to_string(downloaded) + "/" + std::to_string(job.size);
    // Only the bytes fetched by this call are logged, so that the rate is not inflated by a
    // resume.
    if (job.size >= SEGMENTED_MIN)
        log_download(c.env, job.dest, "1 connexion", job.size - start, Seconds(Clock::now() - t0).count());
    return finish(c);
}

}  // namespace

Status download(const LocalAiEnv& env, const DownloadJob& job, const std::atomic<bool>& cancel) {
    dl::Context c{env, job, cancel};
    std::error_code ec;
    fs::create_directories(job.dest.parent_path(), ec);
    if (ec) return Err{io_code(ec)};

    uint64_t start = 0;
    // A journal means that the .part was filled in chunks and may have gaps, so its length is used
    // as a resume point only when there is no journal.
    bool journal = fs::exists(chunks_of(job.dest), ec);
    if (!journal) {
        if (auto len = file_length(part_of(job.dest))) {
            // More bytes than the file should have cannot be a valid beginning, so the download
            // starts again from 0.
            if (*len > job.size) remove_file_quietly(part_of(job.dest));
            else start = *len;
        }
    }
    std::string result;
    // A large .part without a journal holds one continuous beginning and is continued by a single
    // stream.
    if (job.size < SEGMENTED_MIN || (!journal && start > 0)) {
        result = single_stream(c, start);
    } else {
        result = dl::segmented(c);
        if (result == "no_range") {
            // Chunk leftovers must go first, or a later call could take the journal or the .part's
            // length for real progress.
            remove_partials(job.dest);
            result = single_stream(c, 0);
        }
    }
    if (!result.empty()) return Err{result};
    return ok_status();
}

}  // namespace vantry::localai::imp
