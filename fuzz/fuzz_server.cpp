// The stand-in's request handling in process: the bytes of one connection
// (one or more requests) go through the HTTP library's parsing, the pipeline
// and the routes, over a freshly seeded store. No socket, no test control.

#include "FuzzTarget.h"

#include "RouteRegistry.h"
#include "ServerOptions.h"
#include "control/TestControl.h"
#include "core/HttpServer.h"
#include "core/Origin.h"
#include "core/Pipeline.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

struct Server
{
    Server()
    {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        if (!dir.isValid() || !standin::openStore(dir.path(), true)) {
            std::fprintf(stderr, "fuzz_server: cannot seed a store\n");
            std::abort();
        }
        options.dataDir = dir.path();
        options.mediaDir = QStringLiteral(HEYIN_SERVER_SOURCE_DIR "/media");
        options.publicOrigin = QStringLiteral("http://127.0.0.1:8765");
        standin::setMediaDir(options.mediaDir);
        standin::setDataDir(options.dataDir);
        standin::setPublicOrigin(options.publicOrigin);
        standin::control::setEnabled(false);
        standin::installPipeline(http);
        standin::RouteContext context{http, options};
        standin::installAllRoutes(context);
        // No access log: millions of lines help no one.
        http.set_logger([](const httplib::Request &, const httplib::Response &) {
            standin::control::requestWritten();
        });
    }

    QTemporaryDir dir;
    standin::ServerOptions options;
    standin::HttpServer http;
};

Server &server()
{
    static int argc = 1;
    static char name[] = "fuzz_server";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Server *instance = new Server();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Server &s = server();
    (void)s.http.processBytes(std::string(reinterpret_cast<const char *>(data), size));
    return 0;
}
