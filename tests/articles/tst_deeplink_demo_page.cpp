/*
 * Exercises the deep link demo page tab by tab: the values it starts with, link validation,
 * copying of generated and example links, opening a link, and whether its symbols can be drawn.
 * Most tests open the page with openPage(), switch with showTab(), change a field if needed and
 * click, then watch the snack bar signal, the navigator or the clipboard. validate() skips the
 * interface and asks the view model directly. The page pointer is shared by the lookup helpers, so
 * openPage() has to come first. The expected links are built from the constants below, which must
 * match the page's initial field values.
 */
#include "nav/DeepLinkUtils.h"
#include "support/FailOnWarnings.h"
#include "support/PageRig.h"
#include "ui/SnackBarHost.h"
#include "vm/support/DeepLinkDemoViewModel.h"

#include <QClipboard>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kPodcast = u"3a125b17-4e1f-f98f-12b1-6a90004b8eaf0"_s;
const QString kEpisode = u"3a1796ba-ccb5-fc7f-27ca-5de5750d84b1"_s;
const QString kAlbum = u"3a125b17-578d-a82e-89b2-fd16a155252d"_s;
const QString kDev = u"http://localhost:8080"_s;

// How many characters of `text` no installed font has a glyph for (each is
// drawn as a box): laid out as the text item lays it out, with Qt's font
// fallback, a missing glyph is glyph 0.
int missingGlyphs(const QString &text, const QFont &font)
{
    int missing = 0;
    // QTextLayout does not break at a newline character, which would itself be laid out as a
    // glyph, so the text is split first.
    for (const QString &line : text.split(u'\n')) {
        if (line.trimmed().isEmpty())
            continue;
        QTextLayout layout(line, font);
        layout.beginLayout();
        // The layout yields glyph runs only for lines that were created. The loop has no body
        // because creating the lines is all that is needed; it ends when the text is used up.
        while (layout.createLine().isValid()) {
        }
        layout.endLayout();
        // Font fallback may split a line into several runs, one for each font used, so the zeros
        // are added up over all runs. A line with one mark that no font covers adds 1.
        for (const QGlyphRun &run : layout.glyphRuns())
            missing += int(run.glyphIndexes().count(0u));
    }
    return missing;
}

// The visible text items under root.
void collectTexts(QQuickItem *root, QList<QQuickItem *> &out)
{
    for (QQuickItem *child : root->childItems()) {
        // An invisible item is skipped with everything under it, so the content of tabs that are
        // not shown does not count.
        if (!child->isVisible())
            continue;
        // The class is matched by name because QQuickText is not part of Qt's public headers;
        // inherits() accepts subclasses too.
        if (child->inherits("QQuickText"))
            out << child;
        collectTexts(child, out);
    }
}

} // namespace

class TstDeepLinkDemoPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void initialValuesAndGuide();
    void validate_data();
    void validate();
    void validateDialog();
    void blankFieldsOnlySay_data();
    void blankFieldsOnlySay();
    void generateButtonsCopy_data();
    void generateButtonsCopy();
    void exampleCopies();
    void testLinkOpensTheAlbum();
    void unknownLinkCannotBeTested();
    void marksHaveAFont();
    void grabs();

private:
    DeepLinkDemoViewModel *openPage()
    {
        m_page = m_rig.open(u"/demo/deeplink"_s);
        return PageRig::child<DeepLinkDemoViewModel>(m_page);
    }
    // Tries the lookup by child first and falls back to the first visible item of that name. The
    // result is null when neither finds one; field() and several tests use it unchecked, so the
    // name must exist on the tab being shown.
    QQuickItem *named(const QString &name) const
    {
        if (QQuickItem *item = PageRig::child<QQuickItem>(m_page, name))
            return item;
        const QList<QQuickItem *> shown = PageRig::visibleItems(m_page, name);
        return shown.isEmpty() ? nullptr : shown.first();
    }
    void showTab(int index)
    {
        // After a grab at another size, wait until the bar is laid out again.
        QQuickItem *tab = nullptr;
        // The lookup is repeated on every try, and the right edge must lie inside the window.
        // After a 1280 wide grab the last tab may still end near x = 1280, where a click would
        // miss a narrower window. The extra 0.5 allows for fractional widths.
        QTRY_VERIFY((tab = named(u"demoTab"_s + QString::number(index)))
                    && tab->mapToScene(QPointF(tab->width(), 0)).x() <= m_rig.window()->width() + 0.5);
        m_rig.click(tab);
        // Waiting for the index to change keeps callers from looking for items on a tab that is
        // not current yet.
        QTRY_COMPARE(named(u"demoTabs"_s)->property("currentIndex").toInt(), index);
    }
    // The text field inside an input block.
    QObject *field(const QString &name) const { return named(name)->property("field").value<QObject *>(); }

    PageRig m_rig;
    QQuickItem *m_page = nullptr;
};

void TstDeepLinkDemoPage::initTestCase()
{
    QVERIFY(m_rig.start());
}

void TstDeepLinkDemoPage::init()
{
    // init() runs before each test function and each data row, so a warning during opening or use
    // of the page counts against the test that caused it.
    failOnAnyWarning();
    QVERIFY(m_rig.home());
}

void TstDeepLinkDemoPage::cleanupTestCase()
{
    m_rig.stop();
}

void TstDeepLinkDemoPage::initialValuesAndGuide()
{
    DeepLinkDemoViewModel *vm = openPage();
    QVERIFY(vm);
    QCOMPARE(field(u"podcastIdField"_s)->property("text").toString(), kPodcast);
    QCOMPARE(field(u"episodeIdField"_s)->property("text").toString(), kEpisode);
    QCOMPARE(field(u"albumIdField"_s)->property("text").toString(), kAlbum);
    QCOMPARE(field(u"keywordField"_s)->property("text").toString(), u"圣经"_s);
    QCOMPARE(field(u"customLinkField"_s)->property("text").toString(), kDev + u"/#/podcast/"_s + kPodcast);
    QCOMPARE(vm->examples().size(), 5);
    // The order of the examples matters to other tests as well: index 1 is the plain episode, 2
    // the one with autoplay, 3 the album and 4 the search.
    QCOMPARE(vm->examples().at(2).toMap().value(u"link"_s).toString(),
             kDev + u"/#/episode/"_s + kEpisode + u"?autoplay=true&t=30"_s);
    QCOMPARE(vm->examples().at(4).toMap().value(u"link"_s).toString(), kDev + u"/#/search/result?q=圣经"_s);
    const QStringList environments = vm->guideItems().at(2).toMap().value(u"lines"_s).toStringList();
    QCOMPARE(environments.at(0), u"• 开发环境：http://localhost:8080/#/..."_s);
    // The production address is read from DeepLinkUtils, so this line follows a change of that
    // address, while the development address is fixed.
    QCOMPARE(environments.at(1), u"• 生产环境："_s + DeepLinkUtils::builtInWebAppUrl() + u"/#/..."_s);
}

void TstDeepLinkDemoPage::validate_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("lines");
    const QString custom = kDev + u"/#/podcast/"_s + kPodcast;
    // The blanks around the link must be gone from the URL line, which shows that the link is
    // trimmed before it is reported.
    QTest::addRow("the initial custom link")
        << u"  "_s + custom + u" "_s << true
        << QStringList{u"URL: "_s + custom, u"类型: podcast"_s, u"ID: "_s + kPodcast, u"路由: /podcast/"_s + kPodcast};
    const QString autoplay = kDev + u"/#/episode/"_s + kEpisode + u"?autoplay=true&t=30"_s;
    // The query adds two lines between the ID and the route: autoplay=true as it stands and t=30
    // as 30 seconds. The route itself is given without the query.
    QTest::addRow("the autoplay example")
        << autoplay << true
        << QStringList{u"URL: "_s + autoplay, u"类型: episode"_s, u"ID: "_s + kEpisode, u"自动播放: true"_s,
                       u"时间戳: 30秒"_s, u"路由: /episode/"_s + kEpisode};
    // Valid and readable are separate results: this link passes the check although no type or ID
    // can be taken from it. The next row gets the same second line but fails the check.
    QTest::addRow("podcast without an id") << kDev + u"/#/podcast"_s << true
                                           << QStringList{u"URL: "_s + kDev + u"/#/podcast"_s, u"无法解析链接信息"_s};
    QTest::addRow("an unknown first segment") << kDev + u"/#/unknown/12"_s << false
                                              << QStringList{u"URL: "_s + kDev + u"/#/unknown/12"_s, u"无法解析链接信息"_s};
}

void TstDeepLinkDemoPage::validate()
{
    QFETCH(QString, link);
    QFETCH(bool, valid);
    QFETCH(QStringList, lines);
    DeepLinkDemoViewModel *vm = openPage();
    const QVariantMap result = vm->validateDeepLink(link);
    QCOMPARE(result.value(u"valid"_s).toBool(), valid);
    QCOMPARE(result.value(u"title"_s).toString(), valid ? u"✅ 链接验证成功"_s : u"❌ 链接验证失败"_s);
    QCOMPARE(result.value(u"lines"_s).toStringList(), lines);
}

void TstDeepLinkDemoPage::validateDialog()
{
    openPage();
    showTab(1);
    // No text is entered, so the link checked is the one the field starts with.
    m_rig.click(named(u"validateLinkButton"_s));
    Navigator *navigator = NavigateUtils::instance().navigator();
    QTRY_VERIFY(navigator->topOverlay() && navigator->topOverlay()->location() == DeepLinkDemoViewModel::kValidationDialogQml);
    QQuickItem *title = nullptr;
    // The overlay can be on top of the navigator before its items are visible, so the title is
    // awaited separately before it is read. The search starts at the window's content item because
    // the dialog is not part of the page.
    QTRY_VERIFY(!PageRig::visibleItems(m_rig.window()->contentItem(), u"validationTitle"_s).isEmpty());
    title = PageRig::visibleItems(m_rig.window()->contentItem(), u"validationTitle"_s).first();
    QCOMPARE(title->property("text").toString(), u"✅ 链接验证成功"_s);
    QVERIFY(m_rig.grab(u"deeplink-validation"_s));
    m_rig.click(PageRig::visibleItems(m_rig.window()->contentItem(), u"okButton"_s).first());
    QTRY_VERIFY(navigator->overlays().isEmpty());
}

void TstDeepLinkDemoPage::blankFieldsOnlySay_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::addRow("test") << u"testLinkButton"_s << u"请输入要测试的链接"_s;
    QTest::addRow("validate") << u"validateLinkButton"_s << u"请输入要验证的链接"_s;
}

void TstDeepLinkDemoPage::blankFieldsOnlySay()
{
    QFETCH(QString, button);
    QFETCH(QString, message);
    openPage();
    showTab(1);
    field(u"customLinkField"_s)->setProperty("text", u"   "_s);
    // Both spies start after the page is open and the tab is chosen, so they record only what the
    // click causes.
    QSignalSpy snacks(&SnackBarHost::instance(), &SnackBarHost::snackBarRequested);
    QSignalSpy pushed(NavigateUtils::instance().navigator(), &Navigator::pushed);
    m_rig.click(named(button));
    QTRY_COMPARE(snacks.size(), 1);
    QCOMPARE(snacks.first().first().toString(), message);
    // The snack bar may come before an unwanted dialog or page change. Ten rounds of event
    // handling give those a chance to show up before their absence is checked.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QVERIFY(NavigateUtils::instance().navigator()->overlays().isEmpty());
    QCOMPARE(pushed.size(), 0);
}

void TstDeepLinkDemoPage::generateButtonsCopy_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("label");
    // The buttons build on the current base address, unlike the examples, which start with the
    // fixed development one.
    const QString base = DeepLinkUtils::currentBaseUrl();
    QTest::addRow("podcast") << u"generatePodcastButton"_s << base + u"/#/podcast/"_s + kPodcast << u"播客链接"_s;
    QTest::addRow("episode") << u"generateEpisodeButton"_s << base + u"/#/episode/"_s + kEpisode << u"Episode链接"_s;
    QTest::addRow("autoplay") << u"generateAutoplayButton"_s
                              << base + u"/#/episode/"_s + kEpisode + u"?autoplay=true&t=30"_s << u"自动播放链接"_s;
    QTest::addRow("album") << u"generateAlbumButton"_s << base + u"/#/album/"_s + kAlbum << u"专辑链接"_s;
    // The expected link comes from the generator itself, so this row checks that the button copies
    // its result, not how the keyword is written in it.
    QTest::addRow("search") << u"generateSearchButton"_s << DeepLinkUtils::generateSearchLink(u"圣经"_s) << u"搜索链接"_s;
}

void TstDeepLinkDemoPage::generateButtonsCopy()
{
    QFETCH(QString, button);
    QFETCH(QString, link);
    QFETCH(QString, label);
    openPage();
    // An emptied clipboard means that the text found later was put there by this click and not
    // left by an earlier row.
    QGuiApplication::clipboard()->clear();
    QSignalSpy snacks(&SnackBarHost::instance(), &SnackBarHost::snackBarRequested);
    QQuickItem *target = named(button);
    QQuickItem *flick = named(u"generateTab"_s);
    auto *content = flick->property("contentItem").value<QQuickItem *>();
    const qreal y = target->mapToItem(content, QPointF(0, 0)).y();
    const qreal room = flick->property("contentHeight").toReal() - flick->height();
    // Scrolls the button towards the middle of the view, within the ends of the content. With y =
    // 900, a view 600 high and content 1100 high, room is 500 and the wanted 600 is cut to 500.
    // Content shorter than the view makes room negative, which qMax turns into 0.
    flick->setProperty("contentY", qBound(0.0, y - flick->height() / 2, qMax(0.0, room)));
    // A click goes to a position in the window, so the button's lower edge has to be inside it
    // before clicking.
    QTRY_VERIFY(target->mapToScene(QPointF(0, target->height())).y() <= m_rig.window()->height());
    m_rig.click(target);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), link);
    QCOMPARE(snacks.size(), 1);
    QCOMPARE(snacks.first().at(0).toString(), label + u"已复制到剪贴板"_s);
    QCOMPARE(snacks.first().at(2).toInt(), 2000);
    if (button == u"generateAutoplayButton"_s)
        QVERIFY(QGuiApplication::clipboard()->text().endsWith(u"/#/episode/"_s + kEpisode + u"?autoplay=true&t=30"_s));
}

void TstDeepLinkDemoPage::exampleCopies()
{
    openPage();
    showTab(2);
    QList<QQuickItem *> boxes;
    // The list is fetched anew on each try and kept, so boxes holds the five items that ended the
    // wait.
    QTRY_COMPARE((boxes = PageRig::visibleItems(named(u"exampleTab"_s), u"exampleLinkBox"_s)).size(), 5);
    QSignalSpy snacks(&SnackBarHost::instance(), &SnackBarHost::snackBarRequested);
    m_rig.click(boxes.at(1));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), kDev + u"/#/episode/"_s + kEpisode);
    QCOMPARE(snacks.first().first().toString(), u"示例链接已复制到剪贴板"_s);
}

void TstDeepLinkDemoPage::testLinkOpensTheAlbum()
{
    DeepLinkDemoViewModel *vm = openPage();
    showTab(1);
    const QString album = vm->examples().at(3).toMap().value(u"link"_s).toString();
    field(u"customLinkField"_s)->setProperty("text", album);
    QSignalSpy snacks(&SnackBarHost::instance(), &SnackBarHost::snackBarRequested);
    m_rig.click(named(u"testLinkButton"_s));
    // Any change of route ends the wait; the album is then recognised by the albumId in the
    // route's argument, not by its location.
    QTRY_VERIFY(m_rig.currentRoute()->location() != u"/demo/deeplink"_s);
    QCOMPARE(m_rig.currentRoute()->argument().toMap().value(u"albumId"_s).toString(), kAlbum);
    QVERIFY(snacks.isEmpty());
    // Waits for the rig to settle, so the next test's return to the home page does not start in
    // the middle of this page change.
    QTRY_VERIFY(m_rig.settled());
}

void TstDeepLinkDemoPage::unknownLinkCannotBeTested()
{
    openPage();
    showTab(1);
    field(u"customLinkField"_s)->setProperty("text", QString(kDev + u"/#/unknown/12"_s));
    // Attached just before the click, so that the one message counted is the answer to this link.
    QSignalSpy snacks(&SnackBarHost::instance(), &SnackBarHost::snackBarRequested);
    m_rig.click(named(u"testLinkButton"_s));
    QTRY_COMPARE(snacks.size(), 1);
    QCOMPARE(snacks.first().first().toString(), u"链接格式无效或导航失败"_s);
    QCOMPARE(m_rig.currentRoute()->location(), QStringLiteral("/demo/deeplink"));
}

void TstDeepLinkDemoPage::grabs()
{
    openPage();
    const char *names[] = {"deeplink-generate", "deeplink-test", "deeplink-examples", "deeplink-guide"};
    for (int tab = 0; tab < 4; ++tab) {
        showTab(tab);
        QVERIFY(m_rig.grab(QString::fromLatin1(names[tab])));
        // The wide grab uses another window size, which is why showTab() checks the tab's position
        // on the next round.
        QVERIFY(m_rig.grab(QString::fromLatin1(names[tab]) + u"-wide"_s, 1280, 800));
    }
}

// The page's marks (📋, 🔗, 🧪, ✅ and the rest) are drawn by an installed
// font, on every tab and in the validation results, never as boxes.
void TstDeepLinkDemoPage::marksHaveAFont()
{
    DeepLinkDemoViewModel *vm = openPage();
    QVERIFY(vm);
    // Failing texts are collected instead of stopping at the first, so the message at the end
    // names every one of them.
    QStringList boxed;
    // Declared outside the loop because the last text item's font is used again for the two result
    // marks after it.
    QFont font;
    for (int tab = 0; tab < 4; ++tab) {
        showTab(tab);
        QList<QQuickItem *> texts;
        collectTexts(m_page, texts);
        QVERIFY(!texts.isEmpty());
        for (QQuickItem *item : std::as_const(texts)) {
            const QString text = item->property("text").toString();
            font = item->property("font").value<QFont>();
            if (missingGlyphs(text, font) > 0)
                boxed << text;
        }
    }
    // The results of a check, as the test tab shows them.
    for (const QString &mark : {u"✅"_s, u"❌"_s})
        if (missingGlyphs(mark, font) > 0)
            boxed << mark;
    QVERIFY2(boxed.isEmpty(), qPrintable(boxed.join(u" | "_s)));
}

QTEST_MAIN(TstDeepLinkDemoPage)
#include "tst_deeplink_demo_page.moc"
