// The PDF text worker program: poppler and nothing of the desktop or of recognition. The pool
// starts it from the program's own folder with the single worker argument.
#include "extract/worker.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1] != vantry::extract::kWorkerArgument) return 64;
    return vantry::extract::run_document_worker(vantry::extract::handle_text_job);
}
