// The list pages in the running app on the stand-in server, driven as a
// desktop listener drives them: the mini player bar of the pages that place
// it, reaching the end of a paged list with the mouse wheel, the scroll bar
// or the keys, and rows whose address nothing on the system can open.
#include "ProgrammeShapes.h"
#include "base/UrlLauncherUtils.h"
#include "bean/EpisodeTypeEnum.h"
#include "nav/NavigateUtils.h"
#include "support/FakeUrlLauncher.h"
#include "support/PageRig.h"
#include "support/Recorders.h"
#include "support/SlowBuild.h"


using namespace Qt::StringLiterals;

namespace {
const QString kListEpisodePath = u"/api/podcast-management/episode/flutter"_s;
const QString kAlbumListPath = u"/api/podcast-management/album/flutter"_s;
const QString kAlbumEpisodePath = u"/api/podcast-management/album-episode/flutter"_s;
} // namespace

class TstListPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void miniPlayerBar_data();
    void miniPlayerBar();
    void wheelToTheEnd_data();
    void wheelToTheEnd();
    void scrollBarToTheEnd_data();
    void scrollBarToTheEnd();
    void addressNothingOpens_data();
    void addressNothingOpens();
    void keysToTheEnd_data();
    void keysToTheEnd();
    void unfilledListAsksNextPage_data();
    void unfilledListAsksNextPage();

private:
    QString makeAlbum(const QString &slug, int count);
    QVariantMap argumentsFor(const QString &shape) const;
    QQuickItem *visibleNamed(const QString &name) const;
    QStringList skipsTo(const QString &path, qint64 since);
    struct Resting
    {
        QQuickItem *page = nullptr;
        QQuickItem *view = nullptr;
        int count = 0;        // rows at rest
        QStringList skips;    // the pages asked for so far
        QStringList next;     // and the one reaching the end asks for
    };
    bool openAtRest(const QString &location, const QString &shape, const QString &tab, const QString &list,
                    const QString &path, int pageSize, qint64 before, Resting &out);

    PageRig m_rig;
    std::shared_ptr<FakeUrlLauncher> m_launcher = std::make_shared<FakeUrlLauncher>();
    QString m_p25, m_albums31, m_album45, m_history;
};

void TstListPages::initTestCase()
{
    UrlLauncherUtils::setLauncher(m_launcher);
    QVERIFY(m_rig.start());
    m_p25 = makeProgramme(m_rig.server, u"list-pages/p25"_s, 25);
    m_albums31 = makeProgramme(m_rig.server, u"list-pages/a31"_s, 1, 31);
    m_album45 = makeAlbum(u"list-pages/album45"_s, 45);
    m_history = StandinServer::seedId(u"podcast/2"_s); // 历史的回声: 第5集 video, 第6集 article
}

void TstListPages::init()
{
    m_rig.window()->resize(390, 844);
    QVERIFY(m_rig.home());
    m_launcher->can = true;
    m_launcher->opens = true;
    m_launcher->launches.clear();
}

void TstListPages::cleanupTestCase()
{
    m_rig.stop();
    UrlLauncherUtils::setLauncher(nullptr);
}

// An album of `count` entries, the episodes of the seeded programme with 45.
QString TstListPages::makeAlbum(const QString &slug, int count)
{
    const QString albumId = StandinServer::seedId(slug);
    m_rig.server.execSql(u"INSERT INTO albums (id, podcast_id, category_id, name, description, logo_file, "
                         "material_file, attachments_style, finished, is_private, rank, played_count) SELECT ?, "
                         "podcast_id, category_id, ?, description, logo_file, NULL, 'list', 0, 0, 900, played_count "
                         "FROM albums WHERE id = ?"_s,
                         {albumId, u"测试专辑 %1"_s.arg(count), StandinServer::seedId(u"album/1/1"_s)});
    for (int n = 1; n <= count; ++n)
        m_rig.server.execSql(u"INSERT INTO album_episodes (id, album_id, episode_id, sort) VALUES (?, ?, ?, ?)"_s,
                             {StandinServer::seedId(slug + u"/entry/%1"_s.arg(n)), albumId,
                              StandinServer::seedId(u"episode/1/%1"_s.arg(n)), n});
    return albumId;
}

QVariantMap TstListPages::argumentsFor(const QString &shape) const
{
    if (shape == u"programme")
        return {{u"CategoryId"_s, m_p25}};
    if (shape == u"programme albums")
        return {{u"CategoryId"_s, m_albums31}};
    if (shape == u"history")
        return {{u"CategoryId"_s, m_history}};
    if (shape == u"album")
        return {{u"albumId"_s, m_album45}};
    if (shape == u"search")
        return {{u"Filter"_s, u"集"_s}};
    return {};
}

QQuickItem *TstListPages::visibleNamed(const QString &name) const
{
    const QList<QQuickItem *> items = PageRig::visibleItems(m_rig.window()->contentItem(), name);
    return items.isEmpty() ? nullptr : items.first();
}

QStringList TstListPages::skipsTo(const QString &path, qint64 since)
{
    QStringList skips;
    for (const QUrlQuery &q : m_rig.queriesTo(path, since))
        skips << q.queryItemValue(u"SkipCount"_s);
    return skips;
}

// ---- the mini player bar ----

void TstListPages::miniPlayerBar_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("list");
    QTest::addRow("today's updates") << u"/home/updateToday"_s << QString() << u"todayList"_s;
    QTest::addRow("programme") << u"/program/details"_s << u"programme"_s << u"program_details_episodes"_s;
    QTest::addRow("album") << u"/collect/recDetails"_s << u"album"_s << u"episodeList"_s;
}

// The bar sits at the page's bottom edge, the list ends above it (its last
// row is never under the bar), and a tap on the bar opens the audio page.
void TstListPages::miniPlayerBar()
{
    QFETCH(QString, location);
    QFETCH(QString, shape);
    QFETCH(QString, list);
    QQuickItem *page = m_rig.open(location, argumentsFor(shape));
    QVERIFY(page);
    auto *bar = PageRig::child<QQuickItem>(page, u"botPlayWidget"_s);
    QVERIFY2(bar, "no mini player bar on the page");
    QVERIFY(bar->isVisible());
    auto *view = PageRig::child<QQuickItem>(page, list);
    QVERIFY(view);
    QTRY_VERIFY(view->property("count").toInt() > 0);
    const QRectF barRect = bar->mapRectToItem(page, QRectF(0, 0, bar->width(), bar->height()));
    const QRectF listRect = view->mapRectToItem(page, QRectF(0, 0, view->width(), view->height()));
    QCOMPARE(barRect.bottom(), page->height());
    QCOMPARE(barRect.width(), page->width());
    QCOMPARE(bar->height(), 90.0);
    QVERIFY2(listRect.bottom() <= barRect.top() + 0.5,
             qPrintable(u"list ends at %1, bar starts at %2"_s.arg(listRect.bottom()).arg(barRect.top())));
    QVERIFY(m_rig.picturesSettled());
    QVERIFY(m_rig.grab(u"mini-bar-%1"_s.arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'))));

    PushRecorder pushes;
    // The title block: the bar's own tap area, away from its two buttons.
    const QPointF title = bar->mapToScene(QPointF(100, 45));
    QTest::mouseClick(m_rig.window(), Qt::LeftButton, {}, title.toPoint());
    QTRY_COMPARE(pushes.locations(), QStringList{u"/play/audio"_s});
}

// ---- reaching the end with the wheel ----

// Opens a list page (and its tab) and waits until the list is at rest: every
// page asked for is in (a paged list asks for the next page by itself once it
// shows a row three before the end).
bool TstListPages::openAtRest(const QString &location, const QString &shape, const QString &tab,
                              const QString &list, const QString &path, int pageSize, qint64 before, Resting &out)
{
    out.page = m_rig.open(location, argumentsFor(shape));
    if (!out.page)
        return false;
    if (!tab.isEmpty()) {
        if (!QTest::qWaitFor([&] { return visibleNamed(tab) != nullptr; }))
            return false;
        m_rig.click(visibleNamed(tab));
    }
    // At rest for a second (three in the sanitized build): a list that shows
    // its end once its page is in asks for the next one a moment later, and
    // that page would come in the middle of the row.
    QElapsedTimer calm;
    calm.start();
    const bool resting = QTest::qWaitFor([&] {
        out.view = PageRig::child<QQuickItem>(out.page, list);
        const QStringList skips = skipsTo(path, before);
        if (!out.view || !out.view->isVisible() || out.view->property("count").toInt() == 0 || skips.isEmpty()
            || out.view->property("count").toInt() != pageSize * skips.size()
            || AppNet::instance().requestsUnderWay() != 0)
            calm.restart();
        return calm.elapsed() >= slowBuildMs(1000);
    }, slowBuildMs(10000));
    if (!resting)
        return false;
    out.count = out.view->property("count").toInt();
    out.skips = skipsTo(path, before);
    out.next = QStringList(out.skips) << QString::number(out.skips.size() * pageSize);
    return true;
}

void TstListPages::wheelToTheEnd_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("tab");         // a tab to open first, by objectName
    QTest::addColumn<QString>("path");        // the paged request
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QString>("loadingText"); // the footer's loading text, by objectName
    QTest::addRow("programme episodes") << u"/program/details"_s << u"programme"_s << u"program_details_episodes"_s
                                        << QString() << kListEpisodePath << 10 << u"loadingMoreText"_s;
    QTest::addRow("programme albums") << u"/program/details"_s << u"programme albums"_s << u"program_details_albums"_s
                                      << u"albumTab"_s << kAlbumListPath << 30 << u"loadingMoreText"_s;
    QTest::addRow("album") << u"/collect/recDetails"_s << u"album"_s << u"episodeList"_s << QString()
                           << kAlbumEpisodePath << 30 << u"loadingText"_s;
    QTest::addRow("paged list: search episodes") << u"/search/programCollection"_s << u"search"_s << u"episodeList"_s
                                                 << QString() << kListEpisodePath << 10 << QString();
}

// Wheeling to the end asks for the next page once; the footer shows its
// loading row only while that request is out.
void TstListPages::wheelToTheEnd()
{
    QFETCH(QString, location);
    QFETCH(QString, shape);
    QFETCH(QString, list);
    QFETCH(QString, tab);
    QFETCH(QString, path);
    QFETCH(int, pageSize);
    QFETCH(QString, loadingText);

    const qint64 before = m_rig.server.lastSequence();
    Resting rest;
    QVERIFY(openAtRest(location, shape, tab, list, path, pageSize, before, rest));
    QQuickItem *view = rest.view;
    const int firstCount = rest.count;
    const QStringList resting = rest.skips;
    const QStringList expected = rest.next;
    // Nothing is out, so nothing says it is loading.
    if (!loadingText.isEmpty())
        QTRY_VERIFY(!visibleNamed(loadingText));

    // The next page comes slowly: the wheel goes on turning at the end meanwhile.
    QVERIFY(m_rig.server.delayNext(u"GET"_s, path, slowBuildMs(1500)));
    for (int turn = 0; turn < 400 && skipsTo(path, before).size() <= resting.size(); ++turn) {
        m_rig.wheelDown(view);
        QTest::qWait(20);
    }
    QTRY_COMPARE(skipsTo(path, before), expected);
    if (!loadingText.isEmpty())
        QTRY_VERIFY(visibleNamed(loadingText));
    for (int turn = 0; turn < 10; ++turn) {
        m_rig.wheelDown(view);
        QTest::qWait(20);
    }
    QTRY_VERIFY_WITH_TIMEOUT(view->property("count").toInt() > firstCount, slowBuildMs(10000));
    QCOMPARE(skipsTo(path, before), expected);
    if (!loadingText.isEmpty())
        QTRY_VERIFY(!visibleNamed(loadingText));
}

// ---- reaching the end with the scroll bar ----

// The programme tabs and the album page draw no scroll bar; the lists on the
// paged list model do.
void TstListPages::scrollBarToTheEnd_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("pageSize");
    QTest::addRow("paged list: search episodes") << u"/search/programCollection"_s << u"search"_s << u"episodeList"_s
                                                 << kListEpisodePath << 10;
}

// Dragging the scroll bar's handle to the bottom asks for the next page once,
// also while the hand stays there until the page is in.
void TstListPages::scrollBarToTheEnd()
{
    QFETCH(QString, location);
    QFETCH(QString, shape);
    QFETCH(QString, list);
    QFETCH(QString, path);
    QFETCH(int, pageSize);

    const qint64 before = m_rig.server.lastSequence();
    Resting rest;
    QVERIFY(openAtRest(location, shape, QString(), list, path, pageSize, before, rest));
    QQuickItem *view = rest.view;
    const int firstCount = rest.count;
    const QStringList resting = rest.skips;
    const QStringList expected = rest.next;

    QQuickItem *bar = nullptr;
    for (QQuickItem *candidate : view->findChildren<QQuickItem *>())
        if (candidate->inherits("QQuickScrollBar") && candidate->property("orientation").toInt() == Qt::Vertical)
            bar = candidate;
    QVERIFY2(bar, "the list has no scroll bar");
    QTRY_VERIFY(bar->isVisible() && bar->property("size").toReal() < 1.0);
    auto *handle = bar->property("contentItem").value<QQuickItem *>();
    QVERIFY(handle);

    // The next page comes slowly: the hand holds the handle at the bottom
    // meanwhile. The delay is for that page's request alone: another request
    // to the same path took it once, and the page came at once.
    QVERIFY(m_rig.server.delayNext(u"GET"_s, path, slowBuildMs(5000), 1,
                                   {{u"SkipCount"_s, expected.constLast().toInt()}}));
    QQuickWindow *window = m_rig.window();
    const QPoint grip = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    const QPoint bottom = bar->mapToScene(QPointF(bar->width() / 2, bar->height() - 1)).toPoint();
    QTest::mouseMove(window, grip);
    QTest::mousePress(window, Qt::LeftButton, {}, grip);
    QVERIFY(bar->property("pressed").toBool());
    // Once the list has asked for the next page (a few rows before its end)
    // the hand goes the rest of the way at once: what it does from there on
    // falls within the answer's delay, however slowly the drag went (a drag
    // step through the rows took seconds in the sanitized build on a busy
    // machine, and the page came in before the hand had stopped).
    for (int y = grip.y(); y < bottom.y() && skipsTo(path, before).size() == resting.size(); y += 10)
        QTest::mouseMove(window, QPoint(grip.x(), y), 16);
    QTest::mouseMove(window, bottom, 16);
    QTRY_COMPARE(skipsTo(path, before), expected);
    // A few moves of the held hand: under the sanitizers the page came in
    // while ten were still being made, three times as long delayed.
    for (int turn = 0; turn < 4; ++turn)
        QTest::mouseMove(window, bottom + QPoint(0, turn % 2), 20);
    QVERIFY2(view->property("count").toInt() == firstCount, "the next page came in before the hand had stopped");
    QTRY_VERIFY_WITH_TIMEOUT(view->property("count").toInt() > firstCount, slowBuildMs(10000));
    QCOMPARE(skipsTo(path, before), expected);
    // Let go only now: with the page in, the bottom of the bar is the end of
    // a longer list, which may rightly ask for the page after.
    QTest::mouseRelease(window, Qt::LeftButton, {}, bottom);
}

// ---- addresses nothing opens ----

void TstListPages::addressNothingOpens_data()
{
    QTest::addColumn<QString>("title");     // the row's title
    QTest::addColumn<int>("kind");          // the row's kind (EpisodeTypeEnum)
    QTest::addColumn<QString>("tapTarget"); // "" taps the row, else a button of the row by objectName
    QTest::addColumn<QStringList>("pushed");
    QTest::addRow("article episode") << u"第6集 "_s << int(EpisodeTypeEnum::article) << QString()
                                     << QStringList{u"/web"_s};
    QTest::addRow("video episode's document button") << u"第5集 "_s << int(EpisodeTypeEnum::video)
                                                     << u"documentButton"_s << QStringList{};
}

// With no application able to open the address, the listener is told, and
// "/web" does not stay open: the programme page is on top again.
void TstListPages::addressNothingOpens()
{
    QFETCH(QString, title);
    QFETCH(int, kind);
    QFETCH(QString, tapTarget);
    QFETCH(QStringList, pushed);
    m_launcher->can = false;
    m_launcher->opens = false;
    QQuickItem *page = m_rig.open(u"/program/details"_s, argumentsFor(u"history"_s));
    QVERIFY(page);
    const int depth = NavigateUtils::instance().navigator()->depth();
    QQuickItem *view = PageRig::child<QQuickItem>(page, u"program_details_episodes"_s);
    QVERIFY(view);
    QTRY_VERIFY(view->property("count").toInt() >= 6);

    // The row, wholly inside the list's window (a row the view keeps built
    // below its edge sits under the mini player bar).
    const auto inView = [view](QQuickItem *row) {
        const QRectF rect = row->mapRectToItem(view, QRectF(0, 0, row->width(), row->height()));
        return rect.top() >= 0 && rect.bottom() <= view->height();
    };
    QQuickItem *row = nullptr;
    QTRY_VERIFY([&] {
        for (int i = 0; i < view->property("count").toInt() && !row; ++i) {
            QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 1 /* Center */));
            for (QQuickItem *candidate : PageRig::visibleItems(view, u"episodeRow"_s)) {
                const QObject *values = candidate->property("values").value<QObject *>();
                if (values->property("title").toString().startsWith(title) && inView(candidate))
                    row = candidate;
            }
        }
        return row != nullptr;
    }());
    QCOMPARE(row->property("values").value<QObject *>()->property("kind").toInt(), kind);
    QTRY_VERIFY(m_rig.settled() && !view->property("moving").toBool());
    QQuickItem *target = tapTarget.isEmpty() ? row : PageRig::visibleItems(row, tapTarget).value(0);
    QVERIFY(target);

    const int asked = m_launcher->asks;
    ToastRecorder toasts;
    PushRecorder pushes;
    if (tapTarget.isEmpty()) {
        // The row's own tap area, left of its trailing buttons.
        const QPointF point = row->mapToScene(QPointF(60, row->height() / 2));
        QTest::mouseClick(m_rig.window(), Qt::LeftButton, {}, point.toPoint());
    } else {
        m_rig.click(target);
    }
    QTRY_COMPARE(toasts.texts, QStringList{u"无法打开链接"_s});
    QCOMPARE(pushes.locations(), pushed);
    // The system was asked, and nothing took the address.
    QVERIFY(m_launcher->asks > asked);
    QVERIFY(m_launcher->launches.isEmpty());
    // Back on the programme page: "/web" went away by itself.
    QTRY_VERIFY(m_rig.currentPage() == page && m_rig.settled());
    QCOMPARE(NavigateUtils::instance().navigator()->depth(), depth);
    QCOMPARE(pushes.locations(), pushed);
}

// ---- reaching the end with the keys ----

void TstListPages::keysToTheEnd_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<int>("key");
    const QList<QPair<int, const char *>> keys{{Qt::Key_End, "End"}, {Qt::Key_PageDown, "Page Down"}};
    for (const auto &[key, name] : keys) {
        QTest::addRow("programme 单集, %s", name) << u"/program/details"_s << u"programme"_s
                                                << u"program_details_episodes"_s << kListEpisodePath << 10 << key;
        QTest::addRow("album, %s", name) << u"/collect/recDetails"_s << u"album"_s << u"episodeList"_s
                                         << kAlbumEpisodePath << 30 << key;
    }
}

// End or Page Down, pressed with no field focused, moves the page's list to
// its end, which asks for the next page once, however often the key goes on;
// Home brings the list back to its top.
void TstListPages::keysToTheEnd()
{
    QFETCH(QString, location);
    QFETCH(QString, shape);
    QFETCH(QString, list);
    QFETCH(QString, path);
    QFETCH(int, pageSize);
    QFETCH(int, key);

    const qint64 before = m_rig.server.lastSequence();
    Resting rest;
    QVERIFY(openAtRest(location, shape, QString(), list, path, pageSize, before, rest));
    QQuickItem *view = rest.view;
    const int firstCount = rest.count;
    const QStringList resting = rest.skips;
    const QStringList expected = rest.next;
    const double top = view->property("contentY").toDouble();

    QVERIFY(m_rig.server.delayNext(u"GET"_s, path, 1500));
    const auto asked = [&] { return skipsTo(path, before).size() > resting.size(); };
    for (int press = 0; press < 40 && !asked(); ++press) {
        QTest::keyClick(m_rig.window(), Qt::Key(key));
        if (QTest::qWaitFor(asked, 50))
            break;
    }
    QTRY_COMPARE(skipsTo(path, before), expected);
    QVERIFY(view->property("contentY").toDouble() > top);
    // The key goes on while the page is out: nothing more is asked.
    for (int press = 0; press < 5; ++press)
        QTest::keyClick(m_rig.window(), Qt::Key(key));
    QTRY_VERIFY_WITH_TIMEOUT(view->property("count").toInt() > firstCount, 10000);
    QCOMPARE(skipsTo(path, before), expected);

    QTest::keyClick(m_rig.window(), Qt::Key_Home);
    QTRY_VERIFY(view->property("atYBeginning").toBool());
}

// ---- a list shorter than its view ----

void TstListPages::unfilledListAsksNextPage_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("grown");   // opened at phone size, then the window grows to 1920x1080
    QTest::addColumn<int>("minPages"); // the pages asked at rest, at least
    QTest::addColumn<QString>("grab");
    QTest::addRow("programme 单集, opened at 1920x1080") << u"/program/details"_s << u"programme"_s
                                                      << u"program_details_episodes"_s << kListEpisodePath << 10 << 25
                                                      << false << 2 << u"unfilled-programme-opened-1920"_s;
    QTest::addRow("programme 单集, window grown to 1920x1080") << u"/program/details"_s << u"programme"_s
                                                           << u"program_details_episodes"_s << kListEpisodePath << 10
                                                           << 25 << true << 2 << u"unfilled-programme-grown-1920"_s;
    // A page of 30 album rows fills even a 1080 px window: nothing more is asked.
    QTest::addRow("album, window grown to 1920x1080") << u"/collect/recDetails"_s << u"album"_s << u"episodeList"_s
                                                    << kAlbumEpisodePath << 30 << 45 << true << 1
                                                    << u"unfilled-album-grown-1920"_s;
}

// On a tall window a page of rows may not fill the list, and a list that
// cannot scroll never reaches its end: it asks for the next page by itself,
// without any scroll, each page once, until the rows fill the view or none
// are left, also when the window grows after the rows came.
void TstListPages::unfilledListAsksNextPage()
{
    QFETCH(QString, location);
    QFETCH(QString, shape);
    QFETCH(QString, list);
    QFETCH(QString, path);
    QFETCH(int, pageSize);
    QFETCH(int, total);
    QFETCH(bool, grown);
    QFETCH(int, minPages);
    QFETCH(QString, grab);
    QQuickWindow *window = m_rig.window();
    if (!grown) {
        window->resize(1920, 1080);
        QTRY_COMPARE(window->height(), 1080);
    }

    const qint64 before = m_rig.server.lastSequence();
    QQuickItem *page = m_rig.open(location, argumentsFor(shape));
    QVERIFY(page);
    QQuickItem *view = nullptr;
    QTRY_VERIFY((view = PageRig::child<QQuickItem>(page, list)) && view->property("count").toInt() > 0);
    // At rest: every page asked for is in, and the rows fill the view or are all there.
    const auto resting = [&] {
        const int count = view->property("count").toInt();
        const qsizetype asked = skipsTo(path, before).size();
        if (count != std::min<qsizetype>(total, asked * pageSize) || !m_rig.settled())
            return false;
        return view->property("contentHeight").toDouble() > view->height() || count == total;
    };
    if (grown) {
        QTRY_VERIFY_WITH_TIMEOUT(resting(), 10000);
        QCOMPARE(skipsTo(path, before), QStringList{u"0"_s});
        window->resize(1920, 1080);
        QTRY_COMPARE(window->height(), 1080);
    }
    QTRY_VERIFY_WITH_TIMEOUT(resting(), 10000);
    QCOMPARE(view->property("contentY").toDouble(), view->property("originY").toDouble());

    QStringList expected;
    for (int n = 0; n < skipsTo(path, before).size(); ++n)
        expected << QString::number(n * pageSize);
    QVERIFY2(expected.size() >= minPages, qPrintable(u"only %1 asked; %2 rows in %3 px of list, %4 px of rows"_s
                                                         .arg(expected.join(u','))
                                                         .arg(view->property("count").toInt())
                                                         .arg(view->height())
                                                         .arg(view->property("contentHeight").toDouble())));
    // Each page asked once, in order, and the rows of all of them shown.
    QCOMPARE(skipsTo(path, before), expected);
    QCOMPARE(view->property("count").toInt(), std::min(total, int(expected.size()) * pageSize));
    QVERIFY(m_rig.grabAsIs(grab));
    // Nothing more while the list rests.
    QVERIFY(m_rig.settled());
    QCOMPARE(skipsTo(path, before), expected);
}

QTEST_MAIN(TstListPages)
#include "tst_list_pages.moc"
