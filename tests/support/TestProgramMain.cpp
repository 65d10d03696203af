#include "TestProgram.h"

// Alone in its file: the support library's other users (heyin-grab, the
// benchmarks) bring main() of their own and never pull this one in.
int main(int argc, char *argv[])
{
    return heyin::testprogram::run(argc, argv);
}
