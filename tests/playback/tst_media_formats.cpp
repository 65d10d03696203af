// Every audio format podcasts are published in, served by the stand-in over
// loopback HTTP with its own type and mislabelled as MP3, played by the
// production player and the audio service through real GStreamer: the length
// the service publishes (what the player page draws), a seek to the middle,
// 1.5x, the end, and the one completion report the stand-in stores.
#include "AudioServiceRig.h"
#include "base/LogUtils.h"
#include "bean/AudioBean.h"
#include "service/player/GstMediaPlayer.h"
#include "support/StandinServer.h"
#include "utils/AppUtils.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

class TestMediaFormats : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void playsTrueToTheFile_data();
    void playsTrueToTheFile();
    void speedCarriesAcrossFormats_data();
    void speedCarriesAcrossFormats();

private:
    // The episode as the app gets it: the stand-in's answer, converted.
    MediaItem episodeItem(const QString &slug);
    // Reports the stand-in holds for the episode after `since`: every
    // play-history POST's reported second.
    QList<qint64> reportedSeconds(const QString &episodeId, qint64 since);
    int finished(const QString &episodeId);
    StandinServer m_server;
    QString m_token;
};

void TestMediaFormats::initTestCase()
{
    setupGlobalDebugPrint();
    qputenv("HEYIN_AUDIO_SINK", "fakesink sync=true"); // before GStreamer starts its threads
    if (!GstMediaPlayer::canDecodeMp3())
        QSKIP("no GStreamer MP3 decoder installed");
    QVERIFY2(m_server.start(), qPrintable(m_server.output()));
    m_token = m_server.tokenFor(u"user/newbie"_s);
}

MediaItem TestMediaFormats::episodeItem(const QString &slug)
{
    const StandinServer::Reply reply =
        m_server.get(u"/api/podcast-management/episode/flutter/"_s + StandinServer::seedId(slug), m_token);
    if (reply.status != 200)
        return {};
    return AppUtils::convertAudioBeanToMediaItemBean(AudioBean::fromJson(reply.json().toObject()));
}

QList<qint64> TestMediaFormats::reportedSeconds(const QString &episodeId, qint64 since)
{
    QList<qint64> seconds;
    for (const QJsonValue &value : m_server.requests(since)) {
        const QJsonObject request = value.toObject();
        if (request.value(u"method"_s).toString() != u"POST"_s
            || request.value(u"path"_s).toString() != u"/api/podcast-management/play-history"_s)
            continue;
        const QJsonObject body = QJsonDocument::fromJson(request.value(u"body"_s).toString().toUtf8()).object();
        if (body.value(u"episodeId"_s).toString() == episodeId)
            seconds << qint64(body.value(u"currentDuration"_s).toDouble());
    }
    return seconds;
}

int TestMediaFormats::finished(const QString &episodeId)
{
    return int(m_server.execSql(u"SELECT COUNT(*) FROM play_history WHERE episode_id = ? AND finished = 1"_s,
                                {episodeId}));
}

void TestMediaFormats::playsTrueToTheFile_data()
{
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("ending"); // of the address the app is given
    QTest::addColumn<bool>("asMpeg");
    QTest::addColumn<qint64>("lengthMs");
    const struct
    {
        const char *name;
        const char *key;
        const char *ending;
        qint64 lengthMs;
    } formats[] = {
        {"MP3", "mp3", "mp3", 80000},          {"M4A", "m4a", "m4a", 80000},   {"Ogg Vorbis", "vorbis", "ogg", 80000},
        {"Opus", "opus", "opus", 80000},       {"FLAC", "flac", "flac", 80000}, {"WAV", "wav", "wav", 80000},
        {"7-s Ogg (.oga)", "short", "oga", 7000},
    };
    for (const auto &format : formats) {
        const QString slug = u"episode/formats/"_s + QLatin1StringView(format.key);
        QTest::addRow("%s, own type", format.name) << slug << QString::fromLatin1(format.ending) << false << format.lengthMs;
        QTest::addRow("%s, as audio/mpeg", format.name) << slug << u"mp3"_s << true << format.lengthMs;
    }
}

void TestMediaFormats::playsTrueToTheFile()
{
    QFETCH(QString, slug);
    QFETCH(QString, ending);
    QFETCH(bool, asMpeg);
    QFETCH(qint64, lengthMs);
    QVERIFY(m_server.reset());
    m_token = m_server.tokenFor(u"user/newbie"_s);
    QVERIFY(m_server.setAudioAsMpeg(asMpeg));
    const QString episodeId = StandinServer::seedId(slug);
    const MediaItem item = episodeItem(slug);
    QVERIFY2(item.id.endsWith(u'.' + ending), qPrintable(item.id));
    const StandinServer::Reply head = m_server.send("GET", QUrl(item.id).path(), {}, {{"Range", "bytes=0-1"}});
    QCOMPARE(head.header("Content-Type").startsWith("audio/mpeg"), asMpeg || ending == u"mp3"_s);

    auto *player = new GstMediaPlayer;
    AudioPlayerService *service = AudioPlayerService::createForTest(player, &QtClock::instance(), new NullMediaSession);
    auto reset = qScopeGuard([] { AudioPlayerService::resetForTest(); });
    // The app's own report body, sent to the stand-in as the listener's.
    // (Sent without a nested event loop: the service goes on meanwhile.)
    QNetworkAccessManager network;
    service->setReportSenderForTest([this, &network](QVariantMap body) -> QCoro::Task<> {
        QNetworkRequest request(m_server.apiUrl(u"play-history"_s));
        request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        std::unique_ptr<QNetworkReply> reply(
            network.post(request, QJsonDocument(QJsonObject::fromVariantMap(body)).toJson(QJsonDocument::Compact)));
        co_await reply.get();
    });
    const qint64 since = m_server.lastSequence();
    auto start = startTask(service->playNewQueue({item}, 0));
    QTRY_VERIFY_WITH_TIMEOUT(start->done, 15000);
    QVERIFY2(start->error.isEmpty(), qPrintable(start->error));
    QTRY_VERIFY_WITH_TIMEOUT(player->playing() && player->processingState() == ProcessingState::Ready, 10000);

    // The length drawn: the one the service publishes, within a second.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(service->durationMs() - lengthMs) < 1000, 5000);

    // To the middle, where it plays on from.
    const qint64 middle = lengthMs / 2;
    auto seek = startTask(service->seek(middle));
    QTRY_VERIFY_WITH_TIMEOUT(seek->done, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(player->processingState() == ProcessingState::Ready && service->currentPosition() > middle
                                 && service->currentPosition() < middle + 2000,
                             10000);
    QVERIFY2(qAbs(service->durationMs() - lengthMs) < 1000, qPrintable(QString::number(service->durationMs())));

    // 1.5x, and on to the end.
    service->setPlaybackSpeed(1.5);
    QTRY_COMPARE_WITH_TIMEOUT(player->speed(), 1.5, 5000);
    const qint64 atSpeed = service->currentPosition();
    QTRY_VERIFY_WITH_TIMEOUT(service->currentPosition() > atSpeed + 300, 5000);
    QCOMPARE(finished(episodeId), 0);
    QVERIFY(!reportedSeconds(episodeId, since).contains(lengthMs / 1000));
    if (lengthMs > 10000) {
        auto nearEnd = startTask(service->seek(lengthMs - 3000));
        QTRY_VERIFY_WITH_TIMEOUT(nearEnd->done, 5000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(player->processingState() == ProcessingState::Completed
                                 || player->processingState() == ProcessingState::Idle,
                             15000);
    QTRY_COMPARE_WITH_TIMEOUT(finished(episodeId), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!Hook::handlingCompletion(service) && !AudioPlayerService::isUpdate, 5000);
    // One completion: one report of the full length, however many
    // positions the end took.
    const QList<qint64> reports = reportedSeconds(episodeId, since);
    QCOMPARE(reports.count(lengthMs / 1000), 1);
    for (qint64 second : reports)
        QVERIFY2(second <= lengthMs / 1000, qPrintable(QString::number(second)));
}

// ⏭ and ⏮ at 1.5x between an item whose decoded frames are larger (Opus at
// 48 kHz, M4A and Vorbis as floats) and one whose frames are smaller (WAV and
// FLAC as 16-bit at 22 kHz): the speed filter of the new item must start
// empty. With the filter of the item before, the first buffer of the new one
// read through a freed queue and took the process down.
void TestMediaFormats::speedCarriesAcrossFormats_data()
{
    QTest::addColumn<QString>("larger");
    QTest::addColumn<QString>("smaller");
    QTest::addRow("Opus, WAV") << u"opus"_s << u"wav"_s;
    QTest::addRow("M4A, WAV") << u"m4a"_s << u"wav"_s;
    QTest::addRow("Vorbis, FLAC") << u"vorbis"_s << u"flac"_s;
}

void TestMediaFormats::speedCarriesAcrossFormats()
{
    QFETCH(QString, larger);
    QFETCH(QString, smaller);
    QVERIFY(m_server.reset());
    m_token = m_server.tokenFor(u"user/newbie"_s);
    const MediaItem first = episodeItem(u"episode/formats/"_s + larger);
    const MediaItem second = episodeItem(u"episode/formats/"_s + smaller);
    QVERIFY(!first.id.isEmpty() && !second.id.isEmpty());

    auto *player = new GstMediaPlayer;
    AudioPlayerService *service = AudioPlayerService::createForTest(player, &QtClock::instance(), new NullMediaSession);
    auto reset = qScopeGuard([] { AudioPlayerService::resetForTest(); });
    service->setReportSenderForTest([](QVariantMap) -> QCoro::Task<> { co_return; });
    service->setPlaybackSpeed(1.5);
    auto start = startTask(service->playNewQueue({first, second}, 0));
    QTRY_VERIFY_WITH_TIMEOUT(start->done, 15000);
    QVERIFY2(start->error.isEmpty(), qPrintable(start->error));

    // Plays on at 1.5x, a little further each round so the filter holds
    // a different amount of samples at each switch.
    const auto playsAtSpeed = [&](int index, qint64 forMs) {
        QTRY_VERIFY_WITH_TIMEOUT(player->currentIndex() == index && player->playing()
                                     && player->processingState() == ProcessingState::Ready,
                                 10000);
        QCOMPARE(player->speed(), 1.5);
        const qint64 from = service->currentPosition();
        QTRY_VERIFY_WITH_TIMEOUT(service->currentPosition() > from + forMs, 10000);
    };
    for (int round = 0; round < 4; ++round) {
        playsAtSpeed(0, 600 + 170 * round);
        if (QTest::currentTestFailed())
            return;
        auto next = startTask(service->skipToNext());
        QTRY_VERIFY_WITH_TIMEOUT(next->done, 10000);
        playsAtSpeed(1, 400 + 130 * round);
        if (QTest::currentTestFailed())
            return;
        auto previous = startTask(service->skipToPrevious());
        QTRY_VERIFY_WITH_TIMEOUT(previous->done, 10000);
    }
}

QTEST_GUILESS_MAIN(TestMediaFormats)
#include "tst_media_formats.moc"
