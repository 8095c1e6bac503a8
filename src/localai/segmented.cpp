// Segmented mode: a probe for range support, a pre-sized ".part" written in place by up to
// eight workers, and a journal of finished chunks that a later run resumes from.
#include <thread>
#include <vector>

#include "localai/download.h"
#include "localai/folder.h"
#include "localai/transfer.h"

namespace vantry::localai::imp::dl {

namespace {

using Seconds = std::chrono::duration<double>;

struct Shared {
    Shared(const Context& ctx, std::string final_url) : c(ctx), url(std::move(final_url)) {}
    const Context& c;
    std::string url;  // the probe's final address
    std::vector<uint64_t> todo;
    std::atomic<size_t> next{0};
    std::atomic<uint64_t> downloaded{0};
    ProgressGate gate;
    std::mutex journal_mu;
    platform::FileHandle* journal = nullptr;
};

// One attempt at one chunk: "" when all of its bytes were written.
std::string fetch_chunk(Shared& s, BufferedWriter& writer, uint64_t index, uint64_t& received) {
    const auto& job = s.c.job;
    uint64_t off = index * CHUNK_SIZE;
    uint64_t len = chunk_len(index, job.size);
    // Cleared at the start of each attempt: the worker subtracts this count after a failure, so it
    // must hold only this attempt's bytes.
    received = 0;
    writer.reset(off);
    auto req = request_for(s.url);
    // Both ends of the range are inclusive, hence the - 1. With chunks of 4 bytes in a file of 10,
    // index 2 has off 8 and len 2, giving "bytes=8-9".
    req.headers.emplace_back("Range", "bytes=" + std::to_string(off) + "-" + std::to_string(off + len - 1));
    Outcome out;
    platform::HttpCallbacks cb;
    cb.cancelled = [&] { return s.c.cancel.load(std::memory_order_relaxed); };
    cb.on_head = [&](const platform::HttpHead& head) {
        out.head_seen = true;
        // Only 206 will do: a 200 would carry the file from its beginning, and those bytes would
        // land at this chunk's offset.
        if (head.status != 206) out.fail = "network:http " + std::to_string(head.status);
    };
    cb.on_body = [&](std::string_view piece) {
        if (!out.fail.empty()) return false;
        if (s.c.cancel.load(std::memory_order_relaxed)) {
            (void)writer.flush();
            out.fail = "cancelled";
            return false;
        }
        // Tested before writing, since surplus bytes would run into the next chunk, which another
        // worker may already have finished.
        if (received + piece.size() > len) {
            out.fail = "network:too_long";
            return false;
        }
        if (auto ec = writer.put(piece)) {
            out.fail = io_code(ec);
            return false;
        }
        received += piece.size();
        uint64_t now = s.downloaded.fetch_add(piece.size()) + piece.size();
        if (s.gate.due()) emit(s.c.env, job.stage, percent_of(job.from, job.to, now, job.size), now, job.size);
        return true;
    };
    auto r = platform::http_perform(req, cb);
    if (!out.fail.empty()) return out.fail;
    if (!r) {
        // A cancel can surface as a failed request. Naming it "cancelled", without the "network:"
        // prefix, keeps the worker from retrying.
        if (s.c.cancel.load()) return "cancelled";
        return "network:" + r.error();
    }
    if (!out.head_seen) return "network:http 0";
    // Buffered bytes must reach the file before success is returned, because the worker then
    // records the chunk as finished.
    if (auto ec = writer.flush()) return io_code(ec);
    if (received != len) return "network:incomplete " + std::to_string(received) + "/" + std::to_string(len);
    return {};
}

// Each worker opens the file for itself, so it has its own writer and position. It takes chunks
// until none are left and returns "" then, or the first error that cannot be retried.
std::string worker(Shared& s) {
    std::error_code ec;
    auto file = platform::FileHandle::open(part_of(s.c.job.dest).string(), platform::FileHandle::Mode::write_existing, ec);
    if (!file) return io_code(ec);
    BufferedWriter writer(*file, 0);
    for (;;) {
        size_t k = s.next.fetch_add(1);
        if (k >= s.todo.size()) return {};
        uint64_t index = s.todo[k];
        for (int attempts = 0;;) {
            uint64_t received = 0;
            std::string err = fetch_chunk(s, writer, index, received);
            if (err.empty()) {
                std::lock_guard lock(s.journal_mu);
                (void)s.journal->write_all(std::to_string(index) + "\n");
                break;
            }
            // Takes back what the failed attempt had added: from 100, an attempt that received 30
            // raised the total to 130, and this returns it to 100 before the retry counts again.
            s.downloaded.fetch_sub(received);  // progress moves back
            ++attempts;
            // Only network errors are retried, at most three times. With the default step the
            // waits are 800, 1600 and 2400 ms, and the fourth failure is returned. Disk errors and
            // a cancel return at once.
            if (err.rfind("network:", 0) != 0 || attempts > 3) return err;
            std::this_thread::sleep_for(s.c.env.waits.retry_step * attempts);
        }
    }
}

}  // namespace

// Returns "" on success, "no_range" when the server answers but ignores ranges, or an error code.
// On failure the ".part" and its journal stay, so a later call fetches only the chunks not yet
// listed.
std::string segmented(const Context& c) {
    const auto& job = c.job;
    for (int i = 0; i <= 5; ++i) remove_file_quietly(old_segment_of(job.dest, i));

    // Probe: only the head matters; the body is never read.
    auto probe = request_for(job.url);
    // Asks for a single byte; a 206 answer proves that the server honours ranges.
    probe.headers.emplace_back("Range", "bytes=0-0");
    Outcome head;
    platform::HttpCallbacks pcb;
    pcb.cancelled = [&] { return c.cancel.load(std::memory_order_relaxed); };
    pcb.on_head = [&](const platform::HttpHead& h) {
        head.head_seen = true;
        head.head = h;
    };
    pcb.on_body = [](std::string_view) { return false; };
    auto pr = platform::http_perform(probe, pcb);
    // The head decides and not pr, because refusing the body in on_body may make the request
    // itself end as failed.
    if (!head.head_seen) {
        if (c.cancel.load()) return "cancelled";
        return "network:" + (pr ? std::string("no answer") : pr.error());
    }
    long status = head.head.status;
    if (status != 206) {
        if (status >= 200 && status <= 299) return "no_range";
        return "network:http " + std::to_string(status);
    }

    Shared s(c, head.head.url);
    // Rounds up so that a shorter last chunk counts: size 10 with chunks of 4 gives (10 + 3) / 4 =
    // 3.
    const uint64_t n = (job.size + CHUNK_SIZE - 1) / CHUNK_SIZE;
    std::set<uint64_t> done;
    auto part_len = file_length(part_of(job.dest));
    std::error_code ec;
    // The journal is trusted only beside a ".part" of exactly the expected length. Otherwise both
    // start afresh, since old chunk numbers would describe bytes that are gone.
    if (part_len && *part_len == job.size && fs::exists(chunks_of(job.dest), ec)) {
        done = read_done_chunks(job.dest);
    } else {
        auto part = platform::FileHandle::open(part_of(job.dest).string(), platform::FileHandle::Mode::create_truncate, ec);
        if (!part) return io_code(ec);
        if (auto e = part->set_length(job.size)) return io_code(e);
        if (auto e = write_small_file(chunks_of(job.dest), "")) return io_code(e);
    }
    uint64_t already = 0;
    for (uint64_t i = 0; i < n; ++i) {
        if (done.count(i)) already += chunk_len(i, job.size);
        else s.todo.push_back(i);
    }
    // Bytes from earlier runs count from the start, so progress resumes where it stood and does
    // not fall to zero.
    s.downloaded = already;
    auto t0 = Clock::now();

    auto journal = platform::FileHandle::open(chunks_of(job.dest).string(), platform::FileHandle::Mode::append_create, ec);
    if (!journal) return io_code(ec);
    s.journal = journal.get();

    // When every chunk is already done, this is 0: no thread starts and the code goes straight to
    // the final check.
    size_t count = std::min<size_t>(MAX_WORKERS, s.todo.size());
    // Sized before the threads start, so each worker writes its own slot without a lock and the
    // vector never moves under them.
    std::vector<std::string> errors(count);
    {
        std::vector<std::jthread> workers;
        for (size_t i = 0; i < count; ++i) workers.emplace_back([&s, &errors, i] { errors[i] = worker(s); });
    }
    // The closing brace above has joined all workers, so nobody uses the journal any more. It is
    // closed before being read back.
    journal.reset();
    for (const auto& e : errors)
        if (!e.empty()) return e;

    // Reads the journal from disk again: the download is complete only if every chunk is listed
    // there, which also catches a line that failed to be written.
    auto journalled = read_done_chunks(job.dest);
    for (uint64_t i = 0; i < n; ++i)
        if (!journalled.count(i))
            return "network:incomplete " + std::to_string(journalled.size()) + "/" + std::to_string(n);

    // Counts only the bytes fetched in this run, to match the time measured since t0.
    log_download(c.env, job.dest, std::to_string(MAX_WORKERS) + " connexions", job.size - already,
                 Seconds(Clock::now() - t0).count());
    remove_file_quietly(chunks_of(job.dest));
    emit(c.env, job.stage, job.to, job.size, job.size);
    // The file gets its final name last, so a partly filled download never stands under job.dest.
    fs::rename(part_of(job.dest), job.dest, ec);
    return ec ? io_code(ec) : std::string();
}

}  // namespace vantry::localai::imp::dl
