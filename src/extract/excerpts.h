// Text excerpts of documents: per-type extraction by extension, size limits, the PDF text
// and recognition run in the document workers, and the final white-space normalisation.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "extract/normalize.h"
#include "extract/worker_pool.h"
#include "util/json.h"

namespace vantry::extract {

inline constexpr size_t kMinChars = 40, kMaxChars = 2000;
inline constexpr uint64_t kImageMaxBytes = 41943040;      // 40 MiB
inline constexpr uint64_t kPdfMaxBytes = 209715200;       // 200 MiB
inline constexpr uint64_t kArchiveMaxBytes = 62914560;    // 60 MiB
// A PDF whose collapsed text is shorter than this is recognised instead (recognition on).
inline constexpr size_t kScannedPdfChars = 25;

struct Excerpt {
    std::string path;
    std::string text;
    bool doc_like = false, photo = false;
};
// Keys in order; the marks only when set.
json to_json(const Excerpt& e);

// What the extraction runs on: the workers, how long each job may take, and how many files
// of one call are read at once (0: the cores less one; never more than the pool's bound).
struct Extraction {
    WorkerPool& workers;
    std::chrono::milliseconds pdf_wait{5000};
    std::chrono::milliseconds recognition_wait{30000};
    size_t lanes = 0;
};

size_t clamp_max_chars(uint64_t max_chars);
// True for exactly "jpg", "jpeg", "png", "bmp", "tif", "tiff" (callers lower-case first): the
// images a recognition job is sent for.
bool is_image_ext(std::string_view ext);
// The finished excerpt of a file the image branch did not take; empty when it gives nothing.
std::string extract_one(const Extraction& x, const std::string& path, size_t max_chars, bool recognise);
// One excerpt per file that gives text, in the order of `paths`; several files are read at once.
std::vector<Excerpt> extract_text_excerpts(const Extraction& x, const std::vector<std::string>& paths,
                                           uint64_t max_chars, bool recognise);

}  // namespace vantry::extract
