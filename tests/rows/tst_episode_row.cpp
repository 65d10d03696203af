#include "app/QmlRegistration.h"
#include "base/Clock.h"
#include "base/Haptics.h"
#include "base/ToastHost.h"
#include "base/UrlLauncherUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "net/AppNet.h"
#include "repository/EpisodeRepository.h"
#include "service/audio/AudioPlayerService.h"
#include "service/session/MediaSession.h"
#include "service/share/ShareService.h"
#include "share/RecordingShareSheet.h"
#include "support/FakeMediaPlayer.h"
#include "support/FakeUrlLauncher.h"
#include "support/QmlHarness.h"
#include "support/StandinServer.h"
#include "support/TaskWait.h"
#include "support/TempAppDirs.h"
#include "ui/ImageUtils.h"
#include "utils/AppUtils.h"
#include "utils/MyTheme.h"
#include "vm/common/EpisodeItemStyle.h"
#include "vm/common/EpisodeItemValues.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJSValue>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Sources = std::tuple<std::optional<AudioBean>, std::optional<PlayHistoryBean>, std::optional<MediaItem>>;

// Sets each of the six texts that resolution() compares, but leaves albumId unset so that the
// album tests can fall past this episode. One default-constructed attachment is enough to make
// hasDocuments() true.
AudioBean fixtureEpisode()
{
    AudioBean e;
    e.id = u"ep-1"_s;
    e.name = u"第一集"_s;
    e.podcast = PodcastBean{};
    e.podcast->name = u"晨读"_s;
    e.podcast->logoFullUrl = u"https://x.example/p.png"_s;
    e.logoFullUrl = u"https://x.example/e.png"_s;
    e.duration = 0;
    e.playedCountStr = u"1.2万"_s;
    e.publishDate = u"2024-05-01T08:00:00"_s;
    e.size = 0;
    e.episodeType = EpisodeTypeEnum::video;
    e.attachments = {AttachmentsBean{}};
    return e;
}

// Leaves out both logos, the publish date and the attachments, so a row resolved from it alone has
// empty texts there and no documents. The 725 s read as 12:05, and 2097152 bytes are 2 x 1024 x
// 1024.
AudioBean historyEpisode()
{
    AudioBean e;
    e.id = u"ep-h"_s;
    e.name = u"历史单集"_s;
    e.podcast = PodcastBean{};
    e.podcast->name = u"夜话"_s;
    e.duration = 725;
    e.size = 2097152;
    e.playedCountStr = u"88"_s;
    e.episodeType = EpisodeTypeEnum::article;
    return e;
}

// With false, the episode id key is left out altogether. That is a different case from the empty
// and the null id, which episodeFromExtras() tries separately.
MediaItem queueItem(bool withEpisodeId = true)
{
    MediaItem m;
    // The item's own id is its media address. The episode id is taken from the extras alone:
    // queueItem(false) still has this id, yet yields no episode record.
    m.id = u"https://x.example/m.mp3"_s;
    m.title = u"队列单集"_s;
    m.artist = u"队列播客"_s;
    m.duration = 3600;
    m.extras = {
        {MediaItemKeys::playingAuthorIcon, u"https://x.example/a.png"_s},
        {MediaItemKeys::playingAlbumIcon, u"https://x.example/c.png"_s},
        {MediaItemKeys::playingPlayCountStr, u"321"_s},
        {MediaItemKeys::playingPushTime, u"2024-06-02T10:00:00"_s},
        {MediaItemKeys::playingFileSize, 1048576},
        {MediaItemKeys::playingPodcastId, u"pod-q"_s},
        {MediaItemKeys::playingAlbumId, u"alb-q"_s},
    };
    if (withEpisodeId)
        m.extras.insert(MediaItemKeys::playingEpisodeId, u"ep-q"_s);
    return m;
}

// The position equals the episode's full length, but the record is not marked finished. A row made
// from it still shows 12:05 as played, so reaching the end does not by itself count as finished.
PlayHistoryBean historyRecord()
{
    PlayHistoryBean h;
    h.episode = historyEpisode();
    h.currentDuration = 725;
    return h;
}

// Starts a queue on the service and says when it is playing.
QCoro::Task<bool> startQueue(AudioPlayerService *service, QList<MediaItem> items)
{
    // The list is a by-value parameter, so it lives in the coroutine frame while the task is
    // suspended; a reference to the caller's list could dangle. The service is a plain pointer and
    // must outlive the task. True is returned only if playNewQueue completes without throwing.
    auto task = service->playNewQueue(std::move(items), 0);
    co_await task;
    co_return true;
}

} // namespace

// QtTest runs the private slots in the order they are declared, and a slot whose name ends in
// _data feeds the test of the same name. Renaming one of such a pair without the other cuts the
// test off from its rows.
class TstEpisodeRow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void resolution_data();
    void resolution();
    void albumIdPrecedence_data();
    void albumIdPrecedence();
    void episodeFromExtras();
    void qmlSourcesResolve();
    void enumsReachQml();

    void detailTexts_data();
    void detailTexts();
    void historyProgress_data();
    void historyProgress();

    void layouts_data();
    void layouts();
    void menuPresenceByKind_data();
    void menuPresenceByKind();
    void documentButton_data();
    void documentButton();
    void mediaItemRow();
    void emptyRow();
    void historyRowShowsProgress();

    void menuEntries_data();
    void menuEntries();
    void shareFromMenu_data();
    void shareFromMenu();
    void removalEntrySendsNothing();
    void shareFailureToasts();
    void callerMenuButton();

    void grabs();

private:
    QQuickItem *makeRow(const QVariantMap &properties, qreal width = 390);
    void clickItem(QQuickItem *item);
    QQuickItem *find(QQuickItem *root, const QString &name) const;
    QList<QQuickItem *> findAll(QQuickItem *root, const QString &name) const;
    AudioBean seeded(EpisodeTypeEnum::Value kind) const;
    QList<QJsonObject> playRecords(qint64 since);
    QQuickItem *openMenu(QQuickItem *row);

    std::unique_ptr<TempAppDirs> m_dirs;
    StandinServer m_standin;
    // ShareService is given this object's address, so the object stays the same for the whole run.
    // init() empties its records and does not replace it.
    RecordingShareSheet m_sheet;
    // Shared with UrlLauncherUtils. The copy kept here lets a test read which launches were made.
    std::shared_ptr<FakeUrlLauncher> m_launcher = std::make_shared<FakeUrlLauncher>();
    std::unique_ptr<QmlHarness> m_qml;
    // Declared after the engine, so it is destroyed before it: the rows inside the window must be
    // gone before the engine that runs their bindings.
    std::unique_ptr<QQuickWindow> m_window;
    // The engine's warning count when the current test began. cleanup() looks only past this mark,
    // so a warning fails the test that raised it and not the ones after it.
    qsizetype m_warningsBefore = 0;
    // Filled once from the server. Tests copy a record out of it before changing anything, so the
    // order in which they run does not matter.
    QList<AudioBean> m_seeded;
};

// The order matters: the server must be running before its address can be read, and the address
// must be set before the repository sends its query. A failed check here returns at once, and
// QtTest then runs none of the test functions.
void TstEpisodeRow::initTestCase()
{
    m_dirs = std::make_unique<TempAppDirs>();
    QVERIFY2(m_standin.start(), qPrintable(m_standin.output()));
    AppNet::instance().setBaseUrl(m_standin.baseUrl().toString());
    UserData::getInstance().setStringValue(PrefKeys::webAppUrl, u"https://share.example"_s);
    ShareService::instance().setShareSheet(&m_sheet);
    UrlLauncherUtils::setLauncher(m_launcher);
    m_qml = std::make_unique<QmlHarness>();
    // Qt wants the factory set before the engine runs any QML, so this comes before the first row
    // is built. The engine does not take ownership, so the factory has to outlive it.
    m_qml->engine().setNetworkAccessManagerFactory(&ImageCacheFactory::instance());
    // Programme 2 carries every kind and an episode with attachments.
    m_seeded = waitTask(EpisodeRepository().queryPodcastAllEpisodeList(
        {{u"PodcastId"_s, StandinServer::seedId(u"podcast/2"_s)}, {u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 20}}));
    // A failed or short answer stops the run here, instead of showing up later as puzzling
    // mismatches in the tests that pick records with seeded().
    QVERIFY(m_seeded.size() >= 9);
}

// The warning mark is taken first, so that warnings raised while the window is set up count too.
// The tests send real mouse events and grab pictures, so the window has to be exposed before any
// of them starts.
void TstEpisodeRow::init()
{
    m_warningsBefore = m_qml->warnings().size();
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(390, 844);
    m_window->setColor(Qt::white);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The recorders outlive a single test, while the tests compare their sizes with fixed numbers
    // such as 1. The failure text goes as well, or the shares after shareFailureToasts() would
    // also fail.
    m_sheet.calls.clear();
    m_sheet.failText.clear();
    m_launcher->launches.clear();
}

// The window goes first and takes the test's remaining rows with it, so warnings raised by
// bindings during their destruction are still counted. A failure here is charged to the test that
// has just run.
void TstEpisodeRow::cleanup()
{
    m_window.reset();
    const QString fresh = m_qml->warningTextSince(m_warningsBefore);
    QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
}

// Audio is looked up in two passes: first an episode with attachments, then any audio episode. For
// the other kinds the first pass already takes the first match. If the kind is missing the result
// is an empty record without an id, so callers that depend on it check the id or the kind.
AudioBean TstEpisodeRow::seeded(EpisodeTypeEnum::Value kind) const
{
    for (const AudioBean &e : m_seeded)
        if (e.episodeType == kind && (kind != EpisodeTypeEnum::audio || !e.attachments.isEmpty()))
            return e;
    for (const AudioBean &e : m_seeded)
        if (e.episodeType == kind)
            return e;
    return {};
}

// Builds one row with its properties set at creation, so the bindings start from the test's values
// and not from defaults. It returns null after logging the reason if the QML does not compile or
// the object is not an item. The address given to setData only names the source in messages.
QQuickItem *TstEpisodeRow::makeRow(const QVariantMap &properties, qreal width)
{
    QQmlComponent component(&m_qml->engine());
    component.setData("import Heyin\nEpisodeItemWidget {}", QUrl(u"qrc:/test/row.qml"_s));
    if (component.isError()) {
        qWarning() << component.errorString();
        return nullptr;
    }
    auto *row = qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties));
    if (!row) {
        qWarning() << component.errors();
        return nullptr;
    }
    // Both parents are needed. The QObject parent owns the row and deletes it with the window; the
    // visual parent puts it in the scene, without which it is neither drawn nor clickable. Rows
    // are not positioned, so a second one lies on top of the first and takes its clicks: click
    // before making another, or delete the first.
    row->setParent(m_window.get());
    row->setParentItem(m_window->contentItem());
    // The width comes before the height because the implicit height can depend on it, for instance
    // where text wraps.
    row->setWidth(width);
    row->setHeight(row->implicitHeight());
    // Keeps the row at its natural height when its content changes later. The row is also the
    // connection's context object, so the connection ends with the row.
    QObject::connect(row, &QQuickItem::implicitHeightChanged, row, [row] { row->setHeight(row->implicitHeight()); });
    return row;
}

// Gives the first match or null. Hidden items are found too, so a result says only that the item
// exists; tests ask isVisible() separately.
QQuickItem *TstEpisodeRow::find(QQuickItem *root, const QString &name) const
{
    const auto all = findAll(root, name);
    return all.isEmpty() ? nullptr : all.first();
}

// Searches the QObject tree first and then the visual tree, and keeps matches in that order
// without listing an item twice. The root itself is not tested. grabs() indexes the result by row
// number, so a change to the order of the matches would break it.
QList<QQuickItem *> TstEpisodeRow::findAll(QQuickItem *root, const QString &name) const
{
    QList<QQuickItem *> out;
    for (QQuickItem *child : root->findChildren<QQuickItem *>())
        if (child->objectName() == name)
            out << child;
    // Items reparented into the row (a caller's button) are found through the
    // visual tree as well.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        // The walk goes on below a match as well, so a match nested inside another one is still
        // found. The lambda calls itself through the std::function that it captures by reference.
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == name && !out.contains(child))
                out << child;
            walk(child);
        }
    };
    walk(root);
    return out;
}

// Sends a real press and release to the window at the item's centre. Whatever lies on top at that
// point gets the event, so the item must be inside the window and uncovered. A 100 x 40 item at
// the origin is clicked at (50, 20).
void TstEpisodeRow::clickItem(QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
}

// Returns the JSON bodies of the play-record posts logged after the given sequence number; take
// that number before the action under test. Other traffic, such as image requests, is left out.
// The log keeps each body as text, hence the second parse; a body that is not a JSON object still
// counts, as an empty object.
QList<QJsonObject> TstEpisodeRow::playRecords(qint64 since)
{
    QList<QJsonObject> out;
    for (const QJsonValue &r : m_standin.requests(since)) {
        const QJsonObject request = r.toObject();
        if (request.value(u"method"_s).toString() == u"POST"_s
            && request.value(u"path"_s).toString() == u"/api/podcast-management/play-record"_s)
            out << QJsonDocument::fromJson(request.value(u"body"_s).toString().toUtf8()).object();
    }
    return out;
}

// Clicks the row's own menu button and waits until the menu is fully open, because a click on an
// entry during the opening transition could miss it. It returns the button, not the menu: callers
// read the menu from it, and the share test also needs its position. Null means no button, no
// menu, or a menu that did not open in time.
QQuickItem *TstEpisodeRow::openMenu(QQuickItem *row)
{
    QQuickItem *button = find(row, u"episodeMoreButton"_s);
    if (!button)
        return nullptr;
    clickItem(button);
    QObject *menu = button->property("menu").value<QObject *>();
    if (!menu || !QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }))
        return nullptr;
    return button;
}

// ---- resolution ----

void TstEpisodeRow::resolution_data()
{
    QTest::addColumn<Sources>("sources");
    QTest::addColumn<QStringList>("texts"); // title, programme, programme logo, cover, plays, publish
    QTest::addColumn<int>("duration");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("documents");
    QTest::addColumn<QString>("episodeId"); // "-": no record

    // The name is set but empty, which is not the same as unset. Resolution must stop at it and
    // give an empty title, although the queue item in the same case offers 队列单集.
    AudioBean emptyTitle = fixtureEpisode();
    emptyTitle.name = u""_s;

    QTest::addRow("episode only") << Sources{fixtureEpisode(), std::nullopt, std::nullopt}
        << QStringList{u"第一集"_s, u"晨读"_s, u"https://x.example/p.png"_s, u"https://x.example/e.png"_s,
                       u"1.2万"_s, u"2024-05-01T08:00:00"_s}
        << 0 << qint64(0) << int(EpisodeTypeEnum::video) << true << u"ep-1"_s;
    // The texts that historyEpisode() does not set must come out empty, since no other record is
    // there to supply them.
    QTest::addRow("history only") << Sources{std::nullopt, historyRecord(), std::nullopt}
        << QStringList{u"历史单集"_s, u"夜话"_s, u""_s, u""_s, u"88"_s, u""_s}
        << 725 << qint64(2097152) << int(EpisodeTypeEnum::article) << false << u"ep-h"_s;
    // A queue item carries neither a kind nor attachments here, so the kind is unknown and there
    // are no documents. A record still results, with the id ep-q from the extras.
    QTest::addRow("media item only") << Sources{std::nullopt, std::nullopt, queueItem()}
        << QStringList{u"队列单集"_s, u"队列播客"_s, u"https://x.example/a.png"_s, u"https://x.example/c.png"_s,
                       u"321"_s, u"2024-06-02T10:00:00"_s}
        << 3600 << qint64(1048576) << int(EpisodeTypeEnum::unknown) << false << u"ep-q"_s;
    // The episode's own 0 s and 0 bytes win over the queue item's numbers.
    QTest::addRow("episode wins over media item") << Sources{fixtureEpisode(), std::nullopt, queueItem()}
        << QStringList{u"第一集"_s, u"晨读"_s, u"https://x.example/p.png"_s, u"https://x.example/e.png"_s,
                       u"1.2万"_s, u"2024-05-01T08:00:00"_s}
        << 0 << qint64(0) << int(EpisodeTypeEnum::video) << true << u"ep-1"_s;
    QTest::addRow("empty title is present") << Sources{emptyTitle, std::nullopt, queueItem()}
        << QStringList{u""_s, u"晨读"_s, u"https://x.example/p.png"_s, u"https://x.example/e.png"_s,
                       u"1.2万"_s, u"2024-05-01T08:00:00"_s}
        << 0 << qint64(0) << int(EpisodeTypeEnum::video) << true << u"ep-1"_s;
    // Absent texts of the episode fall through to the next record.
    QTest::addRow("absent texts fall through") << Sources{AudioBean{.id = u"bare"_s}, std::nullopt, queueItem()}
        << QStringList{u"队列单集"_s, u"队列播客"_s, u"https://x.example/a.png"_s, u"https://x.example/c.png"_s,
                       u"321"_s, u"2024-06-02T10:00:00"_s}
        << 0 << qint64(0) << int(EpisodeTypeEnum::unknown) << false << u"bare"_s;
    // With three empty sources the getters still answer with empty texts and zeros, but the
    // resolved episode is missing altogether, not an empty record.
    QTest::addRow("nothing") << Sources{}
        << QStringList{u""_s, u""_s, u""_s, u""_s, u""_s, u""_s}
        << 0 << qint64(0) << int(EpisodeTypeEnum::unknown) << false << u"-"_s;
}

void TstEpisodeRow::resolution()
{
    QFETCH(Sources, sources);
    QFETCH(QStringList, texts);
    QFETCH(int, duration);
    QFETCH(qint64, size);
    QFETCH(int, kind);
    QFETCH(bool, documents);
    QFETCH(QString, episodeId);

    EpisodeItemValues values;
    values.setSources(std::get<0>(sources), std::get<1>(sources), std::get<2>(sources));
    // Comparing the six texts as one list lets a failure report the index that differs. The order
    // must match the texts column. The inner parentheses keep the commas between the braces from
    // splitting the macro's arguments.
    QCOMPARE((QStringList{values.title(), values.podcastName(), values.podcastIcon(), values.episodeIcon(),
                          values.playedCount(), values.publishDate()}),
             texts);
    QCOMPARE(values.duration(), duration);
    QCOMPARE(values.fileSize(), size);
    QCOMPARE(int(values.kind()), kind);
    QCOMPARE(values.hasDocuments(), documents);
    // The dash keeps a missing record apart from a record whose id is empty.
    const auto episode = values.resolvedEpisode();
    QCOMPARE(episode ? episode->idValue() : u"-"_s, episodeId);
}

void TstEpisodeRow::albumIdPrecedence_data()
{
    QTest::addColumn<Sources>("sources");
    QTest::addColumn<QString>("albumId"); // "-": none

    // The fixtures take the candidates away one after another. With all of them present alb-e
    // wins; without the episode's album it is alb-h from the history's album; without that album,
    // alb-hid from the history's id field; and with neither, alb-q from the queue item's extras.
    AudioBean withAlbum = fixtureEpisode();
    withAlbum.albumId = u"alb-e"_s;
    PlayHistoryBean both = historyRecord();
    both.album = AlbumBean{};
    both.album->id = u"alb-h"_s;
    both.albumId = u"alb-hid"_s;
    PlayHistoryBean idOnly = historyRecord();
    idOnly.albumId = u"alb-hid"_s;
    // The album object is present but its id is unset. Testing only for the album's presence would
    // end the search here with nothing; the expected result is alb-hid.
    PlayHistoryBean albumWithoutId = idOnly;
    albumWithoutId.album = AlbumBean{};

    QTest::addRow("episode album first") << Sources{withAlbum, both, queueItem()} << u"alb-e"_s;
    QTest::addRow("history album before its id") << Sources{fixtureEpisode(), both, queueItem()} << u"alb-h"_s;
    QTest::addRow("history album id") << Sources{std::nullopt, idOnly, queueItem()} << u"alb-hid"_s;
    QTest::addRow("album without id falls through") << Sources{std::nullopt, albumWithoutId, std::nullopt}
                                                    << u"alb-hid"_s;
    QTest::addRow("queue item extra") << Sources{std::nullopt, historyRecord(), queueItem()} << u"alb-q"_s;
    QTest::addRow("none") << Sources{fixtureEpisode(), historyRecord(), std::nullopt} << u"-"_s;
}

void TstEpisodeRow::albumIdPrecedence()
{
    QFETCH(Sources, sources);
    QFETCH(QString, albumId);
    EpisodeItemValues values;
    values.setSources(std::get<0>(sources), std::get<1>(sources), std::get<2>(sources));
    QCOMPARE(values.albumId().value_or(u"-"_s), albumId);
    // The flag and the optional are checked against the same column, so the two cannot come to
    // disagree unnoticed.
    QCOMPARE(values.hasAlbumId(), albumId != u"-"_s);
}

// Checks how a queue item is turned into an episode record. The name and duration come from the
// item's own fields, the rest from its extras. The url and episodeType extras use plain string
// keys, not the MediaItemKeys constants.
void TstEpisodeRow::episodeFromExtras()
{
    MediaItem item = queueItem();
    item.extras.insert(u"url"_s, u"https://x.example/m.mp3"_s);
    const auto episode = EpisodeItemValues::episodeFromMediaItem(item);
    QVERIFY(episode);
    QCOMPARE(episode->idValue(), u"ep-q"_s);
    QCOMPARE(episode->nameValue(), u"队列单集"_s);
    QCOMPARE(episode->duration, 3600);
    QCOMPARE(episode->size, qint64(1048576));
    QCOMPARE(episode->publishDate, std::optional<QString>(u"2024-06-02T10:00:00"_s));
    QCOMPARE(episode->podcastId, std::optional<QString>(u"pod-q"_s));
    QCOMPARE(episode->albumId, std::optional<QString>(u"alb-q"_s));
    // The episode's picture is the album icon (c.png). The author icon (a.png) is the programme's
    // logo in the resolution() cases, so swapping the two keys fails here.
    QCOMPARE(episode->logoFullUrl, std::optional<QString>(u"https://x.example/c.png"_s));
    QCOMPARE(episode->playedCountStr, std::optional<QString>(u"321"_s));
    QCOMPARE(episode->url, std::optional<QString>(u"https://x.example/m.mp3"_s));
    QCOMPARE(episode->episodeType, EpisodeTypeEnum::unknown);
    QVERIFY(episode->attachments.isEmpty());
    QCOMPARE(episode->currentDuration, 0);

    // The kind by name when a queue item carries one; an unknown name is unknown.
    item.extras.insert(u"episodeType"_s, u"video"_s);
    QCOMPARE(EpisodeItemValues::episodeFromMediaItem(item)->episodeType, EpisodeTypeEnum::video);
    item.extras.insert(u"episodeType"_s, u"podcast"_s);
    QCOMPARE(EpisodeItemValues::episodeFromMediaItem(item)->episodeType, EpisodeTypeEnum::unknown);

    // No record without a non-empty episode id.
    QVERIFY(!EpisodeItemValues::episodeFromMediaItem(queueItem(false)));
    // The key is now present with an empty string and then with an invalid value. Together with
    // the item that lacks the key, that makes three forms of a missing id, and each must give no
    // record.
    item.extras.insert(MediaItemKeys::playingEpisodeId, u""_s);
    QVERIFY(!EpisodeItemValues::episodeFromMediaItem(item));
    item.extras.insert(MediaItemKeys::playingEpisodeId, QVariant());
    QVERIFY(!EpisodeItemValues::episodeFromMediaItem(item));
}

void TstEpisodeRow::qmlSourcesResolve()
{
    // The three inputs as QML hands them over: a value record, a map, nothing.
    EpisodeItemValues values;
    // Counts change notifications over the whole sequence. The six setter calls below must give
    // exactly six signals, so none may be swallowed or doubled.
    QSignalSpy changed(&values, &EpisodeItemValues::changed);
    values.setMediaItemInput(queueItem().toVariantMap());
    QCOMPARE(values.title(), u"队列单集"_s);
    values.setEpisodeInput(QVariant::fromValue(fixtureEpisode()));
    QCOMPARE(values.title(), u"第一集"_s);
    // A JavaScript null reaches C++ as a variant holding nullptr, and undefined as an invalid
    // variant. This call covers the first form and the two clearing calls at the end the second;
    // both must clear the source. The queue item is still set when the history title is read, so
    // the history also outranks it.
    values.setEpisodeInput(QVariant::fromValue(nullptr));
    values.setPlayHistoryInput(QVariant::fromValue(historyRecord()));
    QCOMPARE(values.title(), u"历史单集"_s);
    values.setPlayHistoryInput(QVariant());
    values.setMediaItemInput(QVariant());
    QCOMPARE(values.title(), QString());
    QVERIFY(!values.hasEpisode());
    QCOMPARE(changed.size(), 6);
}

void TstEpisodeRow::enumsReachQml()
{
    QQmlComponent component(&m_qml->engine());
    component.setData(R"(
import QtQml
import Heyin
QtObject {
    property var styles: [EpisodeItemStyle.Compact, EpisodeItemStyle.List, EpisodeItemStyle.Search,
                          EpisodeItemStyle.Chapter, EpisodeItemStyle.History, EpisodeItemStyle.Timeline]
    property var actions: [EpisodeMenuAction.Share, EpisodeMenuAction.Delete]
    property var menus: [0, 1, 2, 3, 4, 5].map(kind => EpisodeKinds.hasMenu(kind))
}
)",
                      QUrl(u"qrc:/test/enums.qml"_s));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    // A QML var property that holds an array reaches C++ as a QJSValue, so it has to be converted
    // before it can be compared as a list.
    const auto list = [&](const char *name) {
        return object->property(name).value<QJSValue>().toVariant().toList();
    };
    // Pins the numbers behind the names. Tests here pass styles to QML as plain integers and loop
    // from compact to timeline, so a reordered or gapped enum has to fail in this place first.
    QCOMPARE(list("styles"), (QVariantList{0, 1, 2, 3, 4, 5}));
    QCOMPARE(list("actions"), (QVariantList{0, 1}));
    // unknown, audio, video, article, other, image
    QCOMPARE(list("menus"), (QVariantList{true, true, true, false, false, false}));
}

// ---- detail texts ----

void TstEpisodeRow::detailTexts_data()
{
    // Durations show hours only when there are any: 65 s is 01:05, 3600 s is 01:00:00. Sizes count
    // in steps of 1024: 1048576 bytes give 1.0M, and 25600 / 1024 gives 25K. A size of 0 or an
    // empty date hides the item, while a duration of 0 still shows 00:00.
    QTest::addColumn<int>("duration");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("publish");
    QTest::addColumn<QString>("durationText");
    QTest::addColumn<QString>("sizeText"); // "-": no item
    QTest::addColumn<QString>("dateText"); // "-": no item

    QTest::addRow("59 s") << 59 << qint64(0) << u""_s << u"00:59"_s << u"-"_s << u"-"_s;
    QTest::addRow("one hour") << 3600 << qint64(0) << u""_s << u"01:00:00"_s << u"-"_s << u"-"_s;
    QTest::addRow("65 s") << 65 << qint64(0) << u""_s << u"01:05"_s << u"-"_s << u"-"_s;
    QTest::addRow("one megabyte") << 0 << qint64(1048576) << u""_s << u"00:00"_s << u"1.0M"_s << u"-"_s;
    QTest::addRow("25 kilobytes") << 0 << qint64(25600) << u""_s << u"00:00"_s << u"25K"_s << u"-"_s;
    QTest::addRow("date with T") << 0 << qint64(0) << u"2024-05-01T08:00:00"_s << u"00:00"_s << u"-"_s
                                 << u"2024-05-01"_s;
    // The date text is the part before the T. Without a T the item is still there but its text is
    // empty, which is why the expected value is an empty string and not the dash.
    QTest::addRow("date without T") << 0 << qint64(0) << u"2024-05-01"_s << u"00:00"_s << u"-"_s << u""_s;
}

void TstEpisodeRow::detailTexts()
{
    QFETCH(int, duration);
    QFETCH(qint64, size);
    QFETCH(QString, publish);
    QFETCH(QString, durationText);
    QFETCH(QString, sizeText);
    QFETCH(QString, dateText);

    // The publish date is set in each case, sometimes to an empty string, so the cases without a
    // date item cover a date that is present but empty. Designated initialisers must keep the
    // order in which the struct declares its fields.
    AudioBean episode{.duration = duration, .size = size, .publishDate = publish};
    EpisodeItemValues values;
    values.setSources(episode, std::nullopt, std::nullopt);
    QCOMPARE(values.durationText(), durationText);
    QCOMPARE(values.showSize() ? values.sizeText() : u"-"_s, sizeText);
    QCOMPARE(values.showDate() ? values.dateText() : u"-"_s, dateText);

    // The drawn row shows and hides the same items.
    QQuickItem *row = makeRow({{u"episode"_s, QVariant::fromValue(episode)}});
    QVERIFY(row);
    QCOMPARE(find(row, u"durationText"_s)->property("text").toString(), durationText);
    QCOMPARE(find(row, u"sizeItem"_s)->isVisible(), sizeText != u"-"_s);
    // The text is compared only when the item is shown; what a hidden item holds is not laid down.
    if (sizeText != u"-"_s)
        QCOMPARE(find(row, u"sizeText"_s)->property("text").toString(), sizeText);
    QCOMPARE(find(row, u"dateItem"_s)->isVisible(), dateText != u"-"_s);
    if (dateText != u"-"_s)
        QCOMPARE(find(row, u"dateText"_s)->property("text").toString(), dateText);
}

// ---- history ----

void TstEpisodeRow::historyProgress_data()
{
    QTest::addColumn<bool>("withHistory");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("shown");

    // Finished takes priority over the position: the same 725 s without the flag read 已播 12:05 two
    // cases below.
    QTest::addRow("finished") << true << true << 725 << u"已听完"_s;
    QTest::addRow("not started") << true << false << 0 << u"已播 00:00"_s;
    QTest::addRow("12 minutes in") << true << false << 725 << u"已播 12:05"_s;
    QTest::addRow("no history record") << false << false << 0 << u"已播 01:05"_s;
}

void TstEpisodeRow::historyProgress()
{
    QFETCH(bool, withHistory);
    QFETCH(bool, finished);
    QFETCH(int, position);
    QFETCH(QString, shown);

    AudioBean episode = fixtureEpisode();
    // This position differs from those of the history cases, so the result tells which record was
    // used. A history at 0 must show 00:00 and not fall back to this 01:05; only the case without
    // a history record shows it.
    episode.currentDuration = 65;
    std::optional<PlayHistoryBean> history;
    if (withHistory) {
        history = historyRecord();
        history->finished = finished;
        history->currentDuration = position;
    }
    EpisodeItemValues values;
    values.setSources(episode, history, std::nullopt);
    QCOMPARE(values.finished() ? u"已听完"_s : values.playedText(), shown);
}

// ---- drawn rows ----

void TstEpisodeRow::layouts_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("dividerStyle");

    const QList<QPair<int, const char *>> styles{
        {EpisodeItemStyle::compact, "compact"}, {EpisodeItemStyle::list, "list"},
        {EpisodeItemStyle::search, "search"},   {EpisodeItemStyle::chapter, "chapter"},
        {EpisodeItemStyle::history, "history"}, {EpisodeItemStyle::timeline, "timeline"}};
    // Gives 6 x 2 x 2 = 24 cases, named like "chapter current dark". Four of the six styles draw a
    // divider; chapter and timeline do not, even when asked.
    for (const auto &[style, name] : styles)
        for (bool current : {false, true})
            for (bool dark : {false, true})
                QTest::addRow("%s %s %s", name, current ? "current" : "plain", dark ? "dark" : "light")
                    << style << current << dark
                    << (style != EpisodeItemStyle::chapter && style != EpisodeItemStyle::timeline);
}

void TstEpisodeRow::layouts()
{
    QFETCH(int, style);
    QFETCH(bool, current);
    QFETCH(bool, dark);
    QFETCH(bool, dividerStyle);

    const AudioBean episode = seeded(EpisodeTypeEnum::audio);
    QVERIFY(episode.id);
    for (bool last : {false, true}) {
        // Asks for the divider, menu, icon, programme name and timeline in each layout at once.
        // Whatever is absent afterwards is therefore left out by the style itself, not by a flag
        // that was not set.
        QQuickItem *row = makeRow({{u"episode"_s, QVariant::fromValue(episode)},
                                   {u"style"_s, style},
                                   {u"isCurrent"_s, current},
                                   {u"isLast"_s, last},
                                   {u"showDivider"_s, true},
                                   {u"showMoreMenu"_s, true},
                                   {u"showPodcastIcon"_s, true},
                                   {u"showPodcastName"_s, true},
                                   {u"showTimeline"_s, true},
                                   {u"timelineDate"_s, u"2024-05-01T08:00:00"_s},
                                   {u"theme"_s, dark ? QVariant::fromValue(MyTheme::getInstance().darkTheme())
                                                     : QVariant::fromValue(MyTheme::getInstance().lightTheme())}});
        QVERIFY(row);
        QVERIFY(row->implicitHeight() > 0);
        // The engine adds its own suffix to the class name of a QML type, so only the start of the
        // name can be compared.
        QVERIFY2(QString::fromLatin1(row->property("layoutItem").value<QObject *>()->metaObject()->className())
                     .startsWith(QStringLiteral("EpisodeRow")),
                 row->property("layoutItem").value<QObject *>()->metaObject()->className());
        QCOMPARE(find(row, u"divider"_s)->isVisible(), dividerStyle && !last);

        // The bar is there (its 4 px reserved) in every layout but the timeline,
        // and primary only for the current row.
        QQuickItem *bar = find(row, u"highlightBar"_s);
        const QColor primary = (dark ? MyTheme::getInstance().darkTheme() : MyTheme::getInstance().lightTheme()).primary;
        const bool timeline = style == EpisodeItemStyle::timeline;
        QCOMPARE(bar->isVisible(), !timeline);
        QCOMPARE(bar->width(), 4.0);
        const QColor barColour = bar->property("color").value<QColor>();
        // A row that is not current keeps the bar but makes it fully transparent, so its content
        // does not shift sideways when it becomes the current one. In the timeline the bar stays
        // transparent even for the current row.
        if (current && !timeline)
            QCOMPARE(barColour, primary);
        else
            QCOMPARE(barColour.alpha(), 0);
        QCOMPARE(find(row, u"highlightFill"_s)->property("color").value<QColor>().alpha() > 0, current && !timeline);

        // The title turns primary when current (never in the timeline).
        const QColor title = find(row, u"titleText"_s)->property("color").value<QColor>();
        QCOMPARE(title == primary, current && !timeline);

        // Search and timeline rows never carry a menu, whatever the flags.
        const bool menu = style != EpisodeItemStyle::search && style != EpisodeItemStyle::timeline;
        QQuickItem *button = find(row, u"episodeMoreButton"_s);
        // A button that was not created and one that is hidden are both accepted as no menu.
        QCOMPARE(button != nullptr && button->isVisible(), menu);
        // Deleted at once because the next row is placed at the same spot in the window.
        delete row;
    }
    if (style == EpisodeItemStyle::timeline) {
        // The header shows the date part; the last row's rail is transparent.
        QQuickItem *row = makeRow({{u"episode"_s, QVariant::fromValue(episode)}, {u"style"_s, style},
                                   {u"showTimeline"_s, true}, {u"timelineDate"_s, u"2024-05-01T08:00:00"_s}});
        QCOMPARE(find(row, u"timelineDate"_s)->property("text").toString(), u"2024-05-01"_s);
        QVERIFY(find(row, u"timelineHeader"_s)->isVisible());
        // The row is known here only as a QQuickItem and its signal is declared in QML, so there
        // is no C++ member pointer to connect to and the signal has to be named by its text
        // signature.
        QSignalSpy taps(row, SIGNAL(tapped()));
        clickItem(find(row, u"timelineCard"_s));
        QCOMPARE(taps.size(), 1);
    }
}

void TstEpisodeRow::menuPresenceByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("menu");
    QTest::addColumn<QString>("badge"); // "": none
    // Menu and badge are independent. Unknown and audio have only the menu, video has both, and
    // article, image and other have only a badge.
    QTest::addRow("unknown") << int(EpisodeTypeEnum::unknown) << true << u""_s;
    QTest::addRow("audio") << int(EpisodeTypeEnum::audio) << true << u""_s;
    QTest::addRow("video") << int(EpisodeTypeEnum::video) << true << u"视频"_s;
    QTest::addRow("article") << int(EpisodeTypeEnum::article) << false << u"文章"_s;
    QTest::addRow("image") << int(EpisodeTypeEnum::image) << false << u"图片"_s;
    QTest::addRow("other") << int(EpisodeTypeEnum::other) << false << u"其他"_s;
}

void TstEpisodeRow::menuPresenceByKind()
{
    QFETCH(int, kind);
    QFETCH(bool, menu);
    QFETCH(QString, badge);
    const AudioBean episode = seeded(EpisodeTypeEnum::Value(kind));
    QCOMPARE(int(episode.episodeType), kind); // the seed has every kind
    // Search and timeline are left out: layouts() already shows that they carry no menu for audio,
    // so the kind could not make a difference in them.
    for (int style : {int(EpisodeItemStyle::compact), int(EpisodeItemStyle::list), int(EpisodeItemStyle::chapter),
                      int(EpisodeItemStyle::history)}) {
        QQuickItem *row = makeRow({{u"episode"_s, QVariant::fromValue(episode)}, {u"style"_s, style},
                                   {u"showMoreMenu"_s, true}});
        QQuickItem *button = find(row, u"episodeMoreButton"_s);
        // The style number is the failure message, since the test data names only the kind and
        // four styles run inside one case.
        QVERIFY2((button != nullptr && button->isVisible()) == menu, qPrintable(QString::number(style)));
        if (style == EpisodeItemStyle::chapter) { // the queue row carries no badge
            // The queue layout must not contain the badge item at all; a hidden one fails too.
            QVERIFY(!find(row, u"kindBadge"_s));
            delete row;
            continue;
        }
        QQuickItem *badgeItem = find(row, u"kindBadge"_s);
        QVERIFY(badgeItem);
        QCOMPARE(badgeItem->isVisible(), !badge.isEmpty());
        if (!badge.isEmpty())
            QCOMPARE(find(row, u"kindText"_s)->property("text").toString(), badge);
        delete row;
    }
}

void TstEpisodeRow::documentButton_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("shown");
    QTest::addRow("compact") << int(EpisodeItemStyle::compact) << true;
    QTest::addRow("list") << int(EpisodeItemStyle::list) << true;
    QTest::addRow("search") << int(EpisodeItemStyle::search) << false;
    QTest::addRow("chapter") << int(EpisodeItemStyle::chapter) << false;
    QTest::addRow("history") << int(EpisodeItemStyle::history) << false;
    QTest::addRow("timeline") << int(EpisodeItemStyle::timeline) << false;
}

void TstEpisodeRow::documentButton()
{
    QFETCH(int, style);
    QFETCH(bool, shown);
    // The loop does not stop at the first match, so the last seeded episode with attachments is
    // the one used.
    AudioBean withDocs;
    for (const AudioBean &e : m_seeded)
        if (e.attachments.size() >= 1)
            withDocs = e;
    QVERIFY(!withDocs.attachments.isEmpty());
    // One attachment opens straight in the browser.
    withDocs.attachments = {withDocs.attachments.constFirst()};
    QQuickItem *row = makeRow({{u"episode"_s, QVariant::fromValue(withDocs)}, {u"style"_s, style}});
    QSignalSpy taps(row, SIGNAL(tapped()));
    // Items with this name are collected and then filtered by visibility, because a hidden button
    // is allowed and must not count as shown.
    const auto buttons = findAll(row, u"documentButton"_s);
    const bool visible = std::any_of(buttons.begin(), buttons.end(), [](QQuickItem *b) { return b->isVisible(); });
    QCOMPARE(visible, shown);
    if (!shown) {
        // Without attachments the button never shows either; a plain tap taps.
        if (style != EpisodeItemStyle::timeline) {
            // In these layouts a click at the row's centre is a plain tap. The timeline is skipped
            // here because layouts() tests its tap on the card.
            clickItem(row);
            QCOMPARE(taps.size(), 1);
        }
        return;
    }
    // The search cannot come back empty: the comparison above has already ended the test unless a
    // visible button exists.
    QQuickItem *button = *std::find_if(buttons.begin(), buttons.end(), [](QQuickItem *b) { return b->isVisible(); });
    clickItem(button);
    QTRY_COMPARE(m_launcher->launches.size(), 1);
    // The button must keep the click to itself. The check comes after the wait for the launch, so
    // a tap that leaked through to the row would have been counted by then.
    QCOMPARE(taps.size(), 0);
    // A click elsewhere on the detail line must still reach the row, which shows that the button
    // claims only its own area.
    clickItem(find(row, u"durationText"_s));
    QCOMPARE(taps.size(), 1);

    // An episode without attachments has no button.
    AudioBean plain = withDocs;
    plain.attachments.clear();
    // This row covers the first one, so clicks on the first row have to be finished before this
    // line.
    QQuickItem *other = makeRow({{u"episode"_s, QVariant::fromValue(plain)}, {u"style"_s, style}});
    for (QQuickItem *b : findAll(other, u"documentButton"_s))
        QVERIFY(!b->isVisible());
}

void TstEpisodeRow::mediaItemRow()
{
    QQuickItem *row = makeRow({{u"mediaItem"_s, queueItem().toVariantMap()},
                               {u"style"_s, int(EpisodeItemStyle::chapter)},
                               {u"showMoreMenu"_s, true},
                               {u"showPodcastName"_s, true}});
    // The texts follow from the queue item alone: 3600 s give 01:00:00, 1048576 bytes give 1.0M,
    // and the publish time is cut at its T.
    QCOMPARE(find(row, u"titleText"_s)->property("text").toString(), u"队列单集"_s);
    QCOMPARE(find(row, u"podcastName"_s)->property("text").toString(), u"队列播客"_s);
    QCOMPARE(find(row, u"durationText"_s)->property("text").toString(), u"01:00:00"_s);
    QCOMPARE(find(row, u"playedCountText"_s)->property("text").toString(), u"321"_s);
    QCOMPARE(find(row, u"sizeText"_s)->property("text").toString(), u"1.0M"_s);
    QCOMPARE(find(row, u"dateText"_s)->property("text").toString(), u"2024-06-02"_s);
    QVERIFY(find(row, u"episodeMoreButton"_s));

    // Without an episode id there is nothing for a menu to act on.
    QQuickItem *bare = makeRow({{u"mediaItem"_s, queueItem(false).toVariantMap()},
                                {u"style"_s, int(EpisodeItemStyle::list)},
                                {u"showMoreMenu"_s, true}});
    // The button must not exist at all here, whereas the badge below exists and is hidden because
    // the kind is unknown.
    QVERIFY(!find(bare, u"episodeMoreButton"_s));
    QVERIFY(!find(bare, u"kindBadge"_s)->isVisible());
}

void TstEpisodeRow::emptyRow()
{
    // Relies on the styles being consecutive integers from compact to timeline, which
    // enumsReachQml() checks.
    for (int style = EpisodeItemStyle::compact; style <= EpisodeItemStyle::timeline; ++style) {
        QQuickItem *row = makeRow({{u"style"_s, style}, {u"showMoreMenu"_s, true}});
        QCOMPARE(find(row, u"titleText"_s)->property("text").toString(), QString());
        QCOMPARE(find(row, u"durationText"_s)->property("text").toString(), u"00:00"_s);
        // The menu is asked for, but with no source there is no resolved episode and so no button
        // is created.
        QVERIFY(!find(row, u"episodeMoreButton"_s));
        QVERIFY(!find(row, u"sizeItem"_s)->isVisible());
        QVERIFY(!find(row, u"dateItem"_s)->isVisible());
        delete row;
    }
}

void TstEpisodeRow::historyRowShowsProgress()
{
    PlayHistoryBean history = historyRecord();
    history.album = AlbumBean{};
    history.album->name = u"精选合集"_s;
    // Only the history record is passed; the episode shown is the one inside it.
    QQuickItem *row = makeRow({{u"playHistory"_s, QVariant::fromValue(history)},
                               {u"style"_s, int(EpisodeItemStyle::history)},
                               {u"showPodcastName"_s, true}});
    QQuickItem *played = find(row, u"playedText"_s);
    QVERIFY(played->isVisible());
    // The time is drawn in the highlight colour inside an escaped rich text.
    QVERIFY(played->property("text").toString().contains(u"12:05"_s));
    // The keyword is the part of the text to be highlighted: 725 s = 12 x 60 + 5. The full text
    // also contains markup, so the check before this one only looks for the time within it.
    QCOMPARE(played->property("keyword").toString(), u"12:05"_s);
    QVERIFY(!find(row, u"finishedBadge"_s)->isVisible());
    QVERIFY(find(row, u"albumChip"_s)->isVisible());

    // Changing the record does not touch the row above, because QVariant::fromValue took a copy.
    // The second row gets the finished flag and no album, so the badge replaces the played text
    // and the album chip goes.
    history.finished = true;
    history.album.reset();
    QQuickItem *done = makeRow({{u"playHistory"_s, QVariant::fromValue(history)},
                                {u"style"_s, int(EpisodeItemStyle::history)}});
    QVERIFY(find(done, u"finishedBadge"_s)->isVisible());
    QCOMPARE(find(done, u"finishedText"_s)->property("text").toString(), u"已听完"_s);
    QVERIFY(!find(done, u"playedText"_s)->isVisible());
    QVERIFY(!find(done, u"albumChip"_s)->isVisible());
}

// ---- menu ----

void TstEpisodeRow::menuEntries_data()
{
    QTest::addColumn<bool>("option");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("entries");
    // The removal entry depends on the flag alone, and the label only changes its wording: an
    // empty label gives the default 取消收藏.
    QTest::addRow("share only") << false << u""_s << QStringList{u"分享"_s};
    QTest::addRow("default removal") << true << u""_s << QStringList{u"分享"_s, u"取消收藏"_s};
    QTest::addRow("history removal") << true << u"删除播放记录"_s << QStringList{u"分享"_s, u"删除播放记录"_s};
}

void TstEpisodeRow::menuEntries()
{
    QFETCH(bool, option);
    QFETCH(QString, label);
    QFETCH(QStringList, entries);
    QQuickItem *row = makeRow({{u"episode"_s, QVariant::fromValue(seeded(EpisodeTypeEnum::audio))},
                               {u"showMoreMenu"_s, true},
                               {u"showUnfavoriteOption"_s, option},
                               {u"unfavoriteLabel"_s, label}});
    QQuickItem *button = openMenu(row);
    QVERIFY(button);
    QObject *menu = button->property("menu").value<QObject *>();
    QStringList shown;
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem *entry = nullptr;
        // The menu is held as a plain QObject, so its itemAt method is called by name through the
        // meta-object system. The result stays null if the call fails.
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
        shown << entry->property("text").toString();
        QCOMPARE(entry->height(), 36.0);
    }
    QCOMPARE(shown, entries);
}

void TstEpisodeRow::shareFromMenu_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("albumId");
    QTest::addColumn<QString>("prefix");
    // Only video has its own opening words; an unknown kind is shared with the same words as
    // audio. Article, image and other are not listed because their rows have no menu to share
    // from.
    QTest::addRow("audio in an album") << int(EpisodeTypeEnum::audio) << u"alb-7"_s << u"推荐节目："_s;
    QTest::addRow("audio alone") << int(EpisodeTypeEnum::audio) << u""_s << u"推荐节目："_s;
    QTest::addRow("unknown kind") << int(EpisodeTypeEnum::unknown) << u""_s << u"推荐节目："_s;
    QTest::addRow("video") << int(EpisodeTypeEnum::video) << u"alb-8"_s << u"推荐视频："_s;
}

void TstEpisodeRow::shareFromMenu()
{
    QFETCH(int, kind);
    QFETCH(QString, albumId);
    QFETCH(QString, prefix);
    AudioBean episode = seeded(EpisodeTypeEnum::Value(kind));
    // An empty column removes the album that the seeded episode may carry. Left in place, it could
    // appear in the play record and break the comparison at the end.
    episode.albumId = albumId.isEmpty() ? std::nullopt : std::optional<QString>(albumId);
    QQuickItem *row = makeRow({{u"episode"_s, QVariant::fromValue(episode)}, {u"showMoreMenu"_s, true}});
    QSignalSpy actions(row, SIGNAL(menuAction(int)));
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    // The counter runs on for the whole process, so only the difference is compared. It and the
    // sequence number have to be read before the menu is opened.
    const int pulses = Haptics::lightImpactCount();
    const qint64 since = m_standin.lastSequence();

    QQuickItem *button = openMenu(row);
    QVERIFY(button);
    QObject *menu = button->property("menu").value<QObject *>();
    QQuickItem *share = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, share), Q_ARG(int, 0));
    clickItem(share);

    QTRY_COMPARE(actions.size(), 1);
    QCOMPARE(actions.first().first().toInt(), int(EpisodeMenuAction::share));
    QCOMPARE(Haptics::lightImpactCount(), pulses + 1);
    // Once the sheet has been called, the clipboard must already hold the text and the toast must
    // have been sent: the checks that follow do not wait. Putting either after the sheet would
    // make them fail.
    QTRY_COMPARE(m_sheet.calls.size(), 1);
    QVERIFY2(QGuiApplication::clipboard()->text().startsWith(prefix), qPrintable(QGuiApplication::clipboard()->text()));
    QCOMPARE(m_sheet.calls.first().text, QGuiApplication::clipboard()->text());
    // Anchored at the button, in window coordinates.
    const QRectF box(button->mapToScene(QPointF(0, 0)), button->size());
    QCOMPARE(m_sheet.calls.first().origin, std::optional<QRectF>(box));
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first().first().toString(), u"已复制到剪贴板，可直接粘贴分享"_s);

    QTRY_COMPARE(playRecords(since).size(), 1);
    // The whole object is compared, so an extra key fails as much as a missing one. Without an
    // album the key must be absent, not sent as an empty string.
    QJsonObject expected{{u"EpisodeId"_s, episode.idValue()}, {u"playType"_s, 3}};
    if (!albumId.isEmpty())
        expected.insert(u"albumId"_s, albumId);
    QCOMPARE(playRecords(since).first(), expected);
}

void TstEpisodeRow::removalEntrySendsNothing()
{
    QQuickItem *row = makeRow({{u"episode"_s, QVariant::fromValue(seeded(EpisodeTypeEnum::audio))},
                               {u"showMoreMenu"_s, true},
                               {u"showUnfavoriteOption"_s, true},
                               {u"unfavoriteLabel"_s, u"删除播放记录"_s}});
    QSignalSpy actions(row, SIGNAL(menuAction(int)));
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    const int pulses = Haptics::lightImpactCount();
    const qint64 since = m_standin.lastSequence();
    const QString clipboard = u"untouched"_s;
    // A known text is put on the clipboard first, so that any write by the removal entry would
    // show.
    QGuiApplication::clipboard()->setText(clipboard);

    QQuickItem *button = openMenu(row);
    QVERIFY(button);
    QObject *menu = button->property("menu").value<QObject *>();
    QQuickItem *removal = nullptr;
    // Index 1 exists only because the removal option is on; index 0 is the share entry.
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, removal), Q_ARG(int, 1));
    clickItem(removal);

    QTRY_COMPARE(actions.size(), 1);
    QCOMPARE(actions.first().first().toInt(), int(EpisodeMenuAction::deleteAction));
    QCOMPARE(Haptics::lightImpactCount(), pulses + 1);
    QTest::qWait(100); // a share would have reached the sheet, the clipboard and the server by now
    QVERIFY(m_sheet.calls.isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(toasts.size(), 0);
    // Counts requests of any kind, not just play records: the removal entry only tells the list,
    // and the list has to do the deleting.
    QCOMPARE(m_standin.requests(since).size(), 0);
}

void TstEpisodeRow::shareFailureToasts()
{
    m_sheet.failText = u"面板打不开"_s;
    QQuickItem *row = makeRow({{u"episode"_s, QVariant::fromValue(seeded(EpisodeTypeEnum::audio))},
                               {u"showMoreMenu"_s, true}});
    QSignalSpy actions(row, SIGNAL(menuAction(int)));
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    QQuickItem *button = openMenu(row);
    QVERIFY(button);
    QQuickItem *share = nullptr;
    QMetaObject::invokeMethod(button->property("menu").value<QObject *>(), "itemAt",
                              Q_RETURN_ARG(QQuickItem *, share), Q_ARG(int, 0));
    clickItem(share);
    // A share that works gives one toast. Here a second one follows with the sheet's own error
    // text after 分享失败：, so a failing sheet does not take back the first message.
    QTRY_COMPARE(toasts.size(), 2);
    QCOMPARE(toasts.at(1).first().toString(), u"分享失败：面板打不开"_s);
    QCOMPARE(actions.size(), 1); // the list is told all the same
}

void TstEpisodeRow::callerMenuButton()
{
    // A list may build the button itself; the row shows it instead of its own.
    QQmlComponent component(&m_qml->engine());
    // The button is declared outside the row's own component, yet reads the resolved episode from
    // the row by its id. It has its own objectName, so the test can tell it from the one the row
    // would create.
    component.setData(R"(
import QtQuick
import Heyin
Item {
    property alias row: row
    width: 390; height: 200
    EpisodeItemWidget {
        id: row
        width: parent.width
        style: EpisodeItemStyle.History
        showMoreMenu: true
        episode: episodeValue
        menuButton: EpisodeMoreMenuButton {
            objectName: "callerButton"
            episode: row.values.resolvedEpisode
            iconName: "more_horiz"
            showUnfavoriteOption: true
            unfavoriteLabel: "删除播放记录"
        }
    }
    property var episodeValue
}
)",
                      QUrl(u"qrc:/test/caller.qml"_s));
    auto *scene = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{u"episodeValue"_s, QVariant::fromValue(seeded(EpisodeTypeEnum::audio))}}));
    QVERIFY2(scene, qPrintable(component.errorString()));
    scene->setParent(m_window.get());
    scene->setParentItem(m_window->contentItem());
    QQuickItem *row = scene->property("row").value<QQuickItem *>();
    const auto buttons = findAll(row, u"episodeMoreButton"_s);
    // The row must not create its own button at all when the caller supplies one; a hidden
    // duplicate fails too.
    QCOMPARE(buttons.size(), 0);
    QQuickItem *caller = find(row, u"callerButton"_s);
    QVERIFY(caller);
    QVERIFY(caller->isVisible());
    // The width shows that the foreign button was really laid out in the row and not merely
    // attached to it.
    QVERIFY(caller->width() > 0);
}

// ---- pictures ----

void TstEpisodeRow::grabs()
{
    // Rows of every kind, a current one first, in all six layouts and both
    // themes. The chapter rows are the audio service's own queue items.
    const QList<EpisodeTypeEnum::Value> kinds{EpisodeTypeEnum::audio, EpisodeTypeEnum::audio, EpisodeTypeEnum::video,
                                              EpisodeTypeEnum::article, EpisodeTypeEnum::image,
                                              EpisodeTypeEnum::other, EpisodeTypeEnum::unknown};
    QList<AudioBean> episodes;
    for (auto kind : kinds)
        episodes << seeded(kind);
    // Both leading audio slots start as the same episode. This one is cut to a single attachment,
    // and the loop below swaps slot 0 for an audio episode without any, so the pictures show rows
    // with and without a document button.
    episodes[1].attachments = {episodes[1].attachments.value(0)};
    for (const AudioBean &e : m_seeded)
        if (e.episodeType == EpisodeTypeEnum::audio && e.attachments.isEmpty()) {
            episodes[0] = e;
            break;
        }

    auto *player = new FakeMediaPlayer;
    AudioPlayerService *service = AudioPlayerService::createForTest(player, &QtClock::instance(), new NullMediaSession);
    QList<MediaItem> items;
    for (const AudioBean &e : episodes)
        items << AppUtils::convertAudioBeanToMediaItemBean(e);
    // The queue is published before the player loads; the load itself is not
    // what this test looks at.
    auto started = collect(startQueue(service, items));
    QTRY_COMPARE(service->queue().size(), items.size());
    // The variant list is taken once and given to each of the scenes below, so the chapter rows
    // look the same in both themes.
    const QVariantList queue = service->queueList();
    QCOMPARE(queue.size(), episodes.size());

    QVariantList histories;
    for (int i = 0; i < episodes.size(); ++i) {
        PlayHistoryBean h;
        h.episode = episodes.at(i);
        // Positions rise by 125 s per row: 0, 125, 250 and so on. Row 1 therefore reads 02:05, row
        // 2 is the finished one and hides its played text, and both are checked by index in the
        // history scene below.
        h.currentDuration = 125 * i;
        h.finished = i == 2;
        if (i == 1) {
            h.album = AlbumBean{};
            h.album->name = u"晨读精选合集"_s;
        }
        histories << QVariant::fromValue(h);
    }
    QVariantList values;
    for (const AudioBean &e : episodes)
        values << QVariant::fromValue(e);

    const QList<QPair<int, QString>> styles{
        {EpisodeItemStyle::compact, u"compact"_s}, {EpisodeItemStyle::list, u"list"_s},
        {EpisodeItemStyle::search, u"search"_s},   {EpisodeItemStyle::chapter, u"chapter"_s},
        {EpisodeItemStyle::history, u"history"_s}, {EpisodeItemStyle::timeline, u"timeline"_s}};
    // The component is compiled once and used for 2 x 6 = 12 scenes. Chapter rows get only the
    // queue item and history rows only the history record, so those pictures show what a single
    // source can supply.
    QQmlComponent component(&m_qml->engine());
    component.setData(R"(
import QtQuick
import Heyin
Rectangle {
    id: scene
    property int rowStyle
    property var episodes: []
    property var histories: []
    property var queue: []
    property bool dark: false
    readonly property var theme: dark ? MyTheme.darkTheme : MyTheme.lightTheme
    color: theme.surface
    width: 390
    height: column.implicitHeight
    Column {
        id: column
        width: parent.width
        Repeater {
            model: scene.episodes.length
            EpisodeItemWidget {
                required property int index
                width: column.width
                style: scene.rowStyle
                theme: scene.theme
                episode: scene.rowStyle === EpisodeItemStyle.Chapter || scene.rowStyle === EpisodeItemStyle.History
                         ? undefined : scene.episodes[index]
                playHistory: scene.rowStyle === EpisodeItemStyle.History ? scene.histories[index] : undefined
                mediaItem: scene.rowStyle === EpisodeItemStyle.Chapter ? scene.queue[index] : undefined
                isCurrent: index === 0
                isLast: index === scene.episodes.length - 1
                showDivider: true
                showMoreMenu: true
                showPodcastIcon: true
                showPodcastName: true
                showTimeline: true
                timelineDate: index === 0 ? "2024-05-01T08:00:00" : ""
                showUnfavoriteOption: scene.rowStyle === EpisodeItemStyle.History
            }
        }
    }
}
)",
                      QUrl(u"qrc:/test/grab.qml"_s));
    for (bool dark : {false, true}) {
        for (const auto &[style, name] : styles) {
            auto *scene = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
                {{u"rowStyle"_s, style}, {u"episodes"_s, values}, {u"histories"_s, histories},
                 {u"queue"_s, queue}, {u"dark"_s, dark}}));
            QVERIFY2(scene, qPrintable(component.errorString()));
            scene->setParent(m_window.get());
            scene->setParentItem(m_window->contentItem());
            // A grab covers just the window, so the window is resized to the height of the scene;
            // otherwise the lower rows would be cut off.
            m_window->resize(390, int(scene->height()));
            // Wait for the covers and logos the stand-in serves.
            QTRY_VERIFY_WITH_TIMEOUT(std::ranges::all_of(findAll(scene, u"podcastLogo"_s), [](QQuickItem *logo) {
                // A failed picture ends the wait just as a loaded one does, and hidden logos are
                // ignored. Waiting for loaded alone would time out on a single missing image.
                return !logo->isVisible() || logo->property("loaded").toBool() || logo->property("failed").toBool();
            }), 10000);
            if (style == EpisodeItemStyle::history) {
                // Hidden played texts are found as well, so there is one per row and the index
                // equals the row number.
                const auto played = findAll(scene, u"playedText"_s);
                QCOMPARE(played.size(), episodes.size());
                QCOMPARE(played.at(1)->property("fullText").toString(), u"已播 02:05"_s);
                QVERIFY(!played.at(2)->isVisible());
            }
            if (style == EpisodeItemStyle::chapter) // the rows are the service's queue items
                QCOMPARE(find(scene, u"titleText"_s)->property("text").toString(),
                         queue.first().toMap().value(u"title"_s).toString());
            QTest::qWait(50); // one more frame for the pictures
            // The pictures are for looking at: the test checks that each file can be written, not
            // what it shows. The name is relative, so the files land in the working directory.
            const QImage shot = m_window->grabWindow();
            const QString file = u"episode-row-%1-%2.png"_s.arg(name, dark ? u"dark"_s : u"light"_s);
            QVERIFY(shot.save(file));
            // Without this the next scene would be added to the same window on top of this one,
            // and a taller old scene would show below a shorter new one.
            delete scene;
        }
    }
    AudioPlayerService::resetForTest();
    // The load the service still waited for ends with it ("player
    // disposed"), on the next turn of the loop: not left suspended.
    QTRY_VERIFY(started->done());
}

// Creates the GUI application object that the window and the clipboard need, then runs the slots.
// The moc include below is required because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TstEpisodeRow)
#include "tst_episode_row.moc"
