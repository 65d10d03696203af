#pragma once

#include "net/AppNet.h"
#include "support/StandinServer.h"

#include <QTest>

// The app's requests go out as a seeded user of `server` ("user/demo", ...),
// with a bearer token written straight into its store.
inline void signInAs(StandinServer &server, const QString &userSlug = QStringLiteral("user/demo"))
{
    const QString token = server.tokenFor(userSlug);
    QVERIFY(!token.isEmpty());
    AppNet::instance().addTokenToHead(token);
}

// The app's requests go out anonymous.
inline void signOutApp()
{
    AppNet::instance().addTokenToHead(QString());
}
