// The desktop program's entry. The document worker branch comes first: a worker is this same
// program and must start nothing of the desktop.
#include "extract/worker.h"
#include "main/lifecycle.h"

int main(int argc, char** argv) {
    if (argc == 2 && argv[1] == vantry::extract::kWorkerArgument) return vantry::extract::run_document_worker();
    return vantry::main(argc, argv);
}
