#pragma once

#include "db/PrefKeys.h"
#include "db/UserData.h"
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

// Signed in as a seeded user the way a sign-in leaves the app: the token and
// the user's id in the preferences, the token on the REST client.
inline void storeSignIn(StandinServer &server, const QString &userSlug = QStringLiteral("user/demo"))
{
    const QString token = server.tokenFor(userSlug);
    QVERIFY(!token.isEmpty());
    UserData::getInstance().setStringValue(PrefKeys::token, token);
    UserData::getInstance().setStringValue(PrefKeys::id, StandinServer::seedId(userSlug));
    AppNet::instance().addTokenToHead(token);
}

// The app's requests go out anonymous.
inline void signOutApp()
{
    AppNet::instance().addTokenToHead(QString());
}
