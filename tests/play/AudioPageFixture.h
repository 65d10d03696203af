#pragma once

// The audio player page against the stand-in server: the audio service on the
// fake player and a manual clock, the page controller made as the page makes
// it, and the server's request log.
#include "../playback/AudioServiceRig.h"
#include "base/LogUtils.h"
#include "db/DatabaseHelper.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/AppRouter.h"
#include "net/AppNet.h"
#include "service/download/DownloadManagerService.h"
#include "support/AppSignIn.h"
#include "support/StandinServer.h"
#include "support/TaskWait.h"
#include "support/TempAppDirs.h"
#include "vm/play/AudioPlayingPageState.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <memory>

namespace AudioPage {

// Gives answers that must stay without effect the time to arrive: a wait for
// the absence of a change, which no condition can end early.
inline void settle(int ms)
{
    const bool never = QTest::qWaitFor([] { return false; }, ms);
    Q_UNUSED(never);
}

inline QString sid(const QString &slug)
{
    return StandinServer::seedId(slug);
}

// A task without a value as one that ends in true, for waitTask and collect.
inline QCoro::Task<bool> done(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

// The first argument of each signal a spy has seen (toast texts, ...).
inline QStringList texts(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toString();
    return out;
}

// A media item of a seeded episode of programme 1 (optionally in an album).
inline MediaItem seededItem(const QString &episodeSlug, const QString &podcastSlug = QStringLiteral("podcast/1"),
                            const QString &albumSlug = QString())
{
    MediaItem item = testItem(sid(episodeSlug), episodeSlug, 600);
    if (!podcastSlug.isEmpty())
        item.extras.insert(MediaItemKeys::playingPodcastId, sid(podcastSlug));
    if (!albumSlug.isEmpty())
        item.extras.insert(MediaItemKeys::playingAlbumId, sid(albumSlug));
    return item;
}

// The service with `item` as its one queued and current item, as the page
// finds it when it opens.
inline void setPlaying(AudioServiceRig &rig, const MediaItem &item)
{
    Hook::setQueue(rig.service, {item});
    Hook::setCurrent(rig.service, item);
    ManualClock::flush();
}

// Runs a task that needs both the network (real time) and the service's
// clock to its end; false when it has not ended within limitMs of clock time.
inline bool finish(AudioServiceRig &rig, const std::shared_ptr<TaskOutcome> &outcome, qint64 limitMs = 10000)
{
    for (qint64 t = 0; t <= limitMs && !outcome->done; t += 20) {
        if (QTest::qWaitFor([&] { return outcome->done; }, 10))
            break;
        rig.clock.advance(20);
    }
    return outcome->done;
}

struct Env
{
    std::unique_ptr<TempAppDirs> dirs;
    QByteArray oldHome;
    StandinServer server;

    bool start()
    {
        setupGlobalDebugPrint();
        if (!AppRouter::isInitialized())
            AppRouter::initialize();
        dirs = std::make_unique<TempAppDirs>();
        oldHome = qgetenv("HOME");
        qputenv("HOME", dirs->root().toLocal8Bit());
        if (!server.start())
            return false;
        AppNet::instance().setBaseUrl(server.baseUrl().toString());
        return true;
    }
    void stop() { qputenv("HOME", oldHome); }

    // Each row: fresh server data, preferences with the given user id (signed in
    // as user/demo when non-empty), a fresh download manager.
    void reset(bool signedIn)
    {
        QVERIFY(server.reset());
        UserData::instance().unloadForTesting();
        UserData::getInstance();
        UserData::instance().setStringValue(PrefKeys::id, signedIn ? sid(QStringLiteral("user/demo")) : QString());
        if (signedIn)
            signInAs(server);
        else
            signOutApp();
        DownloadManagerService::resetInstanceForTests();
    }
    void cleanup()
    {
        DownloadManagerService::resetInstanceForTests();
        DatabaseHelper::instance().close();
        signOutApp();
    }

    // Requests since `since` whose path ends with `suffix` (and, when given,
    // whose query holds every pair of `query`).
    QJsonArray requests(qint64 since, const QString &method, const QString &suffix, const QVariantMap &query = {})
    {
        QJsonArray out;
        for (const QJsonValue &value : server.requests(since)) {
            const QJsonObject r = value.toObject();
            if (r.value(u"method").toString() != method || !r.value(u"path").toString().endsWith(suffix))
                continue;
            const QUrlQuery q(r.value(u"query").toString());
            bool match = true;
            for (auto it = query.cbegin(); it != query.cend(); ++it)
                match = match && q.queryItemValue(it.key(), QUrl::FullyDecoded) == it.value().toString();
            if (match)
                out.append(r);
        }
        return out;
    }
    int count(qint64 since, const QString &suffix, const QVariantMap &query = {})
    {
        return int(requests(since, QStringLiteral("GET"), suffix, query).size());
    }
};

// The server logs a request as it comes in, with status 0 until it has answered.
inline bool answered(const QJsonValue &request)
{
    return request.toObject().value(QStringLiteral("status")).toInt() > 0;
}

inline const QString kFavorited = QStringLiteral("/is-favorited");
inline const QString kSubscribed = QStringLiteral("/is-subscribed");
inline const QString kComments = QStringLiteral("/comments/flutter/episode-comments");
inline const QString kReplies = QStringLiteral("/comments/flutter/get-comment-replies");
inline QString podcastPath(const QString &slug)
{
    return QStringLiteral("/podcast/flutter/") + sid(slug);
}

} // namespace AudioPage
