/*
 * Starts the server: it reads and checks the options, opens the store, binds the port, installs
 * the pipeline and the routes, and then listens until stopped. The order matters, because the
 * default public origin needs the port that binding yields, and the routes have to be in place
 * before the first request is served. A refused option or data folder ends the run with 2; a
 * failure of the template, the store, the binding or the listening ends it with 1.
 */
#include "RouteRegistry.h"
#include "ServerOptions.h"
#include "control/TestControl.h"
#include "core/HttpServer.h"
#include "core/Origin.h"
#include "core/Pipeline.h"
#include "store/Store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QUrl>
#include <cstdio>
#include <httplib.h>

using namespace standin;

namespace {
// The library's own threads only hand each accepted connection on to the
// server's watcher (HttpServer), which waits for its requests.
constexpr size_t kAcceptThreads = 2;
// This caps the whole request body, so it leaves 1 MiB above the file limit for whatever surrounds
// the file in the request.
constexpr size_t kPayloadLimit = 11 * 1024 * 1024; // uploads are limited to 10 MiB
constexpr size_t kKeepAliveRequests = 10000;
constexpr time_t kKeepAliveSeconds = 15;
} // namespace

bool standin::isLoopbackAddress(const QString &address)
{
    if (address == QStringLiteral("localhost"))
        return true;
    const QHostAddress host(address);
    return !host.isNull() && host.isLoopback();
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("heyin-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in REST server of the 禾音 client"));
    parser.addHelpOption();
    const QCommandLineOption bindOpt(QStringLiteral("bind"), QStringLiteral("Loopback address to bind."),
                                     QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port (0: ephemeral)."),
                                     QStringLiteral("port"), QStringLiteral("8765"));
    const QCommandLineOption dataOpt(QStringLiteral("data-dir"), QStringLiteral("Folder of the store."),
                                     QStringLiteral("dir"), QStringLiteral(".run/server"));
    const QCommandLineOption mediaOpt(QStringLiteral("media-dir"), QStringLiteral("Folder of the media files."),
                                      QStringLiteral("dir"), QStringLiteral(HEYIN_SERVER_SOURCE_DIR "/media"));
    const QCommandLineOption generatedOpt(QStringLiteral("generated-media-dir"),
                                          QStringLiteral("Folder of the media the build encodes."),
                                          QStringLiteral("dir"), QStringLiteral(HEYIN_SERVER_GENERATED_MEDIA_DIR));
    const QCommandLineOption originOpt(QStringLiteral("public-origin"),
                                       QStringLiteral("Origin of absolute addresses in answers."),
                                       QStringLiteral("url"));
    const QCommandLineOption controlOpt(QStringLiteral("test-control"),
                                        QStringLiteral("Serve the /_standin/ test-control routes."));
    const QCommandLineOption resetOpt(QStringLiteral("reset"), QStringLiteral("Rebuild the store from the seed."));
    const QCommandLineOption templateOpt(QStringLiteral("make-template"),
                                         QStringLiteral("Write a seeded store to <file> and exit."),
                                         QStringLiteral("file"));
    parser.addOptions({bindOpt, portOpt, dataOpt, mediaOpt, generatedOpt, originOpt, controlOpt, resetOpt, templateOpt});
    // For --help or an unknown option this call ends the process itself, so nothing below runs.
    parser.process(app);

    ServerOptions options;
    options.bind = parser.value(bindOpt);
    bool portOk = false;
    // toInt gives 0 for text that is no number, and 0 also asks for an ephemeral port; portOk
    // tells the two apart.
    options.port = parser.value(portOpt).toInt(&portOk);
    // Relative folders are resolved against the working directory once, here, so a later change of
    // directory does not move them.
    options.dataDir = QDir(parser.value(dataOpt)).absolutePath();
    options.mediaDir = QDir(parser.value(mediaOpt)).absolutePath();
    options.testControl = parser.isSet(controlOpt);
    options.reset = parser.isSet(resetOpt);
    // Both media folders are set before the template branch, so buildTemplate already runs with
    // them in place.
    setMediaDir(options.mediaDir);
    setGeneratedMediaDir(QDir(parser.value(generatedOpt)).absolutePath());

    // A template run ends here, before the port and address checks and without creating the data
    // folder.
    if (parser.isSet(templateOpt))
        return buildTemplate(QDir(parser.value(templateOpt)).absolutePath()) ? 0 : 1;

    if (!portOk || options.port < 0 || options.port > 65535) {
        std::fprintf(stderr, "heyin-server: invalid port\n");
        return 2;
    }
    if (!isLoopbackAddress(options.bind)) {
        std::fprintf(stderr, "heyin-server: refusing to bind to a non-loopback address\n");
        return 2;
    }
    if (!QDir().mkpath(options.dataDir)) {
        std::fprintf(stderr, "heyin-server: cannot create the data folder\n");
        return 2;
    }
    // Checked before the store is opened, so a bad origin stops the run before --reset can take
    // effect. The value itself is only used after binding.
    if (parser.isSet(originOpt)) {
        const QUrl origin(parser.value(originOpt));
        if (!origin.isValid() || (origin.scheme() != QStringLiteral("http") && origin.scheme() != QStringLiteral("https"))) {
            std::fprintf(stderr, "heyin-server: --public-origin must be an http(s) origin\n");
            return 2;
        }
    }
    setDataDir(options.dataDir);
    if (!openStore(options.dataDir, options.reset))
        return 1;

    HttpServer http;
    // The library takes ownership of the returned pool and deletes it when listening ends.
    http.new_task_queue = [] { return new httplib::ThreadPool(kAcceptThreads); };
    http.set_payload_max_length(kPayloadLimit);
    // Keep-alive as an app's connection pool expects: many requests on one
    // connection, and a pause between them of a listener reading a page.
    // (An idle connection holds no worker: the watcher waits for it.)
    http.set_keep_alive_max_count(kKeepAliveRequests);
    http.set_keep_alive_timeout(kKeepAliveSeconds);
    const std::string host = options.bind.toStdString();
    int port = options.port;
    // The two calls report differently: bind_to_any_port returns the port the system chose, or a
    // negative number, while bind_to_port returns only success. Turning its failure into -1 lets
    // one test below cover both.
    if (port == 0) {
        port = http.bind_to_any_port(host);
    } else if (!http.bind_to_port(host, port)) {
        port = -1;
    }
    if (port <= 0) {
        std::fprintf(stderr, "heyin-server: cannot bind %s:%d\n", host.c_str(), options.port);
        return 1;
    }
    http.widenListenQueue();
    // An IPv6 address needs brackets in a URL, or its colons would run into the one before the
    // port: ::1 becomes [::1].
    const QString hostPart = options.bind.contains(u':') ? u'[' + options.bind + u']' : options.bind;
    const QString origin = QStringLiteral("http://%1:%2").arg(hostPart).arg(port);
    // The default is built from the port actually bound, so it is also right when --port was 0.
    options.publicOrigin = parser.isSet(originOpt) ? parser.value(originOpt) : origin;
    setPublicOrigin(options.publicOrigin);
    control::setEnabled(options.testControl);

    installPipeline(http);
    RouteContext context{http, options};
    installAllRoutes(context);

    // This prints the bound address even when --public-origin is given, so whoever started the
    // server can learn an ephemeral port from it. The flush is needed because output to a pipe is
    // buffered and the next call blocks.
    std::printf("LISTENING %s\n", origin.toUtf8().constData());
    std::fflush(stdout);
    return http.listen_after_bind() ? 0 : 1;
}
