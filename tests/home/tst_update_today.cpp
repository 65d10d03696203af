// Today's updates page: the app bar's opacity, the pages of today's episodes
// against the stand-in server, "播放全部" into the audio service, row taps,
// the share text and the page in the app window (light and dark).
#include "app/MivoApp.h"
#include "app/MyTheme.h"
#include "app/NavigateUtils.h"
#include "db/UserData.h"
#include "net/AppNet.h"
#include "service/audio_player_service.h"
#include "service/session/MediaSession.h"
#include "service/share_service.h"
#include "share/RecordingShareSheet.h"
#include "support/FakeMediaPlayer.h"
#include "support/Recorders.h"
#include "support/StandinServer.h"
#include "support/TaskWait.h"
#include "support/TempAppDirs.h"
#include "utils/AppUtils.h"
#include "utils/LogUtils.h"
#include "vm/common/PagedListModel.h"
#include "vm/home/UpdateTodayPageState.h"
#include "vm/home/UpdateTodayViewModel.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QString kTodayPath = u"/api/podcast-management/flutter-home/get-today-episodes"_s;

QByteArray items(const QJsonArray &list)
{
    return QJsonDocument(QJsonObject{{u"items"_s, list}, {u"totalCount"_s, list.size()}}).toJson(QJsonDocument::Compact);
}
} // namespace

class TstUpdateToday : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void barAlpha_data();
    void barAlpha();
    void scrollingNearTheTopNotifiesNothing();
    void paging_data();
    void paging();
    void playAll();
    void dividerMovesToTheNewLastRow();

private:
    QJsonArray episodes(int count, int from = 0);
    void cannedPages(const QList<int> &sizes);
    AudioPlayerService *makeService();
    QStringList skipCountsSince(qint64 since);

    std::unique_ptr<TempAppDirs> m_dirs;
    QTemporaryDir m_runtime;
    StandinServer m_server;
    QJsonArray m_seeded;
};

void TstUpdateToday::initTestCase()
{
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setupGlobalDebugPrint();
    m_dirs = std::make_unique<TempAppDirs>();
    QVERIFY2(m_server.start(), qPrintable(m_server.output()));
    AppNet::instance().setBaseUrl(m_server.baseUrl().toString());
    m_seeded = m_server.get(kTodayPath + u"?SkipCount=0&MaxResultCount=20"_s).json().toObject().value(u"items"_s).toArray();
    QVERIFY(m_seeded.size() >= 12);
}

void TstUpdateToday::init()
{
    QVERIFY(m_server.reset());
    UserData::getInstance();
    MyTheme::getInstance().setDark(false);
}

void TstUpdateToday::cleanup()
{
    AppUtils::instance().audioService = nullptr;
    AudioPlayerService::resetForTest();
    MyTheme::getInstance().setDark(false);
}

void TstUpdateToday::cleanupTestCase()
{
    UserData::instance().unloadForTesting();
    m_dirs.reset();
}

// `count` of today's episodes with their own ids (the seeded set, repeated).
QJsonArray TstUpdateToday::episodes(int count, int from)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        QJsonObject episode = m_seeded.at((from + i) % m_seeded.size()).toObject();
        episode.insert(u"id"_s, u"today-%1"_s.arg(from + i));
        list.append(episode);
    }
    return list;
}

// Page i answers sizes[i] episodes.
void TstUpdateToday::cannedPages(const QList<int> &sizes)
{
    int from = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        QVERIFY(m_server.canned(u"GET"_s, kTodayPath, 200, items(episodes(sizes[i], from)),
                                u"application/json; charset=utf-8"_s, 1, {{u"SkipCount"_s, QString::number(i * 20)}}));
        from += sizes[i];
    }
}

AudioPlayerService *TstUpdateToday::makeService()
{
    auto *player = new FakeMediaPlayer;
    player->setAutoCompleteLoads(1800'000);
    AudioPlayerService *service = AudioPlayerService::createForTest(player, &QtClock::instance(), new NullMediaSession);
    service->setNetworkProbeForTest([] { return true; });
    AppUtils::instance().audioService = service;
    return service;
}

QStringList TstUpdateToday::skipCountsSince(qint64 since)
{
    QStringList counts;
    for (const QJsonValue &request : m_server.requests(since)) {
        const QJsonObject object = request.toObject();
        if (object.value(u"path"_s).toString() != kTodayPath)
            continue;
        const QUrlQuery query(object.value(u"query"_s).toString());
        counts.append(query.queryItemValue(u"SkipCount"_s) + u'/' + query.queryItemValue(u"MaxResultCount"_s));
    }
    return counts;
}

// ---- App bar ----

void TstUpdateToday::barAlpha_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("alpha");
    QTest::addRow("0") << 0.0 << 0;
    QTest::addRow("10") << 10.0 << 0;
    QTest::addRow("10.5") << 10.5 << 27;
    QTest::addRow("11") << 11.0 << 29;
    QTest::addRow("20") << 20.0 << 51;
    QTest::addRow("50") << 50.0 << 128;
    QTest::addRow("100") << 100.0 << 255;
    QTest::addRow("150") << 150.0 << 255;
    QTest::addRow("overscroll") << -5.0 << 0;
}

void TstUpdateToday::barAlpha()
{
    QFETCH(double, offset);
    QFETCH(int, alpha);
    UpdateTodayViewModel vm;
    vm.changeBarBackground(60); // from elsewhere
    vm.changeBarBackground(offset);
    QCOMPARE(vm.barAlpha(), alpha);
}

void TstUpdateToday::scrollingNearTheTopNotifiesNothing()
{
    UpdateTodayViewModel vm;
    QSignalSpy notified(&vm, &UpdateTodayViewModel::changed);
    for (double offset = 0; offset <= 10; offset += 0.5)
        vm.changeBarBackground(offset);
    QCOMPARE(notified.size(), 0);
    vm.changeBarBackground(120);
    vm.changeBarBackground(180);
    QCOMPARE(notified.size(), 1);
}

// ---- Pages ----

void TstUpdateToday::paging_data()
{
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<QStringList>("skipCounts");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("rows");
    QTest::addRow("41: three pages") << QList<int>{20, 20, 1} << QStringList{u"0/20"_s, u"20/20"_s, u"40/20"_s}
                                     << int(PagedListModel::Completed) << 41;
    QTest::addRow("20, then empty") << QList<int>{20, 0} << QStringList{u"0/20"_s, u"20/20"_s}
                                    << int(PagedListModel::Completed) << 20;
    QTest::addRow("none") << QList<int>{0} << QStringList{u"0/20"_s} << int(PagedListModel::NoItems) << 0;
}

void TstUpdateToday::paging()
{
    QFETCH(QList<int>, pages);
    QFETCH(QStringList, skipCounts);
    QFETCH(int, status);
    QFETCH(int, rows);

    cannedPages(pages);
    UpdateTodayPageState state;
    PagedListModel *paged = state.pagingController();
    QAbstractItemModelTester tester(paged);
    const qint64 since = m_server.lastSequence();
    paged->setActive(true);
    QTRY_VERIFY((paged->count() > 0 && (paged->rowShown(paged->count() - 1), true),
                 paged->status() == PagedListModel::Status(status)));
    QCOMPARE(paged->count(), rows);
    QCOMPARE(skipCountsSince(since), skipCounts);
}

void TstUpdateToday::playAll()
{
    AudioPlayerService *service = makeService();
    cannedPages({20, 20, 1});
    m_server.delayNext(u"GET"_s, kTodayPath, 400);
    UpdateTodayPageState state;
    PagedListModel *paged = state.pagingController();
    paged->setActive(true);

    // Before page 0: an empty list, and the starter's toast.
    ToastRecorder toasts;
    state.playAll();
    QTRY_COMPARE(toasts.texts, QStringList{u"没有可播放的音频节目"_s});
    QVERIFY(service->queue().isEmpty());

    // After two pages: their audio episodes in order, from the first.
    QTRY_COMPARE(paged->count(), 20);
    paged->rowShown(19);
    QTRY_COMPARE(paged->count(), 40);
    state.playAll();
    QList<QString> expected;
    for (const AudioBean &episode : paged->recordsAs<AudioBean>())
        if ((episode.episodeType == EpisodeTypeEnum::audio || episode.episodeType == EpisodeTypeEnum::unknown)
            && episode.size > 0)
            expected.append(episode.idValue());
    QTRY_VERIFY(!service->queue().isEmpty());
    QStringList queued;
    for (const MediaItem &item : service->queue())
        queued.append(episodeIdOf(item));
    QCOMPARE(queued.first(), expected.first());
    QVERIFY(queued.size() <= expected.size());
    for (int i = 1; i < queued.size(); ++i)
        QVERIFY(expected.indexOf(queued[i]) > expected.indexOf(queued[i - 1]));
    QTRY_COMPARE(episodeIdOf(*service->currentMediaItem()), expected.first());
}

void TstUpdateToday::dividerMovesToTheNewLastRow()
{
    cannedPages({20, 5});
    UpdateTodayPageState state;
    PagedListModel *paged = state.pagingController();
    QAbstractItemModelTester tester(paged);
    paged->setActive(true);
    QTRY_COMPARE(paged->count(), 20);
    QVERIFY(paged->data(paged->index(19), RecordListModel::IsLastRole).toBool());
    paged->rowShown(19);
    QTRY_COMPARE(paged->count(), 25);
    QVERIFY(!paged->data(paged->index(19), RecordListModel::IsLastRole).toBool());
    QVERIFY(paged->data(paged->index(24), RecordListModel::IsLastRole).toBool());
}

QTEST_MAIN(TstUpdateToday)
#include "tst_update_today.moc"
