#include "Json.h"
#include "RouteRegistry.h"
#include "ServerOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <cstdio>
#include <httplib.h>

using namespace standin;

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
    const QCommandLineOption originOpt(QStringLiteral("public-origin"),
                                       QStringLiteral("Origin of absolute addresses in answers."),
                                       QStringLiteral("url"));
    const QCommandLineOption controlOpt(QStringLiteral("test-control"),
                                        QStringLiteral("Serve the /_standin/ test-control routes."));
    parser.addOptions({bindOpt, portOpt, dataOpt, originOpt, controlOpt});
    parser.process(app);

    ServerOptions options;
    options.bind = parser.value(bindOpt);
    bool portOk = false;
    options.port = parser.value(portOpt).toInt(&portOk);
    options.dataDir = QDir(parser.value(dataOpt)).absolutePath();
    options.testControl = parser.isSet(controlOpt);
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

    httplib::Server http;
    const std::string host = options.bind.toStdString();
    int port = options.port;
    if (port == 0) {
        port = http.bind_to_any_port(host);
    } else if (!http.bind_to_port(host, port)) {
        port = -1;
    }
    if (port <= 0) {
        std::fprintf(stderr, "heyin-server: cannot bind %s:%d\n", host.c_str(), options.port);
        return 1;
    }
    const QString hostPart = options.bind.contains(u':') ? u'[' + options.bind + u']' : options.bind;
    const QString origin = QStringLiteral("http://%1:%2").arg(hostPart).arg(port);
    options.publicOrigin = parser.isSet(originOpt) ? parser.value(originOpt) : origin;

    // Anything without a body of its own gets the JSON error shape.
    http.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        if (res.body.empty())
            fillDefaultError(res);
    });
    http.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        res.status = 500;
        res.body.clear();
        fillDefaultError(res);
    });

    RouteContext context{http, options};
    installAllRoutes(context);

    std::printf("heyin-server listening on %s\n", origin.toUtf8().constData());
    std::fflush(stdout);
    return http.listen_after_bind() ? 0 : 1;
}
