#pragma once

// The stand-in in process, for the server fuzz target and the check of its
// corpus: a freshly seeded store, the pipeline and every route, no test
// control, no socket. One session of the seeded "demo" listener carries a
// fixed token, so that corpus inputs reach the handlers behind sign-in.

#include "RouteRegistry.h"
#include "ServerOptions.h"
#include "auth/Crypto.h"
#include "control/TestControl.h"
#include "core/HttpServer.h"
#include "core/Origin.h"
#include "core/Pipeline.h"
#include "store/Db.h"
#include "store/Seed.h"
#include "store/Store.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace fuzzserver {

// "Authorization: Bearer <kToken>" in an input signs it in as "demo".
inline constexpr char kToken[] = "fuzz-demo-session-token";

struct Server
{
    explicit Server(bool quiet = true)
    {
        if (quiet)
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        // The media folder first, as the server itself does: the seed reads
        // the media files' sizes and lengths from its manifest.
        options.mediaDir = QStringLiteral(HEYIN_SERVER_SOURCE_DIR "/media");
        standin::setMediaDir(options.mediaDir);
        if (!dir.isValid() || !standin::openStore(dir.path(), true)) {
            std::fprintf(stderr, "fuzz server: cannot seed a store\n");
            std::abort();
        }
        options.dataDir = dir.path();
        options.publicOrigin = QStringLiteral("http://127.0.0.1:8765");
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

    // The session again, should an earlier input have signed it out (a
    // password change, an account deletion).
    void keepSession()
    {
        standin::exec(QStringLiteral("INSERT OR REPLACE INTO sessions (token_sha256, user_id, created_at, expires_at) "
                                     "VALUES (?, ?, '2020-01-01T00:00:00Z', '2999-01-01T00:00:00Z')"),
                      {standin::sha256Hex(QString::fromLatin1(kToken)), standin::seedId(QStringLiteral("user/demo"))});
    }

    std::string process(const std::string &bytes)
    {
        keepSession();
        return http.processBytes(bytes);
    }

    QTemporaryDir dir;
    standin::ServerOptions options;
    standin::HttpServer http;
};

} // namespace fuzzserver
