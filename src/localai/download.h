// Resumable downloads of one large file: a single stream resumed from the bytes on disk, or,
// for files of 128 MiB and more, 16 MiB chunks fetched by up to 8 workers with a journal of
// finished chunks, so that a resumed download fetches only what is missing. The content is
// never checked here: the caller verifies the digest.
#pragma once
#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "localai/env.h"
#include "util/result.h"

namespace vantry::localai::imp {

namespace fs = std::filesystem;

inline constexpr uint64_t CHUNK_SIZE = 1ull << 24;
inline constexpr uint64_t SEGMENTED_MIN = 128ull << 20;
inline constexpr unsigned MAX_WORKERS = 8;

fs::path part_of(const fs::path& dest);
fs::path chunks_of(const fs::path& dest);
fs::path old_segment_of(const fs::path& dest, int index);
// Indices of the journal beside dest; junk lines are skipped, a missing journal is empty.
std::set<uint64_t> read_done_chunks(const fs::path& dest);
uint64_t chunk_len(uint64_t index, uint64_t size);
void remove_partials(const fs::path& dest);

// The statistics line after its time stamp: "model.gguf 8 connexions : 2382 Mo en 95 s (25.1 Mo/s)".
std::string log_line_body(std::string_view file_name, std::string_view label, uint64_t bytes, double seconds);
void log_download(const LocalAiEnv& env, const fs::path& dest, std::string_view label, uint64_t bytes, double seconds);

// One "local-ai:progress" event; a failure to emit is ignored.
void emit(const LocalAiEnv& env, std::string_view stage, double percent, uint64_t downloaded, uint64_t total);
double percent_of(double from, double to, uint64_t done, uint64_t size);

struct DownloadJob {
    std::string url;
    fs::path dest;
    uint64_t size = 0;
    std::string stage;
    double from = 0, to = 100;
};

// On success dest holds exactly `size` bytes and its partial files are gone. Errors:
// "cancelled", "network:..." texts and the io_code texts.
Status download(const LocalAiEnv& env, const DownloadJob& job, const std::atomic<bool>& cancel);

// Internal to the downloader (download.cpp, segmented.cpp).
namespace dl {
struct Context {
    const LocalAiEnv& env;
    const DownloadJob& job;
    const std::atomic<bool>& cancel;
};
std::string segmented(const Context& c);  // "" on success, "no_range" to fall back
}  // namespace dl

}  // namespace vantry::localai::imp
