// The share-app page in the app window: the link and QR card the preferences
// give, the QR code saved into the photo album of a sandboxed HOME, copying
// and opening the link.
#include "base/AppPaths.h"
#include "base/UrlLauncherUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/DeepLinkUtils.h"
#include "service/share/GallerySaver.h"
#include "support/FailOnWarnings.h"
#include "support/FakeUrlLauncher.h"
#include "support/PageRig.h"
#include "support/TaskWait.h"
#include "ui/QrCodeItem.h"
#include "vm/mine/ShareAppViewModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QStandardPaths>
#define ZX_USE_UTF8 // text() as UTF-8
#include <ZXing/ReadBarcode.h>

using namespace Qt::StringLiterals;

namespace {

// Three different addresses, so a check can tell which preference reached the page. The share link
// has a query with "&", which must come through the QR code unchanged.
const QString kQr = u"https://cdn.heyin.example/share/qr.png"_s;
const QString kShare = u"https://heyin.example/invite?from=app&lang=zh"_s;
const QString kWeb = u"https://web.heyin.example/app"_s;

// Returns the text of the QR code in the picture, or an empty string when none can be read.
QString decodeQr(const QImage &picture)
{
    // One byte per pixel, as the Lum format expects. The view only points into this image, so it
    // must stay alive until ReadBarcode has returned. The row length is passed along because
    // QImage pads rows to four bytes: a width of 661 takes 664 bytes.
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}

} // namespace

// State that outlives a single test: the stored preferences, the launcher's record, the pictures
// folder override and the album. openPage() rewrites the first, init() resets the others, and
// cleanup() drops the override once more. A test that changes anything else shared has to restore
// it itself.
class TstShareAppPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void preferenceTable_data();
    void preferenceTable();
    void savedQrCodeDecodesToTheLink();
    void secondTapWhileSavingDoesNothing();
    void saverRefusingGivesRetryToast();
    void captureWithoutPicture();
    void copyAndOpenTheLink_data();
    void copyAndOpenTheLink();
    void grabs();

private:
    QQuickItem *openPage(const QString &qr, const QString &share, const QString &web);
    QQuickItem *named(QQuickItem *page, const QString &name) const;
    QString album() const;
    QStringList albumFiles() const;

    PageRig m_rig;
    // Shared with UrlLauncherUtils, which gets it in initTestCase(). The test keeps its own handle
    // to choose whether opening works and to read which addresses were launched.
    std::shared_ptr<FakeUrlLauncher> m_launcher = std::make_shared<FakeUrlLauncher>();
};

void TstShareAppPage::initTestCase()
{
    // Installed before the app starts, so that no page can reach a real browser.
    UrlLauncherUtils::setLauncher(m_launcher);
    QVERIFY(m_rig.start());
    UserData::getInstance();
    // The "me" tab of each new home frame stores the server's addresses; an
    // answer without any leaves the ones a test wrote.
    QVERIFY(m_rig.server.canned(u"GET"_s, u"/api/podcast-management/flutter-setting/get"_s, 200, "{}",
                                u"application/json; charset=utf-8"_s, 100000));
}

void TstShareAppPage::init()
{
    failOnAnyWarning();
    QVERIFY(m_rig.home());
    // The launcher lives for the whole run, so the launches and the refusal of an earlier row must
    // be cleared here.
    m_launcher->launches.clear();
    m_launcher->opens = true;
    ImageDownloaderService::setPicturesFolder(QString());
    QDir(album()).removeRecursively();
}

// Runs even when a test stopped at a failed check. saverRefusingGivesRetryToast() points the
// override into a temporary folder that is gone once the test returns.
void TstShareAppPage::cleanup()
{
    ImageDownloaderService::setPicturesFolder(QString());
}

void TstShareAppPage::cleanupTestCase()
{
    m_rig.stop();
    UrlLauncherUtils::setLauncher(nullptr);
}

// Comes from the standard Pictures location and does not follow setPicturesFolder().
QString TstShareAppPage::album() const
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + u"/禾音"_s;
}

QStringList TstShareAppPage::albumFiles() const
{
    return QDir(album()).entryList(QDir::Files, QDir::Name);
}

// The preferences are written before the page opens, so it finds them in place. All three are
// written each time, empty ones too, so nothing from an earlier row can show through.
QQuickItem *TstShareAppPage::openPage(const QString &qr, const QString &share, const QString &web)
{
    UserData &store = UserData::instance();
    store.setStringValue(PrefKeys::qrCodeUrl, qr);
    store.setStringValue(PrefKeys::shareAppUrl, share);
    store.setStringValue(PrefKeys::webAppUrl, web);
    return m_rig.open(u"/mine/shareApp"_s);
}

QQuickItem *TstShareAppPage::named(QQuickItem *page, const QString &name) const
{
    const QList<QQuickItem *> found = PageRig::visibleItems(page, name);
    return found.isEmpty() ? nullptr : found.constFirst();
}

// Two independent rules: the link is the share address, else the web address, else the built-in
// one; the QR card is offered exactly when "qr" is set. That is why the last row has a share link
// but no card.
void TstShareAppPage::preferenceTable_data()
{
    QTest::addColumn<QString>("qr");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("web");
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("qrOffered");
    // The same address the "me" tab stores as "webAppUrl" when the server
    // has none (not the share links' built-in origin).
    QTest::addRow("none: built-in address, no QR") << QString() << QString() << QString()
                                                  << u"https://www.example.com"_s << false;
    QTest::addRow("qr and web") << kQr << QString() << kWeb << kWeb << true;
    QTest::addRow("share wins") << kQr << kShare << kWeb << kShare << true;
    QTest::addRow("share without qr") << QString() << kShare << kWeb << kShare << false;
}

void TstShareAppPage::preferenceTable()
{
    QFETCH(QString, qr);
    QFETCH(QString, share);
    QFETCH(QString, web);
    QFETCH(QString, link);
    QFETCH(bool, qrOffered);
    QQuickItem *page = openPage(qr, share, web);
    QVERIFY(page);
    auto *vm = PageRig::child<ShareAppViewModel>(page);
    QCOMPARE(vm->shareUrl(), link);
    QCOMPARE(vm->qrCodeUrl(), qr);
    QVERIFY(!vm->loading());
    QVERIFY(!vm->hasError());

    QCOMPARE(named(page, u"shareLink"_s)->property("text").toString(), link);
    // Placeholder and card exclude each other: each row must show one and hide the other.
    QCOMPARE(named(page, u"qrPlaceholder"_s) != nullptr, !qrOffered);
    QCOMPARE(named(page, u"qrCard"_s) != nullptr, qrOffered);
    // Null when no QR code is offered, so its state is checked only inside the branch below.
    QQuickItem *save = named(page, u"saveQrButton"_s);
    QCOMPARE(save != nullptr, qrOffered);
    if (qrOffered) {
        QVERIFY(save->isEnabled());
        // The code carries the link, never the "qrCodeUrl" address.
        auto *code = qobject_cast<QrCodeItem *>(named(page, u"qrCode"_s));
        QVERIFY(code);
        QCOMPARE(code->text(), link);
        QVERIFY(code->valid());
    }
    QVERIFY(named(page, u"copyButton"_s)->isEnabled());
    QVERIFY(named(page, u"browserButton"_s)->isEnabled());
}

void TstShareAppPage::savedQrCodeDecodesToTheLink()
{
    QQuickItem *page = openPage(kQr, kShare, kWeb);
    QVERIFY(page);
    // Checked before anything is saved, so that a wrong setup stops here and does not write into a
    // real album.
    QVERIFY(album().startsWith(QDir::homePath())); // the sandboxed HOME
    ToastSpy toasts;
    // Taken on both sides of the save, because the file name carries the time in milliseconds.
    // With 5000 before and 5300 after, a stamp of 5120 passes, while the same time in whole
    // seconds, 5, would not.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    m_rig.click(named(page, u"saveQrButton"_s));
    QTRY_COMPARE(toasts.texts(), QStringList{u"二维码已保存到相册"_s});
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    const QStringList files = albumFiles();
    QCOMPARE(files.size(), 1);
    const QRegularExpressionMatch match =
        QRegularExpression(u"^分享二维码_(\\d+)\\.png$"_s).match(files.constFirst());
    QVERIFY2(match.hasMatch(), qPrintable(files.constFirst()));
    const qint64 stamp = match.captured(1).toLongLong();
    QVERIFY(stamp >= before && stamp <= after);
    QImageReader reader(album() + u'/' + files.constFirst());
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage saved = reader.read();
    QCOMPARE(saved.size(), QSize(660, 660));
    // All three preferences are set and differ, so the decoded text proves that the share address
    // went into the code.
    QCOMPARE(decodeQr(saved), kShare);
    // Nothing stays in the app's temporary folder.
    QCOMPARE(QDir(AppPaths::temporaryDir()).entryList(QStringList{u"分享二维码_*"_s}, QDir::Files), QStringList());
    auto *vm = PageRig::child<ShareAppViewModel>(page);
    QVERIFY(!vm->saving());
}

// Two guards are tried: the disabled button, and the view model itself when it is called directly.
// After three attempts there must be one toast and one file.
void TstShareAppPage::secondTapWhileSavingDoesNothing()
{
    QQuickItem *page = openPage(kQr, QString(), kWeb);
    QVERIFY(page);
    auto *vm = PageRig::child<ShareAppViewModel>(page);
    QQuickItem *save = named(page, u"saveQrButton"_s);
    ToastSpy toasts;
    m_rig.click(save);
    // Read right after the click: the flag must be up before control returns, or a quick second
    // tap could start another save.
    QVERIFY(vm->saving());
    QCOMPARE(save->property("text").toString(), u"下载中..."_s);
    QVERIFY(!save->isEnabled());
    m_rig.click(save);
    // Bypasses the disabled button, so only the view model's own check can turn this call away.
    vm->downloadQrCode(PageRig::child<QQuickItem>(page, u"qrTile"_s));
    QTRY_VERIFY(!vm->saving());
    // Not polled: the toast must already be there when the flag drops. A second save would add
    // another entry to the list.
    QCOMPARE(toasts.texts(), QStringList{u"二维码已保存到相册"_s});
    QCOMPARE(albumFiles().size(), 1);
    QCOMPARE(decodeQr(QImage(album() + u'/' + albumFiles().constFirst())), kWeb);
}

void TstShareAppPage::saverRefusingGivesRetryToast()
{
    // A file where the Pictures folder should be: the album cannot be made.
    QTemporaryDir blocked;
    const QString notAFolder = blocked.filePath(u"Pictures"_s);
    QFile blocker(notAFolder);
    // Opening for writing creates the empty file, which stays after close(). A folder cannot be
    // created below a plain file, so the saver fails although the capture has worked.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ImageDownloaderService::setPicturesFolder(notAFolder);

    QQuickItem *page = openPage(kQr, kShare, kWeb);
    QVERIFY(page);
    auto *vm = PageRig::child<ShareAppViewModel>(page);
    QQuickItem *save = named(page, u"saveQrButton"_s);
    ToastSpy toasts;
    m_rig.click(save);
    QTRY_COMPARE(toasts.texts(), QStringList{u"保存失败，请稍后重试"_s});
    QVERIFY(!vm->saving());
    // The label must return from the busy text to the normal one, or the user could not tell that
    // trying again is possible.
    QCOMPARE(save->property("text").toString(), u"下载二维码"_s);
    QVERIFY(save->isEnabled());
}

// A failed capture has its own toast, different from the one for a saver that refuses, and leaves
// no file.
void TstShareAppPage::captureWithoutPicture()
{
    QQuickItem *page = openPage(kQr, kShare, kWeb);
    QVERIFY(page);
    auto *vm = PageRig::child<ShareAppViewModel>(page);
    // Not laid out in any window: nothing to capture.
    QQuickItem loose;
    // Given a real size, so that the missing window is what prevents the capture and not an empty
    // area.
    loose.setSize(QSizeF(220, 220));
    QVERIFY(!waitTask(ShareAppViewModel::captureQrCodeAsImage(&loose)).has_value());
    QVERIFY(!waitTask(ShareAppViewModel::captureQrCodeAsImage(nullptr)).has_value());

    ToastSpy toasts;
    vm->downloadQrCode(&loose);
    QTRY_VERIFY(!vm->saving());
    QCOMPARE(toasts.texts(), QStringList{u"二维码截取失败"_s});
    QVERIFY(albumFiles().isEmpty());
}

void TstShareAppPage::copyAndOpenTheLink_data()
{
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QStringList>("toasts");
    QTest::addRow("browser opens") << true << QStringList{u"分享链接已复制到剪贴板"_s};
    QTest::addRow("no browser") << false << QStringList{u"分享链接已复制到剪贴板"_s, u"无法打开浏览器"_s};
}

// "toasts" holds the expected texts in order, "spy" the recorded ones. Copying always reports;
// opening the browser reports only when it fails.
void TstShareAppPage::copyAndOpenTheLink()
{
    QFETCH(bool, opens);
    QFETCH(QStringList, toasts);
    m_launcher->opens = opens;
    // Opened without a QR address, since both buttons have to work without the card.
    QQuickItem *page = openPage(QString(), kShare, kWeb);
    QVERIFY(page);
    // Cleared so that the link left by the previous row cannot satisfy the check.
    QGuiApplication::clipboard()->clear();
    ToastSpy spy;
    m_rig.click(named(page, u"copyButton"_s));
    QCOMPARE(QGuiApplication::clipboard()->text(), kShare);
    m_rig.click(named(page, u"browserButton"_s));
    // A launcher that opens nothing is asked again in other modes: always the link.
    QVERIFY(!m_launcher->launches.isEmpty());
    for (const auto &launch : std::as_const(m_launcher->launches))
        QCOMPARE(launch.first, QUrl(kShare));
    QCOMPARE(spy.texts(), toasts);
    QVERIFY(!PageRig::child<ShareAppViewModel>(page)->copying());
}

void TstShareAppPage::grabs()
{
    QVERIFY(openPage(kQr, kShare, kWeb));
    QVERIFY(m_rig.grab(u"share_app_qr_390"_s));
    QVERIFY(m_rig.grab(u"share_app_qr_1280"_s, 1280, 800));
    // The second page is opened from home with all three preferences empty, which gives the
    // pictures of the placeholder.
    QVERIFY(m_rig.home());
    QVERIFY(openPage(QString(), QString(), QString()));
    QVERIFY(m_rig.grab(u"share_app_no_qr_390"_s));
    QVERIFY(m_rig.grab(u"share_app_no_qr_1280"_s, 1280, 800));
}

QTEST_MAIN(TstShareAppPage)
#include "tst_share_app_page.moc"

#undef ZX_USE_UTF8
