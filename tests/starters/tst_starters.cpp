// Starting a queue from a tapped row of a list: the queued episodes, the
// start index, the toasts and the pushed route.
#include "EntryPointFixture.h"
#include "nav/AppRouter.h"
#include "nav/Navigator.h"
#include "playback/AudioServiceRig.h"
#include "vm/common/EpisodeNavigationUtils.h"

using namespace Qt::StringLiterals;

namespace {

AudioBean episode(const QString &id, EpisodeTypeEnum::Value type, qint64 size = 1000)
{
    return AudioBean{.name = u"节目"_s + id, .size = size, .fullUrl = u"http://h/"_s + id + u".mp3"_s,
                     .id = id, .episodeType = type};
}

constexpr auto A = EpisodeTypeEnum::audio;
constexpr auto V = EpisodeTypeEnum::video;

} // namespace

class TstStarters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void starters_data();
    void starters();

private:
    bool runUntil(const std::function<bool()> &condition);

    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<AudioServiceRig> m_rig;
};

void TstStarters::initTestCase()
{
    AppRouter::initialize();
}

// Runs before each data row, so no row sees the pages, calls or queue of the one before it.
void TstStarters::init()
{
    m_navigator = std::make_unique<Navigator>();
    m_navigator->attach();
    m_navigator->start();
    m_rig = std::make_unique<AudioServiceRig>();
    // Without this the fake player's setSources stays suspended until the test completes the load
    // by hand.
    m_rig->player->setAutoCompleteLoads(600000);
    AppUtils::instance().audioService = m_rig->service;
}

void TstStarters::cleanup()
{
    // The application-wide pointer is cleared before the rig that supplied it goes away.
    AppUtils::instance().audioService = nullptr;
    m_rig.reset();
    m_navigator->detach();
    m_navigator.reset();
}

// Event loop and manual clock move together, up to 5 ms of events and then 10 on the clock per
// turn, so work waiting on either can proceed. The deadline counts real time, and the condition is
// evaluated once more at the end to give the result.
bool TstStarters::runUntil(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(10000);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        m_rig->clock.advance(10);
    }
    return condition();
}

void TstStarters::starters_data()
{
    QTest::addColumn<QList<AudioBean>>("episodes");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("direct");     // startNewPlayback instead of the list entry point
    QTest::addColumn<bool>("service");
    QTest::addColumn<QStringList>("queue"); // queued episode ids; empty: nothing queued
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("route");     // empty: nothing pushed
    QTest::addColumn<QStringList>("toasts");

    // The video in front makes list positions and queue positions differ by one.
    const QList<AudioBean> mixed{episode(u"v"_s, V), episode(u"a1"_s, A), episode(u"a2"_s, A)};
    // Two rules in one list: z is dropped for its size, while c stays in the queue although its
    // type is unknown.
    const QList<AudioBean> firstEmpty{episode(u"z"_s, A, 0), episode(u"b"_s, A), episode(u"c"_s, EpisodeTypeEnum::unknown)};
    const QList<AudioBean> nonAudio{episode(u"v"_s, V), episode(u"t"_s, EpisodeTypeEnum::article),
                                    episode(u"i"_s, EpisodeTypeEnum::image), episode(u"o"_s, EpisodeTypeEnum::other)};
    const QList<AudioBean> allEmpty{episode(u"x"_s, A, 0), episode(u"y"_s, A, 0)};

    QTest::addRow("empty list") << QList<AudioBean>{} << 0 << false << true << QStringList{} << 0 << QString()
                                << QStringList{u"没有更多节目"_s};
    // Dropping the video shifts the tapped a2 from list index 2 to queue index 1.
    QTest::addRow("[video, audio, audio] tapped at 2")
        << mixed << 2 << false << true << QStringList{u"a1"_s, u"a2"_s} << 1 << u"/play/audio"_s << QStringList{};
    // A tapped video opens its own page and leaves the audio queue alone.
    QTest::addRow("[video, audio, audio] tapped at 0")
        << mixed << 0 << false << true << QStringList{} << 0 << u"/play/video"_s << QStringList{};
    QTest::addRow("all non-audio passed directly")
        << nonAudio << 0 << true << true << QStringList{} << 0 << QString()
        << QStringList{u"没有可播放的音频节目"_s};
    // The toast names z although c was tapped: a dropped episode is reported wherever it stands.
    // Index 2 becomes 1 in the queue.
    QTest::addRow("first of three at size 0, tap on the third")
        << firstEmpty << 2 << false << true << QStringList{u"b"_s, u"c"_s} << 1 << u"/play/audio"_s
        << QStringList{u"节目z当前资源不可播放"_s};
    // The tapped episode is not in the queue, so the start falls back to 0, which is b.
    QTest::addRow("tap on the dropped episode")
        << firstEmpty << 0 << false << true << QStringList{u"b"_s, u"c"_s} << 0 << u"/play/audio"_s
        << QStringList{u"节目z当前资源不可播放"_s};
    // One toast for each dropped episode, in list order, and no page once nothing is left.
    QTest::addRow("every episode at size 0")
        << allEmpty << 1 << false << true << QStringList{} << 0 << QString()
        << QStringList{u"节目x当前资源不可播放"_s, u"节目y当前资源不可播放"_s};
    // Passed directly, index 3 of a list of three starts at 0; through the list entry point the
    // same index only brings a toast, as the last row shows.
    QTest::addRow("index equal to the length")
        << mixed << 3 << true << true << QStringList{u"a1"_s, u"a2"_s} << 0 << u"/play/audio"_s << QStringList{};
    QTest::addRow("tapped video passed directly")
        << mixed << 0 << true << true << QStringList{u"a1"_s, u"a2"_s} << 0 << u"/play/audio"_s << QStringList{};
    // The page still opens without a service; only the queue is missing.
    QTest::addRow("no audio service")
        << mixed << 1 << false << false << QStringList{} << 0 << u"/play/audio"_s << QStringList{};
    QTest::addRow("index -1") << mixed << -1 << false << true << QStringList{} << 0 << QString()
                              << QStringList{u"没有更多节目"_s};
    QTest::addRow("index past the end") << mixed << 3 << false << true << QStringList{} << 0 << QString()
                                        << QStringList{u"没有更多节目"_s};
}

void TstStarters::starters()
{
    QFETCH(QList<AudioBean>, episodes);
    QFETCH(int, index);
    QFETCH(bool, direct);
    QFETCH(bool, service);
    QFETCH(QStringList, queue);
    QFETCH(int, start);
    QFETCH(QString, route);
    QFETCH(QStringList, toasts);

    // Only the app's pointer is cleared. The rig stays alive, so the checks below can still ask
    // its player and queue whether anything arrived.
    if (!service)
        AppUtils::instance().audioService = nullptr;
    ToastLog toastLog;
    if (direct)
        AppUtils::instance().startNewPlayback(episodes, index);
    else
        EpisodeNavigationUtils::navigateToEpisodeList(episodes, index);

    // Toasts and route are compared without turning the event loop, so both must be there when the
    // call returns.
    QCOMPARE(toastLog.texts(), toasts);
    if (route.isEmpty()) {
        QCOMPARE(m_navigator->depth(), 1);
    } else {
        QCOMPARE(m_navigator->depth(), 2);
        QCOMPARE(m_navigator->current()->location(), route);
        if (route == u"/play/video"_s)
            QCOMPARE(m_navigator->current()->argument().toMap().value(u"episode"_s).value<AudioBean>(), episodes.at(index));
    }
    // One turn of the event loop gives a queue start already posted the chance to show up before
    // its absence is checked.
    if (queue.isEmpty()) {
        QCoreApplication::processEvents();
        QCOMPARE(m_rig->player->calls().filter(u"setSources"_s), QStringList{});
        QCOMPARE(m_rig->service->queue(), QList<MediaItem>{});
        return;
    }
    // The queue starts without being awaited.
    QVERIFY(runUntil([this] { return m_rig->player->calls().contains(u"play"_s); }));
    QCOMPARE(episodeIds(m_rig->service->queue()), queue);
    // Comparing the whole filtered list also rules out a second load. For a1 and a2 started at 1
    // the one entry is "setSources(2,@1)".
    QCOMPARE(m_rig->player->calls().filter(u"setSources"_s),
             QStringList{u"setSources(%1,@%2)"_s.arg(queue.size()).arg(start)});
    QCOMPARE(episodeIdOf(*m_rig->service->currentMediaItem()), queue.at(start));
}

QTEST_MAIN(TstStarters)
#include "tst_starters.moc"
