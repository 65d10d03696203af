/*
 * Checks sharing from the service down to the panel. A share call builds text and subject, copies
 * the text to the clipboard with a toast, and passes both to a share sheet; episodes and videos
 * also send a play record to a local server. Most tests put a recording sheet in place of the
 * panel and read back what it was given, while one loads the real desktop panel in a QML window
 * and clicks through it. The service, network and toast objects are singletons, so initTestCase()
 * prepares them once and init() gives each row a blank sheet.
 */
#include "base/AppError.h"
#include "base/ToastHost.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "net/AppNet.h"
#include "service/share/DesktopShareSheet.h"
#include "service/share/ShareService.h"
#include "support/LogCapture.h"
#include "support/QmlHarness.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Stored as the web address in initTestCase(), so the app links expected below start with it.
const QString kBase = u"https://share.example"_s;
const QString kFooter = u"\n\n--- 分享自「禾音」播客应用"_s;

// Takes the place of the panel and finishes at once, keeping what it was given in three parallel
// lists: entry n of each belongs to the same share.
class RecordingSheet : public SystemShareSheet
{
public:
    QCoro::Task<void> share(QString text, QString subject, std::optional<QRectF> origin) override
    {
        // Thrown before anything is recorded, so a refused share leaves the lists empty. In a
        // coroutine the exception is kept in the task and reaches whoever awaits it.
        if (fail)
            throw AppError(u"面板打不开"_s);
        texts << text;
        subjects << subject;
        origins << origin;
        co_return;
    }
    bool fail = false;
    QStringList texts, subjects;
    // Optional, so that "no origin given" stays distinct from an empty rectangle.
    QList<std::optional<QRectF>> origins;
};

PodcastBean fullPodcast()
{
    PodcastBean p;
    p.id = u"pod-1"_s;
    p.name = u"晨读"_s;
    p.description = u"每天十分钟"_s;
    return p;
}

// Also used for the video rows. The podcast inside supplies the name after "来自".
AudioBean fullEpisode()
{
    AudioBean e;
    e.id = u"ep-1"_s;
    e.name = u"第一集"_s;
    e.description = u"开篇"_s;
    e.podcast = fullPodcast();
    return e;
}

} // namespace

class TstShareService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The folders and HOME come first: the preferences written next must land in the temporary
        // place.
        m_dirs = std::make_unique<TempAppDirs>();
        qputenv("HOME", m_dirs->root().toLocal8Bit());
        UserData::getInstance().setStringValue(PrefKeys::webAppUrl, kBase);
        QVERIFY2(m_standin.start(), qPrintable(m_standin.output()));
        // Play records go to the local server from here on, where playRecords() can read them.
        AppNet::instance().setBaseUrl(m_standin.baseUrl().toString());
        ShareService::instance().setShareSheet(&m_sheet);
        // Fixes the day, so the expected text can say 3月5日. Month and day have no leading zeros.
        ShareService::instance().setToday([] { return QDate(2026, 3, 5); });
    }
    // Assigning a fresh sheet clears the lists and the failure flag but keeps the address. It is
    // registered again because desktopPanelOpensAtTheButton() removes it and would not put it back
    // if it stopped at a failed check.
    void init()
    {
        m_sheet = RecordingSheet();
        ShareService::instance().setShareSheet(&m_sheet);
    }

    // "full" false means a bean without any values: names fall back to the 未知 texts, the
    // description disappears together with its line, and the link ends where the id would stand.
    void texts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("subject");
        QTest::addRow("episode full") << u"episode"_s << true
            << u"推荐节目：第一集\n📻 来自：晨读\n\n📝 开篇\n\n🎧 点击链接收听："_s + kBase + u"/#/episode/ep-1"_s + kFooter
            << u"推荐节目：第一集"_s;
        QTest::addRow("episode empty") << u"episode"_s << false
            << u"推荐节目：未知节目\n📻 来自：未知播客\n\n🎧 点击链接收听："_s + kBase + u"/#/episode/"_s + kFooter
            << u"推荐节目：未知节目"_s;
        // Unlike the episode link, which has the id as a path segment, the video link carries it
        // as a query parameter.
        QTest::addRow("video full") << u"video"_s << true
            << u"推荐视频：第一集\n📻 来自：晨读\n\n📝 开篇\n\n📺 点击链接观看："_s + kBase
                   + u"/#/play/video?episodeId=ep-1"_s + kFooter
            << u"推荐视频：第一集"_s;
        QTest::addRow("video empty") << u"video"_s << false
            << u"推荐视频：未知视频\n📻 来自：未知播客\n\n📺 点击链接观看："_s + kBase + u"/#/play/video?episodeId="_s
                   + kFooter
            << u"推荐视频：未知视频"_s;
        QTest::addRow("podcast full") << u"podcast"_s << true
            << u"推荐播客：晨读\n每天十分钟\n\n📻 点击链接收听："_s + kBase + u"/#/podcast/pod-1"_s + kFooter
            << u"推荐播客：晨读"_s;
        QTest::addRow("podcast empty") << u"podcast"_s << false
            << u"推荐播客：未知播客\n\n📻 点击链接收听："_s + kBase + u"/#/podcast/"_s + kFooter << u"推荐播客：未知播客"_s;
        // "full" has no influence here, since the call takes nothing but the origin.
        QTest::addRow("today") << u"today"_s << true
            << u"📅 今日更新 3月5日\n\n🎵 发现今天最新的精彩节目\n📻 每日精选音频内容\n✨ 不容错过的更新推荐\n\n📱 点击链接查看："_s
                   + kBase + u"/#/home/updateToday"_s + kFooter
            << u"今日更新 - 禾音"_s;
        // The subject is the bare title, without the 推荐 prefix of the other kinds, and the given
        // address is used as it is, without the web address in front.
        QTest::addRow("web full") << u"web"_s << true
            << u"🔗 帮助中心\n\n📱 点击链接查看：https://x.example/a?b=1"_s + kFooter << u"帮助中心"_s;
        QTest::addRow("web empty title") << u"web"_s << false
            << u"🔗 精彩内容\n\n📱 点击链接查看：https://x.example/a?b=1"_s + kFooter << u"精彩内容"_s;
        // The description follows directly below the podcast name, without the blank line and 📝
        // that an episode has.
        QTest::addRow("album full") << u"album"_s << true
            << u"推荐专辑：精选\n📻 来自：晨读\n合集说明\n\n📚 点击链接查看："_s + kBase + u"/#/album/alb-1"_s + kFooter
            << u"推荐专辑：精选"_s;
        QTest::addRow("album empty") << u"album"_s << false
            << u"推荐专辑：未知专辑\n📻 来自：未知播客\n\n📚 点击链接查看："_s + kBase + u"/#/album/"_s + kFooter
            << u"推荐专辑：未知专辑"_s;
    }
    void texts()
    {
        QFETCH(QString, kind);
        QFETCH(bool, full);
        QFETCH(QString, text);
        QFETCH(QString, subject);
        auto &service = ShareService::instance();
        QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
        // Marks the last request before the share, so that records sent by earlier rows are not
        // counted.
        const qint64 since = m_standin.lastSequence();
        const QRectF origin(10, 20, 30, 40);
        if (kind == u"episode"_s)
            QCoro::waitFor(service.shareEpisode(full ? fullEpisode() : AudioBean{}, u"alb-9"_s, origin));
        else if (kind == u"video"_s)
            QCoro::waitFor(service.shareVideoEpisode(full ? fullEpisode() : AudioBean{}, u""_s, origin));
        else if (kind == u"podcast"_s)
            QCoro::waitFor(service.sharePodcast(full ? fullPodcast() : PodcastBean{}, origin));
        else if (kind == u"today"_s)
            QCoro::waitFor(service.shareTodayUpdate(origin));
        else if (kind == u"web"_s)
            QCoro::waitFor(service.shareWebLink(origin, full ? u"帮助中心"_s : u""_s, u"https://x.example/a?b=1"_s));
        else {
            AlbumBean album;
            if (full) {
                album.id = u"alb-1"_s;
                album.name = u"精选"_s;
                album.description = u"合集说明"_s;
                album.podcast = fullPodcast();
            }
            QCoro::waitFor(service.shareAlbum(album, origin));
        }
        // The clipboard and the sheet must hold the same text, so a user who dismisses the panel
        // can still paste it.
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        QCOMPARE(m_sheet.texts, QStringList{text});
        QCOMPARE(m_sheet.subjects, QStringList{subject});
        QCOMPARE(m_sheet.origins.value(0), std::optional<QRectF>(origin));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().first().toString(), u"已复制到剪贴板，可直接粘贴分享"_s);

        // Episode and video shares with an id count as play records of type 3.
        const bool recorded = full && (kind == u"episode"_s || kind == u"video"_s);
        QList<QJsonObject> records;
        if (recorded)
            QTRY_VERIFY(!playRecords(since).isEmpty());
        else
            QTest::qWait(100); // a record would have been sent by now
        // Read again, because the wait above only showed that there is at least one record. The
        // size check then catches a duplicate.
        records = playRecords(since);
        QCOMPARE(records.size(), recorded ? 1 : 0);
        // The album id comes from the call, not from the episode: "alb-9" is passed in while the
        // bean holds no such value.
        if (recorded && kind == u"episode"_s)
            QCOMPARE(records.first(), (QJsonObject{{u"EpisodeId"_s, u"ep-1"_s}, {u"albumId"_s, u"alb-9"_s},
                                                   {u"playType"_s, 3}}));
        // The expected body has no "albumId" key at all; one with an empty value would fail the
        // comparison.
        if (recorded && kind == u"video"_s)
            QCOMPARE(records.first(), (QJsonObject{{u"EpisodeId"_s, u"ep-1"_s}, {u"playType"_s, 3}}));
    }

    // The first toast reports the copy, the second the failure with the message of the thrown
    // error. The text must be on the clipboard before the panel is asked, or nothing would be left
    // to paste. The error must also not escape from the share call.
    void failingPanelKeepsTheClipboard()
    {
        m_sheet.fail = true;
        QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
        QCoro::waitFor(ShareService::instance().sharePodcast(fullPodcast(), std::nullopt));
        QCOMPARE(toasts.size(), 2);
        QCOMPARE(toasts.at(1).first().toString(), u"分享失败：面板打不开"_s);
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(u"推荐播客：晨读"_s));
    }

    // The record is a side matter: even when the server answers 500, the sheet is reached exactly
    // once.
    void failingPlayRecordStillShares()
    {
        QVERIFY(m_standin.failNext(u"POST"_s, u"/api/podcast-management/play-record"_s, 500));
        QCoro::waitFor(ShareService::instance().shareEpisode(fullEpisode(), std::nullopt, std::nullopt));
        QCOMPARE(m_sheet.texts.size(), 1);
    }

    void desktopPanelOpensAtTheButton()
    {
        ShareService::instance().setShareSheet(nullptr); // the real desktop panel
        QmlHarness qml;
        auto root = qml.createFromSource(R"(
            import QtQuick
            import QtQuick.Controls
            import Heyin
            ApplicationWindow {
                width: 600; height: 500; visible: true
                Button { objectName: "shareButton"; x: 400; y: 40; width: 60; height: 30; text: "分享" }
                SharePanel { parent: Overlay.overlay }
            }
        )");
        QVERIFY2(root, qPrintable(qml.warningText()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        // Positions on screen and mouse clicks need a window that is really shown.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *button = root->findChild<QQuickItem *>(u"shareButton"_s);
        QVERIFY(button);
        // The rectangle is in window coordinates and equals the position in the QML, because the
        // button lies directly in the window's content.
        const auto rect = ShareService::getShareButtonRect(button);
        QCOMPARE(rect, std::optional<QRectF>(QRectF(400, 40, 60, 30)));
        QCOMPARE(ShareService::getShareButtonRect(nullptr), std::nullopt);

        // The tags in the title must stay in the text as ordinary characters, which the check on
        // "shareText" confirms.
        ShareService::instance().shareWebLinkAt(button, u"<b>帮助</b>"_s, u"https://x.example/h"_s);
        QTRY_VERIFY(DesktopShareSheet::instance().isOpen());
        auto *panel = window->contentItem()->window()->findChild<QQuickItem *>(u"sharePanel"_s);
        if (!panel) {
            const auto items = window->contentItem()->parentItem()->findChildren<QQuickItem *>(u"sharePanel"_s);
            panel = items.value(0);
        }
        QVERIFY(panel);
        QTRY_VERIFY(panel->isVisible());
        // Mapped to the scene, the same coordinates as the button's rectangle. The button ends at
        // 40 + 30 = 70, so with a gap of 6 the panel starts at 76.
        const QRectF box(panel->mapToScene(QPointF(0, 0)), QSizeF(panel->width(), panel->height()));
        // Right under the button, horizontally around it.
        QCOMPARE(box.top(), 40 + 30 + 6);
        // 430 is the middle of the button, 400 + 60 / 2. The panel only has to span it, which
        // leaves room for shifting it at the window's edge.
        QVERIFY(box.left() <= 430 && box.right() >= 430);
        auto *text = panel->findChild<QQuickItem *>(u"shareText"_s);
        QVERIFY(text);
        QVERIFY(text->property("text").toString().startsWith(u"🔗 <b>帮助</b>"_s));
        QCOMPARE(DesktopShareSheet::instance().link(), u"https://x.example/h"_s);
        // Both parts must be percent-encoded. A bare "&" in "c&d" would end the body after "c" and
        // begin another field.
        QCOMPARE(DesktopShareSheet::mailUrl(u"a b"_s, u"c&d"_s).toString(QUrl::FullyEncoded),
                 u"mailto:?subject=a%20b&body=c%26d"_s);

        // 复制 puts the text on the clipboard again and says so.
        QGuiApplication::clipboard()->clear();
        // Created after the share, so the toast from opening the panel is not counted and exactly
        // one remains.
        QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
        auto *copy = panel->findChild<QQuickItem *>(u"shareCopy"_s);
        QVERIFY(copy);
        QTest::mouseClick(window, Qt::LeftButton, {},
                          copy->mapToScene(QPointF(copy->width() / 2, copy->height() / 2)).toPoint());
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), DesktopShareSheet::instance().text());
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().first().toString(), u"已复制到剪贴板，可直接粘贴分享"_s);
        // Copying leaves the panel open; only the close button below ends it.
        QVERIFY(DesktopShareSheet::instance().isOpen());

        // For review: build/tests/share/share-panel.png
        window->grabWindow().save(QDir(QCoreApplication::applicationDirPath()).filePath(u"share-panel.png"_s));
        auto *close = panel->findChild<QQuickItem *>(u"shareClose"_s);
        QVERIFY(close);
        QTest::mouseClick(window, Qt::LeftButton, {},
                          close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
        QTRY_VERIFY(!DesktopShareSheet::instance().isOpen());
        QVERIFY(!panel->isVisible());
        QVERIFY2(qml.warnings().isEmpty(), qPrintable(qml.warningText()));
        // Puts the recording sheet back in place of the real panel.
        ShareService::instance().setShareSheet(&m_sheet);
    }

    // Returns the shared network object to its default address, since the local server ends with
    // this test.
    void cleanupTestCase()
    {
        AppNet::instance().setBaseUrl(AppNet::defaultBaseUrl().toString());
    }

private:
    // Gives the bodies of the play-record requests that came after the mark, in the order the
    // server lists them. The body is stored as text inside the entry and so needs parsing a second
    // time. One that is not a JSON object becomes an empty object but still counts.
    QList<QJsonObject> playRecords(qint64 since)
    {
        QList<QJsonObject> out;
        for (const QJsonValue &r : m_standin.requests(since)) {
            const QJsonObject entry = r.toObject();
            if (!entry.value(u"path"_s).toString().endsWith(u"/play-record"_s))
                continue;
            out << QJsonDocument::fromJson(entry.value(u"body"_s).toString().toUtf8()).object();
        }
        return out;
    }

    // Declared before the server, so it is destroyed after it and the folders outlive the process
    // that runs beside the test.
    std::unique_ptr<TempAppDirs> m_dirs;
    StandinServer m_standin;
    // The service is given only a pointer to it. That is why init() replaces its content and never
    // the object.
    RecordingSheet m_sheet;
};

QTEST_MAIN(TstShareService)
#include "tst_share_service.moc"
