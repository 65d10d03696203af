// The album share from the album pages' point of view: the description line,
// the text kept on the clipboard when the panel fails, and the anchor taken
// from a real QML button.
#include "RecordingShareSheet.h"
#include "base/ToastHost.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "service/share/ShareService.h"
#include "support/FailOnWarnings.h"
#include "support/QmlHarness.h"
#include "support/TempAppDirs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// Lets the optional rectangle travel through QVariant, which QTest::addColumn and QFETCH need. The
// macro specialises a Qt template, so it has to stay outside the anonymous namespace.
Q_DECLARE_METATYPE(std::optional<QRectF>)

namespace {

// Completion flag shared by the coroutine and the waiting test. Shared ownership keeps it alive if
// the wait times out and the test returns before the share finishes.
struct Done
{
    bool done = false;
};

// Sets the flag only when the task ends normally: an exception leaves at co_await, the flag stays
// false and the caller's wait times out. Both parameters are taken by value so that they live in
// the coroutine frame.
QCoro::Task<> track(QCoro::Task<> task, std::shared_ptr<Done> done)
{
    co_await std::move(task);
    done->done = true;
}

// The expected texts in albumShare_data spell this address out, so the two must change together.
const QString kShareBase = u"https://share.example"_s;

} // namespace

class TstAlbumShare : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void albumShare_data();
    void albumShare();
    void anchorFromButton();

private:
    std::unique_ptr<TempAppDirs> m_dirs;
    std::unique_ptr<RecordingShareSheet> m_sheet;
};

void TstAlbumShare::initTestCase()
{
    m_dirs = std::make_unique<TempAppDirs>();
    UserData::getInstance();
    UserData::instance().setStringValue(PrefKeys::webAppUrl, kShareBase);
}

void TstAlbumShare::cleanupTestCase()
{
    // The service holds a plain pointer to the sheet, so it is detached before the sheet is
    // destroyed.
    ShareService::instance().setShareSheet(nullptr);
    m_sheet.reset();
    UserData::instance().unloadForTesting();
}

void TstAlbumShare::init()
{
    m_sheet = std::make_unique<RecordingShareSheet>();
    // Ownership stays with the test, so each new sheet has to be handed to the service again.
    ShareService::instance().setShareSheet(m_sheet.get());
    // A known earlier value, so the clipboard comparison passes only if the share really wrote its
    // text.
    QGuiApplication::clipboard()->setText(u"before"_s);
}

void TstAlbumShare::albumShare_data()
{
    QTest::addColumn<AlbumBean>("album");
    QTest::addColumn<std::optional<QRectF>>("anchor");
    QTest::addColumn<QString>("panelFailure");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QStringList>("toasts");

    const QString copied = u"已复制到剪贴板，可直接粘贴分享"_s;
    const AlbumBean full{.name = u"A"_s, .description = u"D"_s, .podcast = PodcastBean{.name = u"P"_s},
                         .id = u"a1"_s};
    const QString fullText = u"推荐专辑：A\n📻 来自：P\nD\n\n📚 点击链接查看：https://share.example/#/album/a1"
                             "\n\n--- 分享自「禾音」播客应用"_s;
    const QRectF rect(10, 20, 30, 40);

    // The missing programme name becomes 未知播客, the empty description adds no line of its own, and
    // the missing id leaves the link ending at "/#/album/".
    QTest::addRow("programme without a name, empty description, no id")
        << AlbumBean{.name = u"B"_s, .description = u""_s, .podcast = PodcastBean{.id = u"p"_s}}
        << std::optional<QRectF>() << QString()
        << u"推荐专辑：B\n📻 来自：未知播客\n\n📚 点击链接查看：https://share.example/#/album/"
           "\n\n--- 分享自「禾音」播客应用"_s
        << u"推荐专辑：B"_s << QStringList{copied};
    // Copying comes before the panel opens, so its toast is expected first, followed by the
    // failure toast that carries the panel's error text.
    QTest::addRow("failing panel")
        << full << std::optional<QRectF>(rect) << u"面板打不开"_s << fullText << u"推荐专辑：A"_s
        << QStringList{copied, u"分享失败：面板打不开"_s};
}

void TstAlbumShare::albumShare()
{
    QFETCH(AlbumBean, album);
    QFETCH(std::optional<QRectF>, anchor);
    QFETCH(QString, panelFailure);
    QFETCH(QString, text);
    QFETCH(QString, subject);
    QFETCH(QStringList, toasts);

    m_sheet->failText = panelFailure;
    // Connected before the share starts so that no early toast is missed.
    QSignalSpy toastSpy(&ToastHost::instance(), &ToastHost::toastRequested);
    auto done = std::make_shared<Done>();
    track(ShareService::instance().shareAlbum(album, anchor), done);
    // The failing row must get past this too, which means shareAlbum deals with the panel's
    // exception itself instead of passing it to its caller.
    QTRY_VERIFY(done->done);

    // The text stays on the clipboard even when the panel fails afterwards.
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    // Holds for the failing row as well, because the recording sheet stores the call before it
    // throws.
    QCOMPARE(m_sheet->calls.size(), 1);
    QCOMPARE(m_sheet->calls.first().text, text);
    QCOMPARE(m_sheet->calls.first().subject, subject);
    QCOMPARE(m_sheet->calls.first().origin, anchor);
    QStringList shown;
    for (const QList<QVariant> &args : toastSpy)
        shown << args.first().toString();
    QCOMPARE(shown, toasts);
}

void TstAlbumShare::anchorFromButton()
{
    failOnAnyWarning();
    QmlHarness harness;
    std::unique_ptr<QObject> root = harness.createFromSource(R"(
import QtQuick
import QtQuick.Controls
import Heyin
Window {
    width: 300; height: 200; visible: true
    property alias shown: shown
    property alias hidden: hidden
    property alias unsized: unsized
    property albumBean album
    function share(button) {
        ShareService.shareAlbumAt(album, button)
    }
    Button { id: shown; x: 40; y: 50; width: 60; height: 30; text: "分享" }
    Button { id: hidden; visible: false; width: 60; height: 30 }
    Item { id: unsized; x: 5; y: 5 }
}
)");
    QVERIFY2(root, qPrintable(harness.warningText()));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *shown = root->property("shown").value<QQuickItem *>();
    auto *hidden = root->property("hidden").value<QQuickItem *>();
    auto *unsized = root->property("unsized").value<QQuickItem *>();

    // The in-app panel is placed in the window, so the rectangle is in window coordinates.
    const QRectF box(QPointF(40, 50), QSizeF(60, 30));
    QCOMPARE(ShareService::getShareButtonRect(shown), std::optional<QRectF>(box));
    // This button has a size of 60 by 30, so being invisible is what rules it out; the next item
    // is visible but has no size.
    QCOMPARE(ShareService::getShareButtonRect(hidden), std::optional<QRectF>());
    QCOMPARE(ShareService::getShareButtonRect(unsized), std::optional<QRectF>());
    QCOMPARE(ShareService::getShareButtonRect(nullptr), std::optional<QRectF>());

    // From QML: the panel opens at the button, or at its default place for a
    // hidden one.
    QMetaObject::invokeMethod(root.get(), "share", Q_ARG(QVariant, QVariant::fromValue(shown)));
    // The arguments are wrapped in QVariant because an untyped QML function parameter is exposed
    // as one.
    QMetaObject::invokeMethod(root.get(), "share", Q_ARG(QVariant, QVariant::fromValue(hidden)));
    QTRY_COMPARE(m_sheet->calls.size(), 2);
    QCOMPARE(m_sheet->calls.at(0).origin, std::optional<QRectF>(box));
    QCOMPARE(m_sheet->calls.at(1).origin, std::optional<QRectF>());
    // The album property was never filled in, so the subject falls back to 未知专辑.
    QCOMPARE(m_sheet->calls.at(1).subject, u"推荐专辑：未知专辑"_s);
    QVERIFY2(harness.warnings().isEmpty(), qPrintable(harness.warningText()));
}

QTEST_MAIN(TstAlbumShare)
#include "tst_album_share.moc"
