// The desktop program's entry.
#include "main/lifecycle.h"

int main(int argc, char** argv) {
    return vantry::main(argc, argv);
}
