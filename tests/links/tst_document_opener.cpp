/*
 * Checks how an episode's attachment gets its display name, icon and address, and where opening it
 * leads: the in-app web page, the external browser, an error snack bar or a sheet of choices. The
 * static helpers of DocumentUtils are tested on bare beans, while the opening tests go through its
 * shared instance and read the outcome from captured log lines, the snack bar signal, the fake
 * launcher's launch list and the navigator. init() renews launcher and navigator before every
 * function and data row, so launch counts start from zero. The sheet test drops that navigator and
 * runs the whole application, but keeps the fake launcher.
 */
#include "app/MivoApp.h"
#include "base/LogUtils.h"
#include "nav/AppRouter.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "support/FailOnWarnings.h"
#include "support/FakeUrlLauncher.h"
#include "support/LogCapture.h"
#include "support/TempAppDirs.h"
#include "ui/SnackBarHost.h"
#include "vm/program/DocumentUtils.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The three address arguments stand in the order in which attachmentAddress() prefers them. Pass
// none for an absent field: an empty string is a present value and gives other results, as
// addressOrder() shows.
AttachmentsBean attachment(std::optional<QString> name, std::optional<QString> fullUrl,
                           std::optional<QString> externalUrl, std::optional<QString> url, int type)
{
    AttachmentsBean a;
    a.name = std::move(name);
    a.fullUrl = std::move(fullUrl);
    a.externalUrl = std::move(externalUrl);
    a.url = std::move(url);
    a.resourceType = type;
    return a;
}

using Opt = std::optional<QString>;
// Typed as an optional string so that it can serve both as an absent argument and as the expected
// side of a QCOMPARE.
const Opt none = std::nullopt;

} // namespace

class TstDocumentOpener : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void displayNames_data();
    void displayNames();
    void addressOrder();
    void rowActions_data();
    void rowActions();
    void episodeWithoutAttachments();
    void singleAttachmentGoesStraightOut();
    void singleAttachmentWithoutAddress();
    void rowTapOpens_data();
    void rowTapOpens();
    void sheetListsAndReturnsTheChoice();

private:
    // The same object is handed to UrlLauncherUtils; the test keeps its own pointer to read the
    // launches and to switch the launcher to refusing.
    std::shared_ptr<FakeUrlLauncher> m_launcher;
    std::unique_ptr<Navigator> m_navigator;
};

void TstDocumentOpener::initTestCase()
{
    setupGlobalDebugPrint();
    AppRouter::initialize();
}

void TstDocumentOpener::init()
{
    // A new fake for each test empties the launch list and also undoes the refusal that
    // singleAttachmentGoesStraightOut() switches on.
    m_launcher = std::make_shared<FakeUrlLauncher>();
    UrlLauncherUtils::setLauncher(m_launcher);
    // The host is a singleton that outlives each test, so a bar raised by an earlier one is taken
    // down before showing() is checked again.
    SnackBarHost::instance().dismiss();
    // The assignment destroys the previous navigator once the new one is built, so the old one is
    // gone before attach() is called. After start() the tests count on a depth of 1, the base
    // against which a pushed page shows as 2.
    m_navigator = std::make_unique<Navigator>();
    m_navigator->attach();
    m_navigator->start();
}

void TstDocumentOpener::cleanupTestCase()
{
    m_navigator.reset();
    UrlLauncherUtils::setLauncher(nullptr);
}

// The rows fix the naming order: a usable name of its own, then the file name in the address, then
// a word for the resource type followed by the position. The expected icon follows the extension
// of the resulting name, whatever its case.
void TstDocumentOpener::displayNames_data()
{
    QTest::addColumn<AttachmentsBean>("item");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");
    // With no name, the last path segment is used without its query, so "notes.pdf?x=1" becomes
    // "notes.pdf" and gives the pdf icon.
    QTest::addRow("nameless pdf with query") << attachment(none, u"https://f.example/docs/notes.pdf?x=1"_s, none, none, 3)
                                             << 1 << u"notes.pdf"_s << u"pdf"_s;
    // A lone dash counts as no name, and the last segment "a", which has no extension, is not
    // taken either. What remains is the word for type 1 and position 3.
    QTest::addRow("dash audio in third place") << attachment(u"-"_s, u"https://f.example/a"_s, none, none, 1) << 3
                                               << u"音频 3"_s << u"file"_s;
    QTest::addRow("no name no address video") << attachment(none, none, none, none, 2) << 1 << u"视频 1"_s
                                              << u"file"_s;
    // The trailing slash leaves no file name to take, so the empty name ends in the type word with
    // position 2.
    QTest::addRow("empty name, folder address") << attachment(u""_s, none, none, u"https://f.example/dir/"_s, 4)
                                                << 2 << u"文档 2"_s << u"file"_s;
    QTest::addRow("named docx upper case") << attachment(u"Report.DOCX"_s, none, none, none, 3) << 1
                                           << u"Report.DOCX"_s << u"doc"_s;
    QTest::addRow("htm page") << attachment(u"index.HTM"_s, none, none, none, 5) << 1 << u"index.HTM"_s
                              << u"web"_s;
    QTest::addRow("text") << attachment(u"a.txt"_s, none, none, none, 3) << 1 << u"a.txt"_s << u"txt"_s;
    QTest::addRow("other") << attachment(u"x.zip"_s, none, none, none, 3) << 1 << u"x.zip"_s << u"file"_s;
}

void TstDocumentOpener::displayNames()
{
    QFETCH(AttachmentsBean, item);
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(QString, icon);
    QCOMPARE(DocumentUtils::displayName(item, position), name);
    // The icon is looked up from the display name and not from the bean, which is how a nameless
    // attachment still gets an icon from its address.
    QCOMPARE(DocumentUtils::documentIcon(name), icon);
}

// Removes one address at a time from the front, so each comparison shows which field is next in
// line: fullUrl, externalUrl, url, then nothing.
void TstDocumentOpener::addressOrder()
{
    QCOMPARE(DocumentUtils::attachmentAddress(attachment(none, u"f"_s, u"e"_s, u"u"_s, 3)), Opt(u"f"_s));
    QCOMPARE(DocumentUtils::attachmentAddress(attachment(none, none, u"e"_s, u"u"_s, 3)), Opt(u"e"_s));
    QCOMPARE(DocumentUtils::attachmentAddress(attachment(none, none, none, u"u"_s, 3)), Opt(u"u"_s));
    QCOMPARE(DocumentUtils::attachmentAddress(attachment(none, none, none, none, 3)), none);
    // An empty fullUrl counts as present and hides the external address.
    QCOMPARE(DocumentUtils::attachmentAddress(attachment(none, u""_s, u"e"_s, none, 3)), Opt(u""_s));
}

// The rows pin the order of the checks: resource type 2 or a video file name leads to OpenDocument
// first, then a missing or empty address to the error, and what is left goes to the external
// browser.
void TstDocumentOpener::rowActions_data()
{
    using A = DocumentUtils::RowAction;
    QTest::addColumn<AttachmentsBean>("item");
    QTest::addColumn<int>("action");
    QTest::addRow("video named html") << attachment(u"a.html"_s, u"https://f.example/a.html"_s, none, none, 2)
                                      << int(A::OpenDocument);
    QTest::addRow("document named html") << attachment(u"a.html"_s, u"https://f.example/a.html"_s, none, none, 3)
                                         << int(A::ExternalBrowser);
    QTest::addRow("mp4 by name") << attachment(u"clip.MP4"_s, none, none, u"https://f.example/c"_s, 3)
                                 << int(A::OpenDocument);
    // Type 1 and no address, yet OpenDocument is expected: the extension decides before the
    // address is looked at. The missing address is caught later, on opening, as the last row of
    // rowTapOpens_data() shows.
    QTest::addRow("mov by name") << attachment(u"c.mov"_s, none, none, none, 1) << int(A::OpenDocument);
    QTest::addRow("document without address") << attachment(u"a.pdf"_s, none, none, none, 3)
                                              << int(A::ErrorSnackBar);
    // The empty fullUrl wins over the external address, so the address is the empty string and the
    // row is treated as having none.
    QTest::addRow("empty full url hides external") << attachment(u"a.pdf"_s, u""_s, u"https://e"_s, none, 3)
                                                   << int(A::ErrorSnackBar);
}

void TstDocumentOpener::rowActions()
{
    QFETCH(AttachmentsBean, item);
    QFETCH(int, action);
    // The action is decided with the display name, so a nameless attachment is judged by the name
    // derived from its address.
    QCOMPARE(int(DocumentUtils::rowAction(item, DocumentUtils::displayName(item, 1))), action);
}

void TstDocumentOpener::episodeWithoutAttachments()
{
    AudioBean episode;
    episode.id = u"e7"_s;
    LogCapture log;
    DocumentUtils::instance().openEpisodeDocuments(episode);
    // Compares the whole capture, so exactly one line may be logged, and it carries the episode's
    // id.
    QCOMPARE(log.lines(), QStringList{u"DocumentUtils: Episode e7 没有文档附件"_s});
    QVERIFY(m_launcher->launches.isEmpty());
    QVERIFY(m_navigator->overlays().isEmpty());
}

// One attachment skips the sheet: the address goes to the launcher within the call, and the log
// line names the episode, not the attachment.
void TstDocumentOpener::singleAttachmentGoesStraightOut()
{
    AudioBean episode;
    episode.name = u"第一集"_s;
    episode.attachments = {attachment(none, none, u"https://v.example/clip.mp4"_s, none, 2)};
    LogCapture log;
    DocumentUtils::instance().openEpisodeDocuments(episode);
    QCOMPARE(m_launcher->launches.size(), 1);
    QCOMPARE(m_launcher->launches.constFirst().first, QUrl(u"https://v.example/clip.mp4"_s));
    QVERIFY(m_navigator->overlays().isEmpty());
    QVERIFY(log.contains(u"DocumentUtils: 成功使用外部浏览器打开文档 - 第一集"_s));

    // The capture still holds the success line of the first call, so only the presence of the
    // refusal line is checked here.
    m_launcher->can = false;
    DocumentUtils::instance().openEpisodeDocuments(episode);
    QVERIFY(log.contains(u"DocumentUtils: 无法打开文档 - 第一集"_s));
}

void TstDocumentOpener::singleAttachmentWithoutAddress()
{
    AudioBean episode;
    episode.attachments = {attachment(u"a.pdf"_s, none, none, none, 3)};
    LogCapture log;
    // The spy must exist before the call, since it records only later emissions. Each one is kept
    // as a list of arguments, so at(0).at(1) is the second argument of the first emission.
    QSignalSpy snack(&SnackBarHost::instance(), &SnackBarHost::snackBarRequested);
    DocumentUtils::instance().openEpisodeDocuments(episode);
    QVERIFY(log.contains(u"DocumentUtils: macOS - 文档 URL 为空"_s));
    QCOMPARE(snack.size(), 1);
    QCOMPARE(snack.at(0).at(0).toString(), u"文档地址无效"_s);
    QCOMPARE(snack.at(0).at(1).value<QColor>(), QColor(0xD3, 0x2F, 0x2F));
    QCOMPARE(snack.at(0).at(2).toInt(), 2000);
    QVERIFY(SnackBarHost::instance().showing());
    QVERIFY(m_launcher->launches.isEmpty());
}

// The two browser rows both end in one launch and no page, so only the log line tells the direct
// route from the one through opening the document. The last row takes the second route too and
// logs its empty address without the macOS prefix seen in singleAttachmentWithoutAddress().
void TstDocumentOpener::rowTapOpens_data()
{
    QTest::addColumn<AttachmentsBean>("item");
    QTest::addColumn<QString>("pageName");  // empty: no page pushed
    QTest::addColumn<int>("launches");
    QTest::addColumn<bool>("snackBar");
    QTest::addColumn<QString>("logLine");
    QTest::addRow("video named html opens the web page")
        << attachment(u"a.html"_s, u"https://f.example/a.html"_s, none, none, 2) << u"WebPage"_s << 0 << false
        << u"DocumentUtils: 使用 WebView 打开 HTML 文档"_s;
    QTest::addRow("document named html opens the browser")
        << attachment(u"a.html"_s, u"https://f.example/a.html"_s, none, none, 3) << QString() << 1 << false
        << u"DocumentUtils: macOS - 在外部浏览器打开附件: a.html"_s;
    QTest::addRow("video file opens the browser")
        << attachment(u"clip.mp4"_s, u"https://f.example/clip.mp4"_s, none, none, 2) << QString() << 1 << false
        << u"DocumentUtils: 使用外部浏览器打开文档 - clip.mp4"_s;
    QTest::addRow("video without address")
        << attachment(u"clip.mp4"_s, none, none, none, 2) << QString() << 0 << true
        << u"DocumentUtils: 文档 URL 为空"_s;
}

void TstDocumentOpener::rowTapOpens()
{
    QFETCH(AttachmentsBean, item);
    QFETCH(QString, pageName);
    QFETCH(int, launches);
    QFETCH(bool, snackBar);
    QFETCH(QString, logLine);
    LogCapture log;
    QSignalSpy snack(&SnackBarHost::instance(), &SnackBarHost::snackBarRequested);
    DocumentUtils::instance().openRow(item, 1, u"集名"_s);
    // The message prints all captured lines on a failure, which shows the route that was really
    // taken.
    QVERIFY2(log.contains(logLine), qPrintable(log.lines().join(u'\n')));
    QCOMPARE(m_launcher->launches.size(), launches);
    QCOMPARE(snack.size(), snackBar ? 1 : 0);
    if (pageName.isEmpty()) {
        QCOMPARE(m_navigator->depth(), 1);
    } else {
        // The push may need turns of the event loop, so the depth is polled; the page is read only
        // once it is there.
        QTRY_COMPARE(m_navigator->depth(), 2);
        QCOMPARE(m_navigator->current()->pageName(), pageName);
        QCOMPARE(m_navigator->current()->argument().toMap(),
                 (QVariantMap{{u"webTitle"_s, item.nameValue()}, {u"webUrl"_s, item.fullUrlValue()}}));
    }
}

// Runs the real sheet from end to end: three attachments are listed, a tap on one opens its
// address outside, and the close button opens nothing.
void TstDocumentOpener::sheetListsAndReturnsTheChoice()
{
    // The fixture's navigator goes first so that the lookup below finds the one belonging to the
    // application.
    m_navigator.reset();
    // Declared before the application, so it is destroyed after it and the directories outlive
    // their user.
    TempAppDirs dirs;
    MivoApp app;
    QVERIFY(app.run());
    QQuickWindow *window = app.window();
    window->resize(480, 720);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    Navigator *navigator = NavigateUtils::instance().navigator();
    QVERIFY(navigator);
    // Installed after startup, so only warnings from here on fail the test.
    failOnAnyWarning();

    AudioBean episode;
    episode.name = u"第二集"_s;
    AttachmentsBean described = attachment(none, u"https://f.example/docs/notes.pdf?x=1"_s, none, none, 3);
    described.description = u"课程讲义，共十二页。包含本集提到的全部经文、地图和人物表，以及延伸阅读的书目。"_s;
    episode.attachments = {
        described,
        attachment(u"第二讲.html"_s, u"https://f.example/2.html"_s, none, none, 5),
        attachment(u"-"_s, none, none, u"https://f.example/a.mp3"_s, 1),
    };
    DocumentUtils::instance().openEpisodeDocuments(episode);
    QTRY_VERIFY(navigator->topOverlay());
    QCOMPARE(navigator->topOverlay()->qmlFile(), DocumentUtils::kSheetQml);
    QVERIFY(navigator->topOverlay()->bottomSheet());

    QQuickItem *list = nullptr;
    // The list appears only once the sheet is built, so both the lookup and the row count are
    // repeated until they hold.
    QTRY_VERIFY((list = window->findChild<QQuickItem *>(u"documentList"_s)) && list->property("count").toInt() == 3);
    QTest::qWait(400); // the popup's enter transition, for the picture
    const QImage image = window->grabWindow();
    QVERIFY(image.save(u"document-sheet.png"_s));

    // Tap the third row ("音频 3"): the sheet closes and the address opens outside.
    QQuickItem *row = nullptr;
    auto *content = list->property("contentItem").value<QQuickItem *>();
    QVERIFY(content);
    // The content item can hold other children than rows, and their order need not be the row
    // order, so the row is picked by class and index. Index 2 is the third row, which is why its
    // name ends in 3.
    for (QQuickItem *item : content->childItems()) {
        if (item->property("index").toInt() == 2 && item->inherits("QQuickItemDelegate"))
            row = item;
    }
    QVERIFY(row);
    // mouseClick() takes window coordinates, so the row's centre is mapped from its own.
    const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
    LogCapture log;
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    QTRY_COMPARE(m_launcher->launches.size(), 1);
    QCOMPARE(m_launcher->launches.constFirst().first, QUrl(u"https://f.example/a.mp3"_s));
    QVERIFY(log.contains(u"DocumentUtils: macOS - 在外部浏览器打开附件: 音频 3"_s));
    QVERIFY(navigator->overlays().isEmpty());

    // The close button closes with nothing: no launch, no page.
    QTRY_VERIFY(!window->findChild<QQuickItem *>(u"closeButton"_s)); // the first sheet is gone
    DocumentUtils::instance().openEpisodeDocuments(episode);
    QTRY_VERIFY(navigator->topOverlay());
    QQuickItem *close = nullptr;
    // Searched only after the first sheet's button has gone; otherwise the lookup could return
    // that one and the click would miss the new sheet.
    QTRY_VERIFY((close = window->findChild<QQuickItem *>(u"closeButton"_s)) && close->isVisible());
    QTest::qWait(400);
    const QPointF at = close->mapToScene(QPointF(close->width() / 2, close->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, at.toPoint());
    QTRY_VERIFY(navigator->overlays().isEmpty());
    // Gives a late launch or page push time to show before the counts are compared. The one launch
    // is still that of the row tap.
    QTest::qWait(20);
    QCOMPARE(m_launcher->launches.size(), 1);
    QCOMPARE(navigator->depth(), 1);
}

QTEST_MAIN(TstDocumentOpener)
#include "tst_document_opener.moc"
