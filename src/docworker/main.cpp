// The PDF text worker program: poppler and nothing of the desktop or of recognition. The pool
// starts it from the program's own folder with the single worker argument.
#include "docworker/worker.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1] != vantry::extract::kWorkerArgument) return 64;
    return vantry::docworker::run_document_worker(vantry::docworker::handle_text_job);
}
