// The recognition worker's step: its own file, so that only the program that calls it links
// the recognition engine.
#include "docworker/worker.h"
#include "ocr/ocr.h"

namespace vantry::docworker {

using namespace extract;

namespace {

// Loaded on the first recognition and kept for the worker's next jobs.
ocr::Engines& engines() {
    static ocr::Engines loaded = ocr::installed_engines();
    return loaded;
}

}  // namespace

Answer handle_job(const Job& job) {
    Answer a;
    switch (job.kind) {
        case JobKind::pdf_text:
            return handle_text_job(job);
        case JobKind::image_read: {
            auto read = ocr::ocr_image(engines(), job.path);
            a.text = std::move(read.text);
            a.doc_like = read.doc_like;
            a.photo = read.photo;
            break;
        }
        case JobKind::file_read:
            a.text = ocr::ocr_file(engines(), job.path);
            break;
    }
    return a;
}

}  // namespace vantry::docworker
