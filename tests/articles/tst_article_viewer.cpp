/*
 * Drives the article page in a running app and checks which address it loads, which links it
 * follows and what its buttons do. Each test opens the page through openViewer(), which remembers
 * the page item, and the other helpers then look up the web view and its properties from that
 * item. Scripts can be sent into the web page but return nothing here, so positions come back
 * through the document title. Two recorders, one for the launcher and one for desktop URL
 * handlers, catch addresses that would leave the app; init() empties both before each test and
 * data row.
 */
#include "base/LogUtils.h"
#include "support/FakeUrlLauncher.h"
#include "support/LogCapture.h"
#include "support/PageRig.h"
#include "ui/WebEngineStart.h"
#include "vm/episode/ArticleViewerViewModel.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QTcpServer>

using namespace Qt::StringLiterals;

namespace {

// Addresses the desktop would have opened outside the app.
class ExternalOpens : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // Has to be a slot, because QDesktopServices::setUrlHandler() finds it by name and invokes it
    // with the URL.
    void open(const QUrl &url) { urls << url; }
};

// The optionals keep "not given" apart from "given but empty": std::nullopt for fullUrl lets url
// be used, while an empty fullUrl is taken as it is and leaves nothing to show. The rows of
// titleAndBody_data() rely on that difference.
AudioBean article(std::optional<QString> fullUrl, std::optional<QString> url, std::optional<QString> name = u"听见四季"_s)
{
    AudioBean episode;
    episode.id = u"3a1796ba-ccb5-fc7f-27ca-5de5750d84b1"_s;
    episode.name = std::move(name);
    episode.episodeType = EpisodeTypeEnum::article;
    episode.fullUrl = std::move(fullUrl);
    episode.url = std::move(url);
    return episode;
}

} // namespace

class TstArticleViewer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void titleAndBody_data();
    void titleAndBody();
    void loadsTheStandinArticle();
    void onlyWebAddressesAreFollowed();
    void closedPortShowsTheFailure();
    void actions();
    void grabs();

private:
    // Replaces m_page, so item pointers taken from an earlier page should not be used after a
    // second call within one test.
    ArticleViewerViewModel *openViewer(const QVariant &argument)
    {
        m_page = m_rig.open(u"/episode/article_viewer"_s, argument);
        return PageRig::child<ArticleViewerViewModel>(m_page);
    }
    // Null until a visible view exists. Tests wait for it with QTRY_VERIFY or loaded() before they
    // use it, since runScript() and elementCentre() do not check for null.
    QQuickItem *webView() const
    {
        const QList<QQuickItem *> views = PageRig::visibleItems(m_page, u"articleWebView"_s);
        return views.isEmpty() ? nullptr : views.first();
    }
    QUrl viewUrl() const { return webView() ? webView()->property("url").toUrl() : QUrl(); }
    void runScript(const QString &script)
    {
        // QVERIFY needs a function that returns void; on failure it leaves only this helper, and
        // the caller carries on.
        QVERIFY(QMetaObject::invokeMethod(webView(), "runJavaScript", Q_ARG(QString, script)));
    }
    // The centre of a page element in the view, read back through the title.
    QPoint elementCentre(const QString &id)
    {
        // The point is at most 20 pixels from the left edge of the element and halfway down. A
        // link at left 16 and 300 wide gives x = 36, one 30 wide gives x = 31. Staying near the
        // left keeps the point on the text when the box is wider than its words.
        runScript(u"(function(){var r=document.getElementById('%1').getBoundingClientRect();"
                  "document.title='at:'+Math.round(r.left+Math.min(20,r.width/2))+','+Math.round(r.top+r.height/2);})()"_s
                      .arg(id));
        QString title;
        // The script runs in another process, so its result arrives later as a title change. A
        // title that never changes gives a null point, which the caller has to check for.
        if (!QTest::qWaitFor([&] { return (title = webView()->property("title").toString()).startsWith(u"at:"_s); }))
            return {};
        // Dropping the three characters of "at:" turns "at:36,120" into "36,120", and so into
        // QPoint(36, 120).
        const QStringList parts = title.mid(3).split(u',');
        // The title is cleared, and the clearing awaited, so that the next call cannot take these
        // coordinates for its own.
        runScript(u"document.title=''"_s);
        (void)QTest::qWaitFor([&] { return !webView()->property("title").toString().startsWith(u"at:"_s); });
        return parts.size() == 2 ? QPoint(parts.at(0).toInt(), parts.at(1).toInt()) : QPoint();
    }
    bool loaded(ArticleViewerViewModel *vm)
    {
        // Both conditions are needed: progress alone may reach 100 while loading is still set, and
        // loading is also false when no load is under way. After a reload the old state can
        // satisfy this at once, so wait for a state change first.
        return QTest::qWaitFor([&] { return vm->progress() == 100 && !vm->loading(); }, 30000);
    }
    QString articleAddress() { return m_rig.server.url(u"/web/article.html"_s).toString(); }

    PageRig m_rig;
    QQuickItem *m_page = nullptr;
    // Kept here as well as handed to UrlLauncherUtils, so that tests can read its launches and
    // make it fail through opens.
    std::shared_ptr<FakeUrlLauncher> m_launcher = std::make_shared<FakeUrlLauncher>();
    ExternalOpens m_external;
};

void TstArticleViewer::initTestCase()
{
    UrlLauncherUtils::setLauncher(m_launcher);
    // These are the schemes behind the page's non-web links. With the handlers in place, an
    // address that did get out to the desktop would land in m_external instead of starting another
    // program.
    for (const char *scheme : {"mailto", "tel", "heyin-demo"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_external, "open");
    QVERIFY(m_rig.start());
}

void TstArticleViewer::init()
{
    QVERIFY(m_rig.home());
    m_launcher->launches.clear();
    m_external.urls.clear();
}

void TstArticleViewer::cleanupTestCase()
{
    // The app's quit (its pictures released with it) warns of nothing.
    failOnAnyWarning();
    // The rig stops while the handlers and the fake launcher are still installed, so nothing
    // opened during shutdown reaches the real desktop.
    m_rig.stop();
    for (const char *scheme : {"mailto", "tel", "heyin-demo"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    UrlLauncherUtils::setLauncher(nullptr);
}

void TstArticleViewer::titleAndBody_data()
{
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("shows");
    QTest::addColumn<QString>("address");
    QTest::addRow("no episode") << QVariant() << u"文章详情"_s << false << QString();
    // An empty fullUrl still wins over url: the address stays empty although url holds a usable
    // one.
    QTest::addRow("fullUrl empty, url set: nothing to show")
        << QVariant::fromValue(article(u""_s, u"http://127.0.0.1:1/a.html"_s)) << u"听见四季"_s << false << QString();
    // Only the address and the presence of the view are checked, so nothing has to answer on that
    // port.
    QTest::addRow("url only: it loads")
        << QVariant::fromValue(article(std::nullopt, u"http://127.0.0.1:1/a.html"_s)) << u"听见四季"_s << true
        << u"http://127.0.0.1:1/a.html"_s;
    // The name is still used as the title; only the address is dropped, and articleUrl() stays
    // empty.
    QTest::addRow("an address without a scheme")
        << QVariant::fromValue(article(u"example.com/a.html"_s, std::nullopt)) << u"听见四季"_s << false << QString();
    QTest::addRow("no name") << QVariant::fromValue(article(std::nullopt, std::nullopt, std::nullopt)) << u"文章详情"_s
                             << false << QString();
}

void TstArticleViewer::titleAndBody()
{
    QFETCH(QVariant, argument);
    QFETCH(QString, title);
    QFETCH(bool, shows);
    QFETCH(QString, address);
    ArticleViewerViewModel *vm = openViewer(argument);
    QVERIFY(vm);
    QCOMPARE(vm->title(), title);
    QCOMPARE(vm->hasArticle(), shows);
    QCOMPARE(vm->articleUrl().toString(), address);
    // The empty text is looked up in every row, including those where the web view covers for it,
    // because the item exists and is merely hidden.
    QQuickItem *empty = PageRig::child<QQuickItem>(m_page, u"noArticleText"_s);
    QCOMPARE(empty->isVisible(), !shows);
    QCOMPARE(empty->property("text").toString(), u"暂无文章内容"_s);
    // The view appears some time after the page, so its presence is awaited. Its absence is
    // checked directly on the loader, whose item must be null: no web view is created just to stay
    // hidden.
    if (shows)
        QTRY_VERIFY(webView());
    else
        QVERIFY(!PageRig::child<QQuickItem>(m_page, u"articleWebLoader"_s)->property("item").value<QQuickItem *>());
}

void TstArticleViewer::loadsTheStandinArticle()
{
    ArticleViewerViewModel *vm = openViewer(QVariant::fromValue(article(articleAddress(), std::nullopt)));
    QTRY_VERIFY(webView());
    QVERIFY(loaded(vm));
    QCOMPARE(viewUrl().toString(), articleAddress());
    QTRY_VERIFY(!PageRig::child<QQuickItem>(m_page, u"articleProgress"_s)->isVisible());
    QTRY_COMPARE(webView()->property("title").toString(), u"文章：听见四季"_s);
}

void TstArticleViewer::onlyWebAddressesAreFollowed()
{
    ArticleViewerViewModel *vm = openViewer(QVariant::fromValue(article(articleAddress(), std::nullopt)));
    QTRY_VERIFY(webView());
    QVERIFY(loaded(vm));
    // The spy is attached once the first load is over, so the article's own navigation is not in
    // the counts below.
    QSignalSpy refused(vm, &ArticleViewerViewModel::navigationRefused);

    // Clicked by script: nothing leaves the page.
    for (const char *id : {"mail-link", "tel-link", "custom-link", "script-jump"})
        runScript(u"document.getElementById('%1').click()"_s.arg(QLatin1String(id)));
    // Clicked with the mouse, as a listener would: the filter refuses each.
    for (const char *id : {"mail-link", "tel-link", "custom-link", "script-jump"}) {
        const QPoint at = elementCentre(QLatin1String(id));
        QVERIFY(!at.isNull());
        // Counting from the present size lets each click be matched with exactly one refusal
        // before the next one starts.
        const int before = int(refused.size());
        QTest::mouseClick(m_rig.window(), Qt::LeftButton, {}, webView()->mapToScene(at).toPoint());
        QTRY_COMPARE(refused.size(), before + 1);
    }
    QStringList schemes;
    for (const QList<QVariant> &args : refused)
        schemes << args.first().toUrl().scheme();
    // The full list also proves that the scripted clicks were not reported: four refusals in the
    // order of the mouse clicks. The script-jump element leads to the same scheme as custom-link,
    // hence heyin-demo twice.
    QCOMPARE(schemes, (QStringList{u"mailto"_s, u"tel"_s, u"heyin-demo"_s, u"heyin-demo"_s}));
    QCOMPARE(viewUrl().toString(), articleAddress());

    // A web link is followed.
    runScript(u"document.getElementById('web-link').click()"_s);
    QTRY_COMPARE(viewUrl().toString(), m_rig.server.url(u"/web/article-1.html"_s).toString());
    QVERIFY(loaded(vm));
    // Still four after the web link, so following it was not reported as a refusal.
    QCOMPARE(refused.size(), 4);
    QVERIFY(m_external.urls.isEmpty());
    QVERIFY(m_launcher->launches.isEmpty());
}

void TstArticleViewer::closedPortShowsTheFailure()
{
    // Listening without a port number makes the system pick a free one; once the probe is closed
    // nobody listens there, and connecting to it fails quickly.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    ToastSpy toasts;
    const QString address = u"http://127.0.0.1:%1/article.html"_s.arg(port);
    ArticleViewerViewModel *vm = openViewer(QVariant::fromValue(article(address, std::nullopt)));
    QTRY_VERIFY(webView());
    QTRY_VERIFY_WITH_TIMEOUT(!toasts.texts().isEmpty(), 30000);
    QVERIFY2(toasts.texts().first().startsWith(u"加载失败: "_s), qPrintable(toasts.texts().first()));
    // The prefix is six characters long, counting the colon and the space, so a longer text means
    // that a reason follows it.
    QVERIFY(toasts.texts().first().size() > 6);
    QVERIFY(!vm->loading());
    QVERIFY(!PageRig::child<QQuickItem>(m_page, u"articleProgress"_s)->isVisible());
    QCOMPARE(m_rig.currentRoute()->location(), u"/episode/article_viewer"_s);
}

void TstArticleViewer::actions()
{
    // Without an article: open and share do nothing.
    ToastSpy toasts;
    // All three buttons are pressed without an article; neither a launch nor a toast may follow,
    // from reload either.
    openViewer(QVariant());
    m_rig.click(PageRig::child<QQuickItem>(m_page, u"openInBrowserButton"_s));
    m_rig.click(PageRig::child<QQuickItem>(m_page, u"shareButton"_s));
    m_rig.click(PageRig::child<QQuickItem>(m_page, u"reloadButton"_s));
    QVERIFY(m_launcher->launches.isEmpty());
    QVERIFY(toasts.texts().isEmpty());

    // With one: the browser gets the address; share only says it is not there yet.
    LogCapture log;
    ArticleViewerViewModel *vm = openViewer(QVariant::fromValue(article(articleAddress(), std::nullopt)));
    QVERIFY(loaded(vm));
    m_rig.click(PageRig::child<QQuickItem>(m_page, u"openInBrowserButton"_s));
    QCOMPARE(m_launcher->launches.size(), 1);
    QCOMPARE(m_launcher->launches.first().first.toString(), articleAddress());
    m_rig.click(PageRig::child<QQuickItem>(m_page, u"shareButton"_s));
    // The whole list is compared, so it also shows that the successful opening before it raised no
    // toast.
    QTRY_COMPARE(toasts.texts(), QStringList{u"分享功能待实现"_s});
    QVERIFY(log.containsPart(u"分享内容: 听见四季"_s));
    QVERIFY(log.containsPart(articleAddress()));
    m_launcher->opens = false;
    m_rig.click(PageRig::child<QQuickItem>(m_page, u"openInBrowserButton"_s));
    QTRY_VERIFY(toasts.texts().contains(u"无法打开链接"_s));
    // The fake is shared by all tests and init() clears only its launches, so the flag has to be
    // put back here.
    m_launcher->opens = true;

    // Reload loads the page again.
    QSignalSpy states(vm, &ArticleViewerViewModel::loadStateChanged);
    m_rig.click(PageRig::child<QQuickItem>(m_page, u"reloadButton"_s));
    QTRY_VERIFY(!states.isEmpty());
    QVERIFY(loaded(vm));
}

void TstArticleViewer::grabs()
{
    ArticleViewerViewModel *vm = openViewer(QVariant::fromValue(article(articleAddress(), std::nullopt)));
    QVERIFY(loaded(vm));
    QVERIFY(m_rig.grab(u"article-viewer"_s));
    // The web view lays the page out again in its own process after a
    // resize: wait until the article's centred column has moved off the
    // left edge, where the narrow layout put its heading.
    m_rig.window()->resize(1280, 800);
    // Looks at 190 by 35 pixels, x from 10 to 199 and y from 95 to 129, and accepts only pure
    // white. One pixel of the heading is enough to keep waiting.
    const auto leftEdgeBlank = [this] {
        const QImage shot = m_rig.window()->grabWindow();
        for (int y = 95; y < 130; ++y)
            for (int x = 10; x < 200; ++x)
                if (shot.pixel(x, y) != qRgb(255, 255, 255))
                    return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(leftEdgeBlank(), 15000);
    QVERIFY(m_rig.grab(u"article-viewer-wide"_s, 1280, 800));
    openViewer(QVariant());
    QVERIFY(m_rig.grab(u"article-viewer-empty"_s));
}

// Stands in for QTEST_MAIN, which would construct the application before any code of this test
// could run.
static int articleViewerMain(int argc, char *argv[])
{
    // Before the application object, as the app does: the engine itself
    // comes with the viewer's QML import.
    WebEngineStart::prepare();
    QGuiApplication app(argc, argv);
    TstArticleViewer test;
    return QTest::qExec(&test, argc, argv);
}
HEYIN_TEST_OWN_MAIN(articleViewerMain)

#include "tst_article_viewer.moc"
