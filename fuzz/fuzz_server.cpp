// The stand-in's request handling in process: the bytes of one connection
// (one or more requests) go through the HTTP library's parsing, the pipeline
// and the routes, over a freshly seeded store. No socket, no test control.

#include "FuzzServer.h"
#include "FuzzTarget.h"

#include <QCoreApplication>
#include <cstdlib>

namespace {

fuzzserver::Server &server()
{
    static int argc = 1;
    static char name[] = "fuzz_server";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // Never destroyed (the fuzzer may end the process through exit() at any
    // input), but the folder of its seeded store goes with the process.
    static auto *instance = [] {
        auto *made = new fuzzserver::Server();
        std::atexit([] { server().dir.remove(); });
        return made;
    }();
    return *instance;
}

} // namespace

// The seeding of the store happens here, before the first input: counted
// against one input's time limit it made a loaded machine report a timeout.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    (void)server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)server().process(std::string(reinterpret_cast<const char *>(data), size));
    return 0;
}
