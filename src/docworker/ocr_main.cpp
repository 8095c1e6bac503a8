// The recognition worker program: Tesseract and poppler (scanned PDF pages), nothing of the
// desktop. Started like the PDF text worker, for recognition jobs; it takes PDF text jobs too.
#include "docworker/worker.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1] != vantry::extract::kWorkerArgument) return 64;
    return vantry::docworker::run_document_worker(vantry::docworker::handle_job);
}
