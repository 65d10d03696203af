// The window's desktop habits in the running app, driven by real key and
// mouse events: the back keys and the mouse's back button on a pushed page
// and on the home (the feedback form's guard on Esc: tst_feedback_form's
// backGuard), and the same keys with a menu, panel, file dialog, full screen
// or dialog up (only that layer closes); Space as play/pause after a click on
// ⏮, on the video page and as a typed space in a text field; the keyboard's
// focus mark, Enter on a focused button and the typing pages' first field;
// the pointer's hover wash on rows and cards.
#include "playback/AudioServiceRig.h"
#include "support/AppSignIn.h"
#include "support/AudioAppRig.h"
#include "support/FakeVideoPlayer.h"

#include "base/GlobalLoader.h"
#include "bean/EpisodeTypeEnum.h"
#include "nav/Navigator.h"
#include "service/share/DesktopShareSheet.h"
#include "vm/play/VideoPlayingPageState.h"

#include <QPointer>
#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

MediaItem seeded(const QString &slug)
{
    MediaItem item = testItem(StandinServer::seedId(slug), slug, 600);
    item.extras.insert(MediaItemKeys::playingPodcastId, StandinServer::seedId(u"podcast/1"_s));
    return item;
}

void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

} // namespace

class TstDesktopInput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_rig.start()); }
    void init()
    {
        failOnAnyWarning();
        signInAs(m_rig.server);
        QVERIFY(m_rig.home());
    }
    void cleanup()
    {
        while (navigator() && navigator()->topOverlay())
            NavigateUtils::instance().pop();
        DesktopShareSheet::instance().close();
        // The video page a failed check left open goes before its fake players.
        if (m_videoFakes) {
            QVERIFY(m_rig.home());
            m_videoFakes.reset();
        }
    }
    void cleanupTestCase() { m_rig.stop(); }

    void backGoesBack_data();
    void backGoesBack();
    void spaceAfterClickingPrevious();
    void spaceInATextField();
    void spaceOnTheVideoPage_data();
    void spaceOnTheVideoPage();
    void wheelTurnsTheSpeedSheet_data();
    void wheelTurnsTheSpeedSheet();
    void focusRingFromTheKeyboardOnly_data();
    void focusRingFromTheKeyboardOnly();
    void backClosesTheTopLayerOnly_data();
    void backClosesTheTopLayerOnly();
    void everyTabStopMarked_data();
    void everyTabStopMarked();
    void enterPressesAFocusedButton_data();
    void enterPressesAFocusedButton();
    void typingPagesOpenWithTheirFieldFocused_data();
    void typingPagesOpenWithTheirFieldFocused();
    void registrationTabsThroughTheCodeButton();
    void hoverShowsTheWash_data();
    void hoverShowsTheWash();
    // Last: it closes the window.
    void quitKeyClosesTheWindow();

private:
    Navigator *navigator() const { return NavigateUtils::instance().navigator(); }
    QQuickItem *visible(const QString &name) const
    {
        return PageRig::visibleItems(m_rig.window()->contentItem(), name).value(0);
    }
    void sendBack(const QString &how)
    {
        if (how == u"esc"_s) {
            QTest::keyClick(m_rig.window(), Qt::Key_Escape);
        } else if (how == u"alt+left"_s) {
            QTest::keyClick(m_rig.window(), Qt::Key_Left, Qt::AltModifier);
        } else {
            // Inside the window in full screen and out of it alike.
            const QPoint middle(100, 100);
            QTest::mousePress(m_rig.window(), Qt::BackButton, {}, middle);
            QTest::mouseRelease(m_rig.window(), Qt::BackButton, {}, middle);
        }
    }

    // Opens a page ("home:<tab>" for a tab of the home) and gives it.
    QQuickItem *openLocation(const QString &location)
    {
        if (!location.startsWith(u"home:"_s))
            return m_rig.open(location);
        QQuickItem *tab = nullptr;
        if (!QTest::qWaitFor([&] { return (tab = visible(location.mid(5))) != nullptr; }))
            return nullptr;
        m_rig.click(tab);
        return QTest::qWaitFor([&] { return m_rig.settled(); }) ? m_rig.currentPage() : nullptr;
    }
    // The marks drawn in the window.
    QList<QQuickItem *> marks() const { return PageRig::visibleItems(m_rig.window()->contentItem(), u"focusRing"_s); }
    // Tab until `name` holds the focus; null when it never does.
    QQuickItem *tabTo(const QString &name)
    {
        for (int tabs = 0; tabs < 400; ++tabs) {
            QTest::keyClick(m_rig.window(), Qt::Key_Tab);
            QQuickItem *item = m_rig.window()->activeFocusItem();
            if (item && item->objectName() == name)
                return item;
        }
        return nullptr;
    }
    // True when item holds the focus and wears the one mark, drawn inside the window.
    bool marked(QQuickItem *item) const
    {
        if (!item || m_rig.window()->activeFocusItem() != item)
            return false;
        const QList<QQuickItem *> drawn = marks();
        if (drawn.size() != 1 || drawn.first()->parentItem() != item)
            return false;
        const QRectF ring = drawn.first()->mapRectToScene(QRectF(0, 0, drawn.first()->width(), drawn.first()->height()));
        return ring.width() > 4 && ring.height() > 4 && QRectF(QPointF(0, 0), m_rig.window()->size()).contains(ring);
    }

    // Opens the page of `layer` and the layer on it; gives a check that
    // holds while the layer shows.
    std::function<bool()> openLayer(const QString &layer);
    // The first item of that name on the page on top (or over it) that
    // shows in the middle of the window, clear of the bars at its edges.
    QQuickItem *clickable(const QString &name)
    {
        QQuickItem *found = nullptr;
        const auto shown = [&] {
            const QRectF middle(0, 120, m_rig.window()->width(), m_rig.window()->height() - 240);
            for (QQuickItem *item : PageRig::visibleItems(m_rig.window()->contentItem(), name)) {
                if (middle.contains(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)))) {
                    found = item;
                    return true;
                }
                PageRig::scrollIntoView(item);
            }
            return false;
        };
        return QTest::qWaitFor(shown) ? found : nullptr;
    }

    AudioAppRig m_rig;
    std::optional<FakeVideoPlayer::Install> m_videoFakes;
};

void TstDesktopInput::backGoesBack_data()
{
    QTest::addColumn<QString>("location"); // empty: the home alone
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected"); // "popped" or "stays"
    const QStringList hows{u"esc"_s, u"alt+left"_s, u"mouse back"_s};
    for (const QString &how : hows) {
        QTest::addRow("settings, %s", qPrintable(how)) << u"/mine/setting"_s << how << u"popped"_s;
        QTest::addRow("downloads, %s", qPrintable(how)) << u"/mine/downloadManager"_s << how << u"popped"_s;
        QTest::addRow("home, %s", qPrintable(how)) << QString() << how << u"stays"_s;
    }
}

void TstDesktopInput::backGoesBack()
{
    QFETCH(QString, location);
    QFETCH(QString, how);
    QFETCH(QString, expected);
    QPointer<RouteEntry> route = m_rig.currentRoute();
    if (!location.isEmpty()) {
        // Pushed through the navigation facade, as a page's own link does.
        QVERIFY(m_rig.open(location));
        route = m_rig.currentRoute();
        QCOMPARE(navigator()->depth(), 2);
    }

    sendBack(how);

    if (expected == u"popped"_s) {
        QTRY_VERIFY(!route || !route->isOpen());
        QTRY_VERIFY(m_rig.settled());
        QCOMPARE(navigator()->depth(), 1);
        QCOMPARE(m_rig.currentRoute()->location(), u"/"_s);
        return;
    }
    // The home: nothing to go back to, nothing happens.
    QVERIFY(!QTest::qWaitFor([&] { return navigator()->depth() != 1 || navigator()->topOverlay(); }, 300));
    QVERIFY(route && route->isOpen());
    QCOMPARE(m_rig.currentRoute()->location(), u"/"_s);
}

// Space pauses after a click on ⏮ and does not press ⏮ again.
void TstDesktopInput::spaceAfterClickingPrevious()
{
    AudioServiceRig &audio = *m_rig.audio;
    const QList<MediaItem> queue{seeded(u"episode/1/44"_s), seeded(u"episode/1/45"_s), seeded(u"episode/1/40"_s)};
    auto start = startTask(audio.service->playNewQueue(queue, 2));
    QVERIFY(audio.runUntil(start, 5000));
    QVERIFY(m_rig.open(u"/play/audio"_s));
    QVERIFY(audio.runClockUntil([&] { return audio.player->playing(); }));

    QQuickItem *previous = visible(u"previousButton"_s);
    QVERIFY(previous);
    // The comments' loader holds the window until they are in.
    QTRY_VERIFY_WITH_TIMEOUT(!GlobalLoader::instance().isShowing(), 10000);
    m_rig.click(previous);
    const QString second = StandinServer::seedId(u"episode/1/45"_s);
    const auto currentId = [&] {
        const std::optional<MediaItem> item = audio.service->currentMediaItem();
        return item ? item->extras.value(MediaItemKeys::playingEpisodeId).toString() : QString();
    };
    QVERIFY2(audio.runClockUntil([&] { return currentId() == second && audio.service->isPlaying(); }),
             qPrintable(u"current %1 (want %2), playing %3"_s.arg(currentId(), second)
                            .arg(audio.service->isPlaying())));

    QTest::keyClick(m_rig.window(), Qt::Key_Space);
    QVERIFY(audio.runClockUntil([&] { return !audio.service->isPlaying(); }));
    QCOMPARE(currentId(), second);

    // Again: it plays on, still the same episode.
    QTest::keyClick(m_rig.window(), Qt::Key_Space);
    QVERIFY(audio.runClockUntil([&] { return audio.service->isPlaying(); }));
    QCOMPARE(currentId(), second);
}

// In a text field Space is a space: the search page's field has the keys.
void TstDesktopInput::spaceInATextField()
{
    const bool wasPlaying = m_rig.audio->service->isPlaying();
    QQuickItem *page = m_rig.open(u"/search/main"_s);
    QVERIFY(page);
    auto *field = PageRig::child<QQuickItem>(page, u"keywordField"_s);
    QVERIFY(field);
    QTRY_VERIFY(field->hasActiveFocus());
    typeText(m_rig.window(), u"a b"_s);
    QCOMPARE(field->property("text").toString(), u"a b"_s);
    QCOMPARE(m_rig.audio->service->isPlaying(), wasPlaying);
}

void TstDesktopInput::spaceOnTheVideoPage_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("byRow"); // opened by a click on its row, as a listener opens it
    QTest::addRow("in the page") << false << false;
    QTest::addRow("full screen") << true << false;
    QTest::addRow("opened from its row") << false << true;
    QTest::addRow("opened from its row, full screen") << true << true;
}

// On the video page Space plays and pauses the video, as its play/pause
// button does; the audio the page paused when it opened stays paused.
void TstDesktopInput::spaceOnTheVideoPage()
{
    QFETCH(bool, fullScreen);
    QFETCH(bool, byRow);
    AudioServiceRig &audio = *m_rig.audio;
    auto start = startTask(audio.service->playNewQueue({seeded(u"episode/1/45"_s)}, 0));
    QVERIFY(audio.runUntil(start, 5000));
    QVERIFY(audio.runClockUntil([&] { return audio.service->isPlaying(); }));

    FakeVideoPlayer::Install fakes;
    QQuickItem *page = nullptr;
    if (byRow) {
        // The programme's list; a click on a video episode's row opens the page.
        QVERIFY(m_rig.open(u"/podcast/"_s + StandinServer::seedId(u"podcast/2"_s)));
        QQuickItem *row = nullptr;
        QTRY_VERIFY(!PageRig::visibleItems(m_rig.currentPage(), u"rowTapArea"_s).isEmpty());
        for (QQuickItem *area : PageRig::visibleItems(m_rig.currentPage(), u"rowTapArea"_s)) {
            auto *values = area->parentItem()->property("values").value<QObject *>();
            if (values && values->property("kind").toInt() == EpisodeTypeEnum::video) {
                row = area;
                break;
            }
        }
        QVERIFY(row);
        PageRig::scrollIntoView(row);
        m_rig.click(row);
        QTRY_VERIFY(m_rig.currentRoute()->location().startsWith(u"/play/video"_s) && m_rig.settled());
        page = m_rig.currentPage();
    } else {
        const QString clipId = StandinServer::seedId(u"episode/2/5"_s);
        AudioBean clip;
        clip.id = clipId;
        clip.podcastId = StandinServer::seedId(u"podcast/2"_s);
        clip.name = u"视频节目"_s;
        clip.fullUrl = m_rig.server.url(u"/media/video/"_s + clipId + u".mp4"_s).toString();
        page = m_rig.open(u"/play/video"_s, QVariant::fromValue(clip));
    }
    QVERIFY(page);
    auto *state = page->property("pageState").value<VideoPlayingPageState *>();
    QVERIFY(state);
    QTRY_VERIFY(state->isPlaying());
    QVERIFY(audio.runClockUntil([&] { return !audio.service->isPlaying(); }));
    if (fullScreen) {
        m_rig.click(visible(u"fullScreenButton"_s));
        QTRY_VERIFY(state->isFullScreen());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!GlobalLoader::instance().isShowing(), 10000);

    QTest::keyClick(m_rig.window(), Qt::Key_Space);
    QTRY_VERIFY(!state->isPlaying());
    QVERIFY(!fakes.last()->isPlaying());
    // It stays paused: the full-screen switch's own resume (50 ms after it)
    // played it again when Space came first.
    QVERIFY2(!audio.runClockUntil([&] { return fakes.last()->isPlaying(); }, 300),
             qPrintable(fakes.last()->calls().join(u", "_s)));
    QTest::keyClick(m_rig.window(), Qt::Key_Space);
    QTRY_VERIFY(state->isPlaying());
    QVERIFY(fakes.last()->isPlaying());
    // Time for a play the audio service may have been asked for.
    QVERIFY(!audio.runClockUntil([&] { return audio.service->isPlaying(); }, 500));
    QCOMPARE(state->isFullScreen(), fullScreen);
    if (fullScreen) {
        m_rig.click(visible(u"fullScreenButton"_s));
        QTRY_VERIFY(!state->isFullScreen());
    }
}

void TstDesktopInput::wheelTurnsTheSpeedSheet_data()
{
    QTest::addColumn<QList<QPoint>>("turns"); // each: (angle in 1/8 degree, touchpad pixels), one event
    QTest::addColumn<int>("index");           // the wheel's item at the end (it opens on 1.0x, item 2)
    QTest::addColumn<double>("applied");      // the service's speed after "确认"
    QTest::addRow("one notch down") << QList<QPoint>{{-120, 0}} << 3 << 1.25;
    QTest::addRow("two notches up") << QList<QPoint>{{120, 0}, {120, 0}} << 0 << 0.5;
    QTest::addRow("one big turn of three notches") << QList<QPoint>{{-360, 0}} << 5 << 1.75;
    QTest::addRow("up past the first stays on it") << QList<QPoint>{{600, 0}} << 0 << 0.5;
    QTest::addRow("half notches: two make one") << QList<QPoint>{{-60, 0}, {-60, 0}, {-60, 0}} << 3 << 1.25;
    QTest::addRow("touchpad, 130 px down: two rows of 56") << QList<QPoint>{{-50, -50}, {-80, -80}} << 4 << 1.5;
}

// The speed sheet opened by the player's speed button turns one speed a
// wheel notch, and "确认" applies what it shows.
void TstDesktopInput::wheelTurnsTheSpeedSheet()
{
    QFETCH(QList<QPoint>, turns);
    QFETCH(int, index);
    QFETCH(double, applied);
    AudioServiceRig &audio = *m_rig.audio;
    audio.service->setPlaybackSpeed(1.0);
    ManualClock::flush();
    auto start = startTask(audio.service->playNewQueue({seeded(u"episode/1/44"_s)}, 0));
    QVERIFY(audio.runUntil(start, 5000));
    QVERIFY(m_rig.open(u"/play/audio"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!GlobalLoader::instance().isShowing(), 10000);
    QTRY_COMPARE(audio.service->speed(), 1.0);

    QQuickItem *button = visible(u"speedButton"_s);
    QVERIFY(button);
    m_rig.click(button);
    QQuickItem *sheet = nullptr;
    QTRY_VERIFY((sheet = visible(u"speedPickerDialog"_s)));
    QTRY_VERIFY(m_rig.topOverlayOpen());
    QQuickItem *wheel = PageRig::visibleItems(sheet, u"speedWheel"_s).value(0);
    QVERIFY(wheel);
    QTRY_COMPARE(wheel->property("currentIndex").toInt(), 2);

    for (const QPoint &turn : turns)
        QVERIFY(m_rig.wheel(wheel, turn.x(), turn.y()));
    QTRY_VERIFY(!wheel->property("moving").toBool());
    QCOMPARE(wheel->property("currentIndex").toInt(), index);

    m_rig.click(PageRig::visibleItems(sheet, u"confirmButton"_s).value(0));
    QTRY_VERIFY(!navigator()->topOverlay());
    QVERIFY(audio.runClockUntil([&] { return audio.service->speed() == applied; }));
}

void TstDesktopInput::focusRingFromTheKeyboardOnly_data()
{
    QTest::addColumn<QString>("location"); // a page, or "home:<tab>" for a tab of the home
    QTest::addColumn<QString>("button");   // the button Tab reaches
    QTest::addRow("the back chevron") << u"/mine/setting"_s << u"topBarBack"_s;
    QTest::addRow("a row's action") << u"/mine/setting"_s << u"rowAction"_s;
    QTest::addRow("a home tab") << u"home:tabRecommend"_s << u"tabSort"_s;
    QTest::addRow("a me tab row") << u"home:tabMe"_s << u"rowDownloads"_s;
    QTest::addRow("a me tab quick entry") << u"home:tabMe"_s << u"quickCollect"_s;
}

// A button that Tab reaches shows a ring round it; a click shows none, on
// the page or on the dialog the click opens.
void TstDesktopInput::focusRingFromTheKeyboardOnly()
{
    QFETCH(QString, location);
    QFETCH(QString, button);
    QQuickItem *page = nullptr;
    if (location.startsWith(u"home:"_s)) {
        QVERIFY(m_rig.home());
        QQuickItem *tab = nullptr;
        QTRY_VERIFY((tab = visible(location.mid(5))));
        m_rig.click(tab);
        page = m_rig.currentPage();
    } else {
        page = m_rig.open(location);
    }
    QVERIFY(page);
    QTRY_VERIFY(m_rig.settled());
    const auto rings = [&] { return PageRig::visibleItems(m_rig.window()->contentItem(), u"focusRing"_s); };
    QVERIFY(rings().isEmpty());

    QQuickItem *focused = nullptr;
    for (int tabs = 0; tabs < 400 && !focused; ++tabs) {
        QTest::keyClick(m_rig.window(), Qt::Key_Tab);
        QQuickItem *item = m_rig.window()->activeFocusItem();
        if (item && item->objectName() == button)
            focused = item;
    }
    QVERIFY2(focused, qPrintable(button + u" never took the focus from Tab"_s));
    // The window's one mark, put into the focused item.
    QQuickItem *ring = PageRig::visibleItems(focused, u"focusRing"_s).value(0);
    QVERIFY(ring);
    QTRY_VERIFY(ring->isVisible());
    QCOMPARE(rings().size(), 1);
    QCOMPARE(rings().constFirst(), ring);
    const QRectF ringRect = ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height()));
    QVERIFY(ringRect.width() > 0 && ringRect.height() > 0);
    QVERIFY(QRectF(QPointF(0, 0), m_rig.window()->size()).contains(ringRect));
    if (button == u"rowAction"_s)
        QVERIFY(m_rig.grab(u"focus_ring_settings"_s, 1280, 800));

    // On the home the click that chose the tab showed no ring (checked above).
    if (location.startsWith(u"home:"_s))
        return;

    // A click on the clean-cache row's action opens its dialog: no ring anywhere.
    QQuickItem *cleanAction = PageRig::child<QQuickItem>(PageRig::child<QQuickItem>(page, u"cleanRow"_s),
                                                         u"rowAction"_s);
    QVERIFY(cleanAction);
    m_rig.click(cleanAction);
    QTRY_VERIFY(navigator()->topOverlay());
    QTRY_VERIFY(m_rig.topOverlayOpen());
    QVERIFY(!ring->isVisible());
    QVERIFY(rings().isEmpty());
}

void TstDesktopInput::backClosesTheTopLayerOnly_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("how");
    const QStringList layers{u"programme row menu"_s, u"album row menu"_s, u"share panel"_s,
                             u"scanner file dialog"_s, u"video full screen"_s, u"dialog"_s};
    for (const QString &layer : layers)
        QTest::addRow("%s, esc", qPrintable(layer)) << layer << u"esc"_s;
    QTest::addRow("programme row menu, alt+left") << u"programme row menu"_s << u"alt+left"_s;
    QTest::addRow("share panel, mouse back") << u"share panel"_s << u"mouse back"_s;
    QTest::addRow("video full screen, mouse back") << u"video full screen"_s << u"mouse back"_s;
    QTest::addRow("dialog, alt+left") << u"dialog"_s << u"alt+left"_s;
}

std::function<bool()> TstDesktopInput::openLayer(const QString &layer)
{
    const auto menuOn = [this](QQuickItem *page, const QString &button) -> std::function<bool()> {
        if (!page)
            return {};
        QQuickItem *more = clickable(button);
        QPointer<QObject> menu = m_rig.openMenu(more);
        if (!menu)
            return {};
        return [menu] { return menu && menu->property("visible").toBool(); };
    };
    if (layer == u"programme row menu"_s)
        return menuOn(m_rig.open(u"/podcast/"_s + StandinServer::seedId(u"podcast/1"_s)), u"episodeMoreButton"_s);
    if (layer == u"album row menu"_s)
        return menuOn(m_rig.open(u"/album/"_s + StandinServer::seedId(u"album/1/1"_s)), u"episodeMoreButton"_s);
    if (layer == u"share panel"_s) {
        auto start = startTask(m_rig.audio->service->playNewQueue({seeded(u"episode/1/45"_s)}, 0));
        if (!m_rig.audio->runUntil(start, 5000) || !m_rig.open(u"/play/audio"_s))
            return {};
        if (!QTest::qWaitFor([] { return !GlobalLoader::instance().isShowing(); }, 10000))
            return {};
        QQuickItem *share = nullptr;
        if (!QTest::qWaitFor([&] { return (share = visible(u"shareButton"_s)) != nullptr; }))
            return {};
        m_rig.click(share);
        const auto up = [this] { return visible(u"sharePanel"_s) != nullptr; };
        return QTest::qWaitFor(up) ? up : std::function<bool()>();
    }
    if (layer == u"scanner file dialog"_s) {
        QQuickItem *page = m_rig.open(u"/scan/qr"_s);
        QQuickItem *album = nullptr;
        if (!page || !QTest::qWaitFor([&] { return (album = visible(u"albumTap"_s)) != nullptr; }))
            return {};
        m_rig.click(album);
        // The app's own file dialog, a popup of the window.
        const auto up = [this] {
            const QList<QObject *> objects = m_rig.window()->findChildren<QObject *>(u"pictureFileDialog"_s);
            return std::any_of(objects.cbegin(), objects.cend(), [](const QObject *object) {
                return object->property("visible").toBool();
            });
        };
        return QTest::qWaitFor(up) ? up : std::function<bool()>();
    }
    if (layer == u"video full screen"_s) {
        m_videoFakes.emplace();
        const QString clipId = StandinServer::seedId(u"episode/2/5"_s);
        AudioBean clip;
        clip.id = clipId;
        clip.podcastId = StandinServer::seedId(u"podcast/2"_s);
        clip.name = u"视频节目"_s;
        clip.fullUrl = m_rig.server.url(u"/media/video/"_s + clipId + u".mp4"_s).toString();
        QQuickItem *page = m_rig.open(u"/play/video"_s, QVariant::fromValue(clip));
        auto *state = page ? page->property("pageState").value<VideoPlayingPageState *>() : nullptr;
        if (!state || !QTest::qWaitFor([&] { return state->isInitialized(); }))
            return {};
        QQuickItem *button = nullptr;
        if (!QTest::qWaitFor([&] { return (button = visible(u"fullScreenButton"_s)) != nullptr; }))
            return {};
        m_rig.click(button);
        QPointer<VideoPlayingPageState> watched(state);
        const auto up = [watched] { return watched && watched->isFullScreen(); };
        return QTest::qWaitFor(up) ? up : std::function<bool()>();
    }
    // The settings page's clean-cache row opens its confirmation dialog.
    QQuickItem *page = m_rig.open(u"/mine/setting"_s);
    QQuickItem *clean = page ? PageRig::child<QQuickItem>(PageRig::child<QQuickItem>(page, u"cleanRow"_s),
                                                          u"rowAction"_s)
                             : nullptr;
    if (!clean)
        return {};
    m_rig.click(clean);
    if (!QTest::qWaitFor([this] { return m_rig.topOverlayOpen(); }))
        return {};
    return [this] { return navigator()->topOverlay() != nullptr; };
}

// Esc, Alt+Left and the mouse's back button close what is on top (a row's
// menu, the share panel, the file dialog, the video's full screen, a
// dialog) and that alone; the page under it stays, and the next press goes
// back from it.
void TstDesktopInput::backClosesTheTopLayerOnly()
{
    QFETCH(QString, layer);
    QFETCH(QString, how);
    const QSize size = m_rig.window()->size();
    const std::function<bool()> up = openLayer(layer);
    QVERIFY2(up, qPrintable(layer + u" did not open"_s));
    QVERIFY(up());
    QCOMPARE(navigator()->depth(), 2);
    QPointer<RouteEntry> route = m_rig.currentRoute();
    QVERIFY(route);
    QTRY_VERIFY_WITH_TIMEOUT(!GlobalLoader::instance().isShowing(), 10000);

    sendBack(how);
    QTRY_VERIFY(!up());
    // Full screen gives the window its size back.
    QTRY_COMPARE(m_rig.window()->size(), size);
    // Time for a pop the same press may have asked for.
    QVERIFY(!QTest::qWaitFor([&] { return !route || !route->isOpen() || navigator()->depth() != 2; }, 300));
    QVERIFY(m_rig.settled());
    QCOMPARE(m_rig.currentRoute(), route.data());
    QVERIFY(!visible(u"sharePanel"_s));

    // With nothing over it, the page goes back.
    sendBack(how);
    QTRY_VERIFY(!route || !route->isOpen());
    QTRY_VERIFY(m_rig.settled());
    QCOMPARE(navigator()->depth(), 1);
    QVERIFY(!up());
    m_videoFakes.reset();
}

void TstDesktopInput::everyTabStopMarked_data()
{
    QTest::addColumn<QString>("location");
    QTest::addRow("the home's recommend tab") << u"home:tabRecommend"_s;
    QTest::addRow("the me tab") << u"home:tabMe"_s;
    QTest::addRow("settings") << u"/mine/setting"_s;
    QTest::addRow("registration") << u"/login/register"_s;
    QTest::addRow("programme search") << u"/search/type"_s;
}

// Each of twelve Tabs leaves the focus on something, and that something wears
// the one mark, drawn inside the window where the listener sees it.
void TstDesktopInput::everyTabStopMarked()
{
    QFETCH(QString, location);
    QVERIFY(openLocation(location));
    QTRY_VERIFY(m_rig.settled());
    QVERIFY(marks().isEmpty());
    for (int tab = 1; tab <= 12; ++tab) {
        QTest::keyClick(m_rig.window(), Qt::Key_Tab);
        QQuickItem *item = m_rig.window()->activeFocusItem();
        QVERIFY2(item && item != m_rig.window()->contentItem(), qPrintable(u"Tab %1 left no focus"_s.arg(tab)));
        QVERIFY2(marked(item), qPrintable(u"Tab %1: %2 (%3) has no mark in view"_s.arg(tab).arg(
                                   QString::fromLatin1(item->metaObject()->className()), item->objectName())));
    }
}

void TstDesktopInput::enterPressesAFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addRow("Enter") << int(Qt::Key_Enter);
    QTest::addRow("Return") << int(Qt::Key_Return);
    QTest::addRow("Space") << int(Qt::Key_Space);
}

// A me row that Tab focused opens its page on Enter as on Space.
void TstDesktopInput::enterPressesAFocusedButton()
{
    QFETCH(int, key);
    QVERIFY(openLocation(u"home:tabMe"_s));
    QQuickItem *row = tabTo(u"rowDownloads"_s);
    QVERIFY(row);
    QVERIFY(marked(row));
    QTest::keyClick(m_rig.window(), Qt::Key(key));
    QTRY_VERIFY(m_rig.currentRoute() && m_rig.currentRoute()->location() == u"/mine/downloadManager"_s);
}

void TstDesktopInput::typingPagesOpenWithTheirFieldFocused_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("field");
    QTest::addRow("sign-in") << u"/login/main"_s << u"userNameField"_s;
    QTest::addRow("registration") << u"/login/register"_s << u"userNameField"_s;
    QTest::addRow("forgotten password") << u"/login/finderFirst"_s << u"userNameField"_s;
    QTest::addRow("new e-mail address") << u"/mine/editEmail"_s << u"emailField"_s;
    QTest::addRow("search") << u"/search/main"_s << u"keywordField"_s;
    QTest::addRow("programme search") << u"/search/type"_s << u"keywordField"_s;
    QTest::addRow("in-programme search") << u"/search/programCollection"_s << u"keywordField"_s;
}

// A page whose purpose is typing opens with its first field focused: typed
// keys land there at once. That focus came from no key: no mark.
void TstDesktopInput::typingPagesOpenWithTheirFieldFocused()
{
    QFETCH(QString, location);
    QFETCH(QString, field);
    QQuickItem *page = m_rig.open(location);
    QVERIFY(page);
    QQuickItem *input = PageRig::visibleItems(page, field).value(0);
    QVERIFY(input);
    QTRY_VERIFY(input->hasActiveFocus());
    typeText(m_rig.window(), u"abc"_s);
    QCOMPARE(input->property("text").toString(), u"abc"_s);
    QVERIFY(marks().isEmpty());
}

// Registration: Tab from the code field lands on "获取验证码", marked; the
// next Tab reaches the password field, marked too, and takes what is typed.
// A click in a field gives it the focus with no mark.
void TstDesktopInput::registrationTabsThroughTheCodeButton()
{
    QQuickItem *page = m_rig.open(u"/login/register"_s);
    QVERIFY(page);
    QQuickItem *code = PageRig::visibleItems(page, u"codeField"_s).value(0);
    QVERIFY(code);
    m_rig.click(code);
    QTRY_VERIFY(code->hasActiveFocus());
    QVERIFY(marks().isEmpty());

    QTest::keyClick(m_rig.window(), Qt::Key_Tab);
    QQuickItem *button = m_rig.window()->activeFocusItem();
    QVERIFY(button);
    QCOMPARE(button->objectName(), u"codeButton"_s);
    QVERIFY(marked(button));
    QVERIFY(m_rig.grab(u"focus_mark_button"_s, 1280, 800));
    QVERIFY(marked(button));

    QTest::keyClick(m_rig.window(), Qt::Key_Tab);
    QQuickItem *password = m_rig.window()->activeFocusItem();
    QVERIFY(password);
    QCOMPARE(password->objectName(), u"passwordField"_s);
    QVERIFY(marked(password));
    typeText(m_rig.window(), u"pw123"_s);
    QCOMPARE(password->property("text").toString(), u"pw123"_s);
    QVERIFY(m_rig.grab(u"focus_mark_field"_s, 1280, 800));
}

void TstDesktopInput::hoverShowsTheWash_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("target");
    QTest::addRow("a quick menu entry") << u"home:tabRecommend"_s << u"quickMenuEntry"_s;
    QTest::addRow("an album card") << u"home:tabRecommend"_s << u"albumTapArea"_s;
    QTest::addRow("a me row") << u"home:tabMe"_s << u"rowDownloads"_s;
    QTest::addRow("a me quick entry") << u"home:tabMe"_s << u"quickCollect"_s;
    QTest::addRow("an episode row") << u"/podcast/"_s + StandinServer::seedId(u"podcast/1"_s) << u"rowTapArea"_s;
}

// The pointer over a row or card: a wash is drawn over it (its pixels turn
// darker) and the pointer is the pointing hand; it goes with the pointer.
void TstDesktopInput::hoverShowsTheWash()
{
    QFETCH(QString, location);
    QFETCH(QString, target);
    QVERIFY(openLocation(location));
    QTRY_VERIFY(m_rig.settled());
    QQuickItem *item = clickable(target);
    QVERIFY(item);
    QVERIFY(m_rig.picturesSettled());
    const auto washes = [this] {
        QList<QQuickItem *> hovered;
        for (QQuickItem *wash : PageRig::visibleItems(m_rig.window()->contentItem(), u"hoverWash"_s)) {
            if (wash->property("hovered").toBool())
                hovered << wash;
        }
        return hovered;
    };
    const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QVERIFY(m_rig.parkMouse());
    QTRY_VERIFY(washes().isEmpty());
    const QColor before = m_rig.window()->grabWindow().pixelColor(at);

    QTest::mouseMove(m_rig.window(), at);
    QTRY_COMPARE(washes().size(), 1);
    QQuickItem *wash = washes().constFirst();
    QVERIFY(wash->mapRectToScene(QRectF(0, 0, wash->width(), wash->height())).contains(at));
    QTRY_COMPARE(m_rig.window()->cursor().shape(), Qt::PointingHandCursor);
    const QColor over = m_rig.window()->grabWindow().pixelColor(at);
    QVERIFY2(over.lightness() < before.lightness(),
             qPrintable(u"%1 -> %2"_s.arg(before.name(), over.name())));

    QVERIFY(m_rig.parkMouse());
    QTRY_VERIFY(washes().isEmpty());
}

// Ctrl+Q ends the app as its window's close button does (what runs at quit
// then runs as for a close).
void TstDesktopInput::quitKeyClosesTheWindow()
{
    QVERIFY(m_rig.window()->isVisible());
    QTest::keyClick(m_rig.window(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!m_rig.window()->isVisible());
}

QTEST_MAIN(TstDesktopInput)
#include "tst_desktop_input.moc"
