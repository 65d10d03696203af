// What moves on screen when nothing should: a page under another one keeps
// no animation running (the home's turning cover and banner carousel, the
// player's cover), and a list's spinners turn only while a request is out.
// Every step of a running animation redraws the window. And what a page holds
// while it rests: its network pictures are decoded at the size they are shown,
// not at the largest size a view of their kind may take.
#include "../playback/AudioServiceRig.h"
#include "../program/ProgrammeShapes.h"
#include "nav/NavigateUtils.h"
#include "service/session/MediaSession.h"
#include "support/AppSignIn.h"
#include "support/PageRig.h"
#include "support/TaskWait.h"
#include "ui/AppLifecycle.h"
#include "ui/RoundedNetworkImage.h"
#include "ui/WindowShown.h"
#include "utils/AppUtils.h"
#include "vm/common/PagedListModel.h"
#include "vm/home/BannerWidgetState.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<bool> finished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

// "Owner/objectName (class)" of each animation, repeating timer or cover clock that runs
// (and is not paused) inside an item that is not visible.
void hiddenRunners(QQuickItem *item, bool hiddenAbove, QStringList &out)
{
    const bool hidden = hiddenAbove || !item->isVisible();
    if (hidden) {
        for (QObject *child : item->children()) {
            const char *kind = child->metaObject()->className();
            const bool animation = child->inherits("QQuickAbstractAnimation");
            const bool repeatingTimer = child->inherits("QQmlTimer") && child->property("repeat").toBool();
            // A turning cover's clock: its own timer runs while "running".
            const bool coverClock = child->inherits("CoverTurner");
            if (!animation && !repeatingTimer && !coverClock)
                continue;
            if (child->property("running").toBool() && !child->property("paused").toBool()) {
                out << (item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                     : item->objectName())
                           + u" ("_s + QString::fromLatin1(kind) + u')';
            }
        }
    }
    for (QQuickItem *child : item->childItems())
        hiddenRunners(child, hidden, out);
}

QStringList hiddenRunners(QQuickWindow *window)
{
    QStringList out;
    hiddenRunners(window->contentItem(), false, out);
    return out;
}

// The network pictures drawn in an item, a list's rows included (a row has
// no QObject parent, only its parent item).
void networkPictures(QQuickItem *item, QList<RoundedNetworkImage *> &out)
{
    if (auto *picture = qobject_cast<RoundedNetworkImage *>(item))
        out << picture;
    for (QQuickItem *child : item->childItems())
        networkPictures(child, out);
}

QList<RoundedNetworkImage *> networkPictures(QQuickItem *item)
{
    QList<RoundedNetworkImage *> out;
    networkPictures(item, out);
    return out;
}

// "objectName WxH in a box of WxH" of each shown network picture decoded
// larger than its box needs: more pixels than cover the box (in device
// pixels) in both directions. `checked` counts the pictures looked at.
QStringList oversizedPictures(QQuickItem *page, int &checked)
{
    QStringList out;
    checked = 0;
    for (auto *picture : networkPictures(page)) {
        if (!picture->isVisible() || picture->status() != RoundedNetworkImage::Ready || picture->width() < 1)
            continue;
        ++checked;
        const qreal ratio = picture->window() ? picture->window()->effectiveDevicePixelRatio() : 1.0;
        const QSize box(qCeil(qFloor(picture->width()) * ratio), qCeil(qFloor(picture->height()) * ratio));
        const QSize got = picture->pictureSize();
        if (got.width() > box.width() + 1 && got.height() > box.height() + 1) {
            QQuickItem *named = picture;
            while (named && named->objectName().isEmpty())
                named = named->parentItem();
            out << (named ? named->objectName() : u"?"_s) + u' ' + QString::number(got.width()) + u'x'
                    + QString::number(got.height()) + u" in a box of "_s + QString::number(box.width()) + u'x'
                    + QString::number(box.height());
        }
    }
    return out;
}

// Counts the ticks of Qt's animation clock (the timer that advances every
// running animation, about sixty a second) while it lives.
class AnimationTicks : public QObject
{
public:
    AnimationTicks() { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer && qstrcmp(watched->metaObject()->className(), "QDefaultAnimationDriver") == 0)
            ++count;
        return false;
    }
};

// The turning spinner's animator inside a StrokeSpinner.
bool spinnerTurns(QQuickItem *spinner)
{
    return spinner && spinner->property("running").toBool() && spinner->isVisible();
}
} // namespace

class TstIdleDrawing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void homeUnderAPageStandsStill();
    void carouselGoesOnAfterAPageVisitWithoutFocus();
    void playerUnderAPageStandsStill();
    void playerCoverStepsWithThePosition();
    void programmeListSpinnerOnlyWhileAsking();
    void pagedListSpinnerOnlyWhileAsking();
    void softwareProgrammeHeaderBuildsNoBlur();
    void hiddenProgressStandsStill_data();
    void hiddenProgressStandsStill();
    void shownPositionIsTheMomentsOnReturn_data();
    void shownPositionIsTheMomentsOnReturn();
    void unshownWindowStandsStill_data();
    void unshownWindowStandsStill();
    void spinnerEndedUnshownStandsStill_data();
    void spinnerEndedUnshownStandsStill();
    void picturesDecodedAtTheirShownSize_data();
    void picturesDecodedAtTheirShownSize();
    void picturesHeldOnce_data();
    void picturesHeldOnce();

private:
    AudioPlayerService *playSomething(const QString &coverPath = {});
    QQuickItem *homeFrame() const;
    // What a row of the position tables opened: the page at its "location",
    // its "item" that shows the position, and that item's "property".
    struct ShownPosition
    {
        AudioPlayerService *service = nullptr;
        QQuickItem *page = nullptr;
        QQuickItem *shown = nullptr;
        QByteArray property;
    };
    // Plays at 60 s and opens the current row's page; fails the test where
    // it cannot.
    void showPosition(ShownPosition &at);
    // A fresh app in a window of `size`, playing, with `location` ("/" for
    // the home) open and no picture in the memory cache; null on trouble.
    QQuickItem *openWithPictures(const QString &location, QSize size);
    // The app started over the playing service, with the player page open on
    // the home; null on trouble.
    QQuickItem *openPlayerPage();

    PageRig m_rig;
    FakeMediaPlayer *m_player = nullptr;
};

void TstIdleDrawing::initTestCase()
{
    QVERIFY2(m_rig.startServer(), qPrintable(m_rig.server.output()));
}

void TstIdleDrawing::init()
{
    QVERIFY(m_rig.server.reset());
    signOutApp();
}

void TstIdleDrawing::cleanup()
{
    m_rig.stopApp();
    AppUtils::instance().audioService = nullptr;
    AudioPlayerService::resetForTest();
    m_player = nullptr;
}

void TstIdleDrawing::cleanupTestCase()
{
    m_rig.stop();
}

// The service on the fake player, playing an episode of programme 1 (with the
// stand-in's picture at coverPath as its cover, if given).
AudioPlayerService *TstIdleDrawing::playSomething(const QString &coverPath)
{
    m_player = new FakeMediaPlayer;
    m_player->setAutoCompleteLoads(600'000);
    AudioPlayerService *service = AudioPlayerService::createForTest(m_player, &QtClock::instance(), new NullMediaSession);
    service->setNetworkProbeForTest([] { return true; });
    AppUtils::instance().audioService = service;
    MediaItem item = testItem(StandinServer::seedId(u"episode/1/45"_s), u"静夜思"_s, 600);
    item.extras.insert(MediaItemKeys::playingPodcastId, StandinServer::seedId(u"podcast/1"_s));
    if (!coverPath.isEmpty())
        item.extras.insert(MediaItemKeys::playingAlbumIcon, m_rig.server.url(coverPath).toString());
    if (!waitTask(finished(service->playNewQueue({item}, 0))))
        return nullptr;
    return service;
}

void TstIdleDrawing::showPosition(ShownPosition &at)
{
    QFETCH(QString, location);
    QFETCH(QString, item);
    QFETCH(QByteArray, property);
    at.property = property;
    const QString programme = makeProgramme(m_rig.server, u"test-programme/3"_s, 3);
    at.service = playSomething();
    QVERIFY(at.service);
    m_player->setPosition(60'000);
    QVERIFY(m_rig.startApp());
    QVERIFY(m_rig.home());
    // The home restores the device's play history over the queue once; under
    // load its answer came after the row had played and moved the position,
    // and took the position back to the restored item's start.
    QObject *home = homeFrame() ? homeFrame()->property("viewModel").value<QObject *>() : nullptr;
    QVERIFY(home);
    QTRY_VERIFY_WITH_TIMEOUT(home->property("historyLoaded").toBool(), 20000);
    at.page = location == u"/"_s ? homeFrame() : m_rig.open(location, QVariantMap{{u"CategoryId"_s, programme}});
    QVERIFY(at.page);
    at.shown = at.page->findChild<QQuickItem *>(item);
    QVERIFY(at.shown);
    QTRY_VERIFY(at.shown->isVisible());
}

QQuickItem *TstIdleDrawing::openPlayerPage()
{
    if (!m_rig.startApp() || !m_rig.home())
        return nullptr;
    return m_rig.open(u"/play/audio"_s);
}

QQuickItem *TstIdleDrawing::homeFrame() const
{
    QQuickItem *page = m_rig.currentPage();
    return page && page->objectName() == u"HomeParentPage"_s ? page : nullptr;
}

void TstIdleDrawing::homeUnderAPageStandsStill()
{
    AudioPlayerService *service = playSomething();
    QVERIFY(service);
    QVERIFY(m_rig.startApp());
    QVERIFY(m_rig.home());
    QQuickItem *frame = homeFrame();
    QVERIFY(frame);
    auto *button = frame->findChild<QQuickItem *>(u"homePlayButton"_s);
    auto *cover = frame->findChild<QQuickItem *>(u"playCover"_s);
    QVERIFY(button && cover);
    QTRY_VERIFY(service->isPlaying());
    // On top: the cover turns and the banners advance.
    QTRY_VERIFY(cover->rotation() > 0.5);
    QTRY_VERIFY(frame->findChild<BannerWidgetState *>() && frame->findChild<BannerWidgetState *>()->timerActive());
    auto *banner = frame->findChild<BannerWidgetState *>();

    QVERIFY(m_rig.open(u"/mine/setting"_s));
    QTRY_VERIFY(!frame->isVisible());
    QTRY_VERIFY(!button->property("rotationTicking").toBool());
    QVERIFY(!banner->timerActive());
    QTRY_COMPARE(hiddenRunners(m_rig.window()), QStringList());
    // It stands while the page is on top.
    const qreal stood = cover->rotation();
    QVERIFY(!QTest::qWaitFor([&] { return cover->rotation() != stood; }, 300));

    // Back on top: it goes on from where it stood.
    NavigateUtils::instance().pop();
    QTRY_VERIFY(frame->isVisible() && m_rig.settled());
    QTRY_VERIFY(cover->rotation() > stood);
    QVERIFY(cover->rotation() < stood + 90);
    QTRY_VERIFY(banner->timerActive());
    QVERIFY(waitTask(finished(service->pause())));
}

// An app started without focus advances its banners (nothing has told the
// carousel to stop); a page visit and back must leave it so.
void TstIdleDrawing::carouselGoesOnAfterAPageVisitWithoutFocus()
{
    // The offscreen platform activates every window it shows; a desktop that
    // leaves the focus elsewhere never tells the app it became active.
    AppLifecycle &lifecycle = AppLifecycle::instance();
    lifecycle.handleApplicationState(Qt::ApplicationInactive);
    QObject::disconnect(qApp, &QGuiApplication::applicationStateChanged, &lifecycle, nullptr);
    auto resume = qScopeGuard([&lifecycle] {
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &lifecycle,
                         &AppLifecycle::handleApplicationState);
        lifecycle.handleApplicationState(Qt::ApplicationActive);
    });
    QVERIFY(m_rig.startApp());
    QVERIFY(m_rig.home());
    QQuickItem *frame = homeFrame();
    QVERIFY(frame);
    QTRY_VERIFY(frame->findChild<BannerWidgetState *>() && frame->findChild<BannerWidgetState *>()->timerActive());
    auto *banner = frame->findChild<BannerWidgetState *>();
    QCOMPARE(lifecycle.state(), AppLifecycleState::inactive);

    QVERIFY(m_rig.open(u"/mine/setting"_s));
    QTRY_VERIFY(!frame->isVisible());
    QVERIFY(!banner->timerActive());
    NavigateUtils::instance().pop();
    QTRY_VERIFY(frame->isVisible() && m_rig.settled());
    QTRY_VERIFY(banner->timerActive());
    QCOMPARE(lifecycle.state(), AppLifecycleState::inactive);
    // Losing the focus it never had, or any other stop, still stops it.
    lifecycle.handleApplicationState(Qt::ApplicationInactive);
    QVERIFY(!banner->timerActive());
}

void TstIdleDrawing::playerUnderAPageStandsStill()
{
    AudioPlayerService *service = playSomething();
    QVERIFY(service);
    m_player->runPositionClock(250);
    QQuickItem *page = openPlayerPage();
    QVERIFY(page);
    auto *head = page->findChild<QQuickItem *>(u"playerHead"_s);
    QVERIFY(head);
    QTRY_VERIFY(service->isPlaying());
    QTRY_VERIFY(head->property("rotationRunning").toBool() && !head->property("rotationPaused").toBool());
    QTRY_VERIFY(head->property("turns").toDouble() > 0.001);
    // Nothing under the player page turns either (the home's cover is under it).
    QTRY_COMPARE(hiddenRunners(m_rig.window()), QStringList());

    QVERIFY(m_rig.open(u"/mine/setting"_s));
    QTRY_VERIFY(!page->isVisible());
    QTRY_VERIFY(head->property("rotationPaused").toBool());
    QTRY_COMPARE(hiddenRunners(m_rig.window()), QStringList());
    const double stood = head->property("turns").toDouble();
    QVERIFY(!QTest::qWaitFor([&] { return head->property("turns").toDouble() != stood; }, 300));

    NavigateUtils::instance().pop();
    QTRY_VERIFY(page->isVisible() && m_rig.settled());
    QTRY_VERIFY(!head->property("rotationPaused").toBool());
    QTRY_VERIFY(head->property("turns").toDouble() > stood);
    QVERIFY(waitTask(finished(service->pause())));
}

// The player's cover steps when the position moves, in the same turn of the
// event loop as the time and the slider, so it adds no frame of its own; it
// stands while the position does.
void TstIdleDrawing::playerCoverStepsWithThePosition()
{
    AudioPlayerService *service = playSomething();
    QVERIFY(service);
    QQuickItem *page = openPlayerPage();
    QVERIFY(page);
    auto *cover = page->findChild<QQuickItem *>(u"discCover"_s);
    auto *label = page->findChild<QQuickItem *>(u"positionLabel"_s);
    QVERIFY(cover && label);
    QTRY_VERIFY(service->isPlaying() && cover->isVisible() && m_rig.settled());

    // Each step of the cover, with the position the player had reported then.
    QList<qint64> reportedAtStep;
    QObject::connect(cover, &QQuickItem::rotationChanged, label,
                     [&] { reportedAtStep << service->currentPosition(); });
    QVERIFY(!QTest::qWaitFor([&] { return !reportedAtStep.isEmpty(); }, 600));

    // One step at each report, none between; the time moves in the same turn.
    QList<qint64> reported;
    for (qint64 at = 61'000; at <= 66'000; at += 1000) {
        const QString before = label->property("text").toString();
        m_player->setPosition(at);
        QCOMPARE(reportedAtStep.size(), reported.size() + 1);
        QVERIFY(label->property("text").toString() != before);
        reported << at;
        QTest::qWait(150);
    }
    QCOMPARE(reportedAtStep, reported);
    QVERIFY(cover->rotation() > 0);

    // Paused, it stands, and a seek while paused does not turn it.
    QVERIFY(waitTask(finished(service->pause())));
    const qreal stood = cover->rotation();
    m_player->setPosition(90'000);
    QVERIFY(!QTest::qWaitFor([&] { return cover->rotation() != stood; }, 300));
}

// The programme page's episodes: 25, asked 10 at a time.
void TstIdleDrawing::programmeListSpinnerOnlyWhileAsking()
{
    const QString programme = makeProgramme(m_rig.server, u"test-programme/25"_s, 25);
    QVERIFY(m_rig.startApp());
    QVERIFY(m_rig.home());
    const QString episodes = u"/api/podcast-management/episode/flutter"_s;
    // The second page is held: the spinner turns while it is out.
    QVERIFY(m_rig.server.delayNext(u"GET"_s, episodes, 1500, 1, QJsonObject{{u"SkipCount"_s, 10}}));
    QQuickItem *page = m_rig.open(u"/program/details"_s, QVariantMap{{u"CategoryId"_s, programme}});
    QVERIFY(page);
    auto *list = page->findChild<QQuickItem *>(u"program_details_episodes"_s);
    QVERIFY(list);
    QTRY_COMPARE(list->property("count").toInt(), 10);
    auto *spinner = PageRig::statusItem(list, u"nextPageSpinner"_s);
    QVERIFY(spinner);
    // With rows shown and the next page not asked, nothing turns.
    QTRY_VERIFY(!list->property("listLoading").toBool());
    QVERIFY(list->property("hasMore").toBool());
    QVERIFY(!spinner->property("running").toBool());

    // At the end the next page is asked (held by the server): it turns
    // while the page is out, and stands again once the rows are in.
    const qint64 since = m_rig.server.lastSequence();
    QVERIFY(PageRig::scrollUntil(list, [&] { return spinnerTurns(spinner); }));
    QCOMPARE(list->property("count").toInt(), 10);
    QTRY_COMPARE(list->property("count").toInt(), 20);
    QTRY_VERIFY(!spinner->property("running").toBool());
    QCOMPARE(m_rig.requestCount(episodes, since), 1);
}

// A paged list (the subscriptions, 60 of them, 10 a page).
void TstIdleDrawing::pagedListSpinnerOnlyWhileAsking()
{
    QVERIFY(m_rig.startApp());
    QVERIFY(m_rig.home());
    const QString user = StandinServer::seedId(u"user/newbie"_s);
    QVERIFY(m_rig.server.execSql(u"INSERT INTO subscriptions (id, user_id, podcast_id, subscribed_at) "
                                 "SELECT 'sub-' || id, ?, id, '2026-01-01T00:00:00Z' FROM podcasts ORDER BY id LIMIT 60"_s,
                                 {user})
            > 30);
    signInAs(m_rig.server, u"user/newbie"_s);
    QQuickItem *page = m_rig.open(u"/mine/subscription"_s);
    QVERIFY(page);
    auto *list = PageRig::child<QQuickItem>(page, u"subscriptionList"_s);
    QVERIFY(list);
    auto *model = list->property("model").value<PagedListModel *>();
    QVERIFY(model);
    QTRY_VERIFY(model->status() == PagedListModel::Ongoing && !model->property("loading").toBool());
    QQuickItem *spinner = PageRig::statusItem(list, u"nextPageSpinner"_s);
    QVERIFY(spinner);
    QVERIFY(spinner->isVisible());
    // Shown, but no request out: it stands.
    QVERIFY(!spinner->property("running").toBool());

    QVERIFY(m_rig.server.delayNext(u"GET"_s, u"/api/subscription/flutter/mine"_s, 1500));
    QVERIFY(PageRig::scrollUntil(list, [&] { return model->property("loading").toBool(); }));
    QVERIFY(spinnerTurns(spinner));
    QTRY_VERIFY(!model->property("loading").toBool());
    QTRY_VERIFY(!spinner->property("running").toBool());
}

// The software renderer draws no shader effect: the programme header shows
// its plain banner, and opening the page loads neither the effects module nor
// the GL stack and shader tools it would bring.
void TstIdleDrawing::softwareProgrammeHeaderBuildsNoBlur()
{
    const auto mapped = [] {
        QFile maps(u"/proc/self/maps"_s);
        if (!maps.open(QIODevice::ReadOnly))
            return QStringList{u"?"_s};
        QStringList out;
        const QByteArray text = maps.readAll();
        for (const char *library : {"qtgraphicaleffects", "Qt6ShaderTools", "libLLVM"})
            if (text.contains(library))
                out << QString::fromLatin1(library);
        return out;
    };
    const QString programme = makeProgramme(m_rig.server, u"test-programme/3"_s, 3);
    QVERIFY(m_rig.startApp());
    QVERIFY(m_rig.home());
    QCOMPARE(mapped(), QStringList());
    QQuickItem *page = m_rig.open(u"/program/details"_s, QVariantMap{{u"CategoryId"_s, programme}});
    QVERIFY(page);
    auto *banner = page->findChild<QQuickItem *>(u"programBanner"_s);
    QVERIFY(banner);
    QTRY_VERIFY(banner->isVisible());
    QStringList blurs;
    for (QObject *object : page->findChildren<QObject *>())
        if (QByteArray(object->metaObject()->className()).contains("GaussianBlur"))
            blurs << QString::fromLatin1(object->metaObject()->className());
    QCOMPARE(blurs, QStringList());
    QCOMPARE(mapped(), QStringList());
}

// What shows the playing position (the home's ring, the mini bar's line, the
// player's slider and time) follows it only while its page is on top: under
// another page each position report would redraw the window for nothing.
// Back on top it shows the position reached meanwhile.
void TstIdleDrawing::hiddenProgressStandsStill_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QByteArray>("property");
    QTest::addRow("home ring") << u"/"_s << u"progressRing"_s << QByteArray("fraction");
    QTest::addRow("mini bar line") << u"/program/details"_s << u"progressLine"_s << QByteArray("width");
    QTest::addRow("player slider") << u"/play/audio"_s << u"positionSlider"_s << QByteArray("value");
    QTest::addRow("player time") << u"/play/audio"_s << u"positionLabel"_s << QByteArray("text");
}

void TstIdleDrawing::hiddenProgressStandsStill()
{
    ShownPosition at;
    showPosition(at);
    if (QTest::currentTestFailed())
        return;
    const auto &[service, page, shown, property] = at;
    // On top it follows the position.
    QVariant before = shown->property(property);
    m_player->setPosition(120'000);
    QTRY_VERIFY(shown->property(property) != before);

    QVERIFY(m_rig.open(u"/mine/setting"_s));
    QTRY_VERIFY(!page->isVisible());
    before = shown->property(property);
    for (qint64 at = 180'000; at <= 300'000; at += 30'000)
        m_player->setPosition(at);
    QTRY_COMPARE(service->currentPosition(), 300'000);
    QCoreApplication::processEvents();
    QCOMPARE(shown->property(property), before);

    NavigateUtils::instance().pop();
    QTRY_VERIFY(page->isVisible() && m_rig.settled());
    QTRY_VERIFY(shown->property(property) != before);
    QVERIFY(waitTask(finished(service->pause())));
}

// The player reports the position at the drawn rate only while something on
// screen shows it; under another page it reports only as often as the item's
// end needs, so the position moves on without reports. Back on top, what
// shows it shows the position of that moment at once, not the last report.
void TstIdleDrawing::shownPositionIsTheMomentsOnReturn_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("atHalf"); // what it shows at 300 s of 600
    QTest::addRow("home ring") << u"/"_s << u"progressRing"_s << QByteArray("fraction") << QVariant(0.5);
    QTest::addRow("mini bar line") << u"/program/details"_s << u"progressLine"_s << QByteArray("width") << QVariant();
    QTest::addRow("player time") << u"/play/audio"_s << u"positionLabel"_s << QByteArray("text")
                                 << QVariant(u"05:00"_s);
}

void TstIdleDrawing::shownPositionIsTheMomentsOnReturn()
{
    QFETCH(QVariant, atHalf);
    ShownPosition at;
    showPosition(at);
    if (QTest::currentTestFailed())
        return;
    const auto &[service, page, shown, property] = at;
    if (!atHalf.isValid()) // the line spans the bar at the whole length
        atHalf = QVariant(qRound(shown->parentItem()->width() * 0.5) * 1.0);
    QVERIFY(m_player->positionShown());

    QVERIFY(m_rig.open(u"/mine/setting"_s));
    QTRY_VERIFY(!page->isVisible());
    QTRY_VERIFY(!m_player->positionShown());
    m_player->movePositionSilently(300'000);

    NavigateUtils::instance().pop();
    QTRY_VERIFY(page->isVisible());
    QVERIFY(m_player->positionShown());
    QCOMPARE(shown->property(property), atHalf);
    QVERIFY(waitTask(finished(service->pause())));
}

// A window minimised or unmapped (another workspace) shows nothing: what
// shows the position stops following it, the player reports it only as
// often as the item's end needs, and the turning covers stand. Shown again,
// each shows the position of that moment at once and turns on.
void TstIdleDrawing::unshownWindowStandsStill_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("atHalf"); // what it shows at 300 s of 600
    QTest::addColumn<QString>("turner"); // the item whose cover turns
    QTest::addColumn<bool>("minimised"); // else unmapped
    for (const bool minimised : {true, false}) {
        const char *how = minimised ? "minimised" : "unmapped";
        QTest::addRow("home ring, %s", how) << u"/"_s << u"progressRing"_s << QByteArray("fraction") << QVariant(0.5)
                                            << u"homePlayButton"_s << minimised;
        QTest::addRow("mini bar line, %s", how) << u"/program/details"_s << u"progressLine"_s << QByteArray("width")
                                                << QVariant() << u"botPlayWidget"_s << minimised;
        QTest::addRow("player time, %s", how) << u"/play/audio"_s << u"positionLabel"_s << QByteArray("text")
                                              << QVariant(u"05:00"_s) << u"playerHead"_s << minimised;
    }
}

void TstIdleDrawing::unshownWindowStandsStill()
{
    QFETCH(QVariant, atHalf);
    QFETCH(QString, turner);
    QFETCH(bool, minimised);
    ShownPosition at;
    showPosition(at);
    if (QTest::currentTestFailed())
        return;
    const auto &[service, page, shown, property] = at;
    if (!atHalf.isValid()) // the line spans the bar's column at the whole length
        atHalf = QVariant(qRound(shown->parentItem()->width() * 0.5) * 1.0);
    QQuickWindow *window = m_rig.window();
    // The cover's clock (a CoverTurner) inside the item.
    QObject *clock = nullptr;
    if (auto *owner = page->findChild<QQuickItem *>(turner)) {
        for (QObject *child : owner->findChildren<QObject *>(Qt::FindDirectChildrenOnly))
            if (child->property("turning").isValid())
                clock = child;
    }
    QVERIFY2(clock, qPrintable(turner));
    const auto turning = [clock] { return clock->property("turning").toBool(); };
    // The home may have restored the device's play history over the queue,
    // paused, as the app does at its start.
    if (!service->isPlaying())
        QVERIFY(waitTask(finished(service->play())));
    QTRY_VERIFY(m_player->positionShown());
    QTRY_VERIFY(turning());

    if (minimised)
        window->showMinimized();
    else
        window->hide();
    QTRY_VERIFY(!m_player->positionShown());
    QTRY_VERIFY(!turning());
    const QVariant before = shown->property(property);
    for (qint64 at = 120'000; at <= 240'000; at += 30'000)
        m_player->setPosition(at);
    QTRY_COMPARE(service->currentPosition(), 240'000);
    QCoreApplication::processEvents();
    QCOMPARE(shown->property(property), before);
    m_player->movePositionSilently(300'000);

    window->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY(m_player->positionShown());
    QCOMPARE(shown->property(property), atHalf);
    QTRY_VERIFY(turning());
    QVERIFY(waitTask(finished(service->pause())));
}

void TstIdleDrawing::spinnerEndedUnshownStandsStill_data()
{
    QTest::addColumn<bool>("minimised"); // else unmapped
    QTest::newRow("minimised") << true;
    QTest::newRow("unmapped") << false;
}

// A spinner turning when the window goes off screen, whose wait ends while
// it is off (the player's stream buffering, then ready): nothing turns on
// after it, and nothing runs until the window shows again. A scene-graph
// animator stops only at the window's next frame, so its clock went on
// ticking sixty times a second while the window was minimised or unmapped.
void TstIdleDrawing::spinnerEndedUnshownStandsStill()
{
    QFETCH(bool, minimised);
    AudioPlayerService *service = playSomething();
    QVERIFY(service);
    QQuickItem *page = openPlayerPage();
    QVERIFY(page);
    auto *spinner = page->findChild<QQuickItem *>(u"playSpinner"_s);
    QVERIFY(spinner);
    // The home may have restored the device's play history over the queue,
    // paused, as the app does at its start.
    if (!service->isPlaying())
        QVERIFY(waitTask(finished(service->play())));
    m_player->setBuffering();
    QTRY_VERIFY(spinner->isVisible());
    QQuickWindow *window = m_rig.window();
    // Drawn turning.
    int frames = 0;
    auto counting = connect(window, &QQuickWindow::frameSwapped, this, [&] { ++frames; });
    QTRY_VERIFY(frames >= 3);
    disconnect(counting);

    if (minimised)
        window->showMinimized();
    else
        window->hide();
    QTRY_VERIFY(!WindowShown::isShown(window));
    m_player->setReady();
    QTRY_VERIFY(!spinner->isVisible());
    // Whatever else moved a moment ago (the window's own fades) comes to an
    // end: the clock then stands.
    int ticked = 0;
    for (int look = 0; look < 10; ++look) {
        AnimationTicks ticks;
        QTest::qWait(300);
        ticked = ticks.count;
        if (ticked == 0)
            break;
    }
    QVERIFY2(ticked == 0, qPrintable(u"the animation clock still ticked %1 times in 300 ms, 3 s off screen"_s.arg(ticked)));

    window->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    m_player->setBuffering();
    QTRY_VERIFY(spinner->isVisible());
    // Back on screen, it turns again.
    frames = 0;
    counting = connect(window, &QQuickWindow::frameSwapped, this, [&] { ++frames; });
    QTRY_VERIFY(frames >= 3);
    disconnect(counting);
    m_player->setReady();
    QVERIFY(waitTask(finished(service->pause())));
}

// A cover shown at 64 × 64 held 225 × 225 pixels (twice: the decoded picture
// and the view's own drawing), a banner up to 900 × 600: each page's shown
// pictures hold no more pixels than cover their boxes, at both window sizes.
QQuickItem *TstIdleDrawing::openWithPictures(const QString &location, QSize size)
{
    RoundedNetworkImage::clearMemoryCache();
    if (!playSomething(u"/media/image/cover-01.png"_s) || !m_rig.startApp())
        return nullptr;
    m_rig.window()->resize(size);
    if (!m_rig.home())
        return nullptr;
    return location == u"/"_s
        ? homeFrame()
        : m_rig.open(location, QVariantMap{{u"CategoryId"_s, StandinServer::seedId(u"podcast/1"_s)}});
}

void TstIdleDrawing::picturesDecodedAtTheirShownSize_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QSize>("windowSize");
    for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
        const QString at = QString::number(size.width()) + u'x' + QString::number(size.height());
        QTest::addRow("home %s", qPrintable(at)) << u"/"_s << size;
        QTest::addRow("programme %s", qPrintable(at)) << u"/program/details"_s << size;
        QTest::addRow("player %s", qPrintable(at)) << u"/play/audio"_s << size;
    }
}

void TstIdleDrawing::picturesDecodedAtTheirShownSize()
{
    QFETCH(QString, location);
    QFETCH(QSize, windowSize);
    QQuickItem *page = openWithPictures(location, windowSize);
    QVERIFY(page);
    int checked = 0;
    // Every picture of the page at rest, its loads done.
    const auto loading = [&] {
        QStringList out;
        for (auto *picture : networkPictures(page))
            if (picture->isVisible() && picture->status() == RoundedNetworkImage::Loading)
                out << picture->source().path() + u' ' + QString::number(picture->width()) + u'x'
                        + QString::number(picture->height());
        return out;
    };
    QTRY_VERIFY_WITH_TIMEOUT((oversizedPictures(page, checked), checked > 0 && loading().isEmpty()), 10000);
    const QStringList oversized = oversizedPictures(page, checked);
    QVERIFY2(oversized.isEmpty(), qPrintable(QString::number(oversized.size()) + u" of "_s + QString::number(checked)
                                             + u": "_s + oversized.join(u"; "_s)));
}

void TstIdleDrawing::picturesHeldOnce_data()
{
    QTest::addColumn<QString>("location");
    QTest::addRow("home") << u"/"_s;
    QTest::addRow("programme") << u"/program/details"_s;
    QTest::addRow("player") << u"/play/audio"_s;
}

// A shown picture keeps its drawing (the texture's pixels) and not the
// decoded picture as well; after the window changes size every picture is
// drawn again for its new box, not left stretched, and holds that alone.
void TstIdleDrawing::picturesHeldOnce()
{
    QFETCH(QString, location);
    QQuickItem *page = openWithPictures(location, QSize(390, 844));
    QVERIFY(page);
    // "path: what is wrong" for each shown picture that is still loading,
    // holds more than its drawing or has a drawing that is not its box (with
    // the clear margin around a round one);
    // `checked` counts the ready ones.
    int checked = 0;
    const auto faults = [&] {
        QStringList out;
        checked = 0;
        for (auto *picture : networkPictures(page)) {
            if (!picture->isVisible() || picture->width() < 1)
                continue;
            const QString name = picture->source().path();
            if (picture->status() == RoundedNetworkImage::Loading)
                out << name + u": loading"_s;
            if (picture->status() != RoundedNetworkImage::Ready)
                continue;
            ++checked;
            const qreal ratio = picture->window()->effectiveDevicePixelRatio();
            const int margin = 2 * picture->drawingMargin();
            const QSize box(qCeil(picture->width() * ratio) + margin, qCeil(picture->height() * ratio) + margin);
            const QSize drawn = picture->drawnSize();
            const qsizetype drawing = qsizetype(drawn.width()) * drawn.height() * 4;
            if (drawn != box)
                out << name + u": drawn "_s + QString::number(drawn.width()) + u'x' + QString::number(drawn.height())
                        + u" in a box of "_s + QString::number(box.width()) + u'x' + QString::number(box.height());
            else if (picture->heldPixelBytes() > drawing)
                out << name + u": holds "_s + QString::number(picture->heldPixelBytes()) + u" bytes for a drawing of "_s
                        + QString::number(drawing);
        }
        return out;
    };
    const auto settled = [&] { return QTest::qWaitFor([&] { return faults().isEmpty() && checked > 0; }, 10000); };
    QVERIFY2(settled(), qPrintable(faults().join(u"; "_s)));

    // Each way the boxes change, each picture is drawn again at its new size
    // and again holds only that: wider, where growing boxes decode again, and
    // back, where shrinking ones draw from what they decoded.
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        m_rig.window()->resize(size);
        QVERIFY2(settled(), qPrintable(QString::number(size.width()) + u": "_s + faults().join(u"; "_s)));
    }
}

QTEST_MAIN(TstIdleDrawing)
#include "tst_idle_drawing.moc"
