#pragma once

#include <QString>

namespace standin {

struct ServerOptions
{
    QString bind = QStringLiteral("127.0.0.1");
    int port = 8765;            // 0: an ephemeral port
    QString dataDir;            // the store and uploads live here
    QString mediaDir;           // the committed media (manifest, audio, video, pictures, pages)
    QString publicOrigin;       // absolute addresses in answers; default: the listening origin
    bool testControl = false;   // the /_standin/ routes
    bool reset = false;         // rebuild the store from the seed
};

// Only loopback addresses may be bound: the server has demo accounts.
bool isLoopbackAddress(const QString &address);

} // namespace standin
