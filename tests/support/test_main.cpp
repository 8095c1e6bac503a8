// The native tests' entry. The document worker branch comes first, as in the program: the
// pool starts workers as this very executable.
#include <gtest/gtest.h>

#include "extract/worker.h"

int main(int argc, char** argv) {
    if (argc == 2 && argv[1] == vantry::extract::kWorkerArgument) return vantry::extract::run_document_worker();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
