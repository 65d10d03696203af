#pragma once

// Repositories against a real stand-in server: the app's AppNet pointed at a
// fresh server, sign-in by token, the request log and the server's own store.

#include "net/AppNet.h"
#include "support/AppSignIn.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"

#include <QCoro/QCoroTask>
#include <QVariant>
#include <memory>

class ServerRepoFixture
{
public:
    bool start()
    {
        m_dirs = std::make_unique<TempAppDirs>();
        if (!m_server.start())
            return false;
        AppNet::instance().setBaseUrl(m_server.baseUrl().toString());
        signOut();
        return true;
    }

    StandinServer &server() { return m_server; }

    void signIn(const QString &userSlug = QStringLiteral("user/demo")) { signInAs(m_server, userSlug); }
    void signOut() { signOutApp(); }

    // The requests after `since` (see StandinServer::lastSequence()).
    QJsonArray requestsSince(qint64 since) { return m_server.requests(since); }

    // One value from the server's store, read through a connection of our own.
    QVariant dbValue(const QString &sql, const QVariantList &values = {}) { return m_server.storeValue(sql, values); }

    static QString id(const QString &slug) { return StandinServer::seedId(slug); }

private:
    std::unique_ptr<TempAppDirs> m_dirs;
    StandinServer m_server;
};
