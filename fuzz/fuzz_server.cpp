// The stand-in's request handling in process: the bytes of one connection
// (one or more requests) go through the HTTP library's parsing, the pipeline
// and the routes, over a freshly seeded store. No socket, no test control.

#include "FuzzServer.h"
#include "FuzzTarget.h"

#include <QCoreApplication>

namespace {

fuzzserver::Server &server()
{
    static int argc = 1;
    static char name[] = "fuzz_server";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static auto *instance = new fuzzserver::Server();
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
