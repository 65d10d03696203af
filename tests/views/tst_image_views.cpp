#include "app/QmlRegistration.h"
#include "base/LogUtils.h"
#include "support/QmlHarness.h" // releaseClosedWindowPictures()
#include "support/FailOnWarnings.h"
#include "support/LogCapture.h"
#include "support/LoopGaps.h"
#include "support/PictureBytes.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"
#include "ui/DecodedImageCache.h"
#include "ui/ImageUtils.h"
#include "ui/OrientationUtils.h"
#include "ui/PictureDecoder.h"
#include "ui/RoundedNetworkImage.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QScopeGuard>
#include <QtMath>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>
#include <cmath>
#include <memory>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QStringList requestedPaths(StandinServer &server, qint64 since)
{
    QStringList paths;
    for (const QJsonValue &request : server.requests(since))
        paths << request.toObject().value(u"path"_s).toString();
    return paths;
}

QImage noise(int seed)
{
    QImage image(64, 64, QImage::Format_RGB32);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px) {
            x = x * 1664525u + 1013904223u;
            image.setPixel(px, py, x >> 8);
        }
    return image;
}

// How far the picture's rim is from `centre` in the direction `degrees`, in
// pixels: the picture's share of the samples along that ray, read from the
// shown pixels (a share of 1 where the picture's colour is, 0 where the white
// ground is, bilinear between pixel centres).
qreal rimDistance(const QImage &shown, QPointF centre, QRgb picture, qreal from, qreal to, qreal degrees)
{
    const auto share = [&](int x, int y) {
        return qBound(0.0, (255.0 - qGreen(shown.pixel(x, y))) / (255.0 - qGreen(picture)), 1.0);
    };
    const qreal step = 0.05;
    const qreal angle = qDegreesToRadians(degrees);
    qreal covered = 0;
    for (qreal t = from; t < to; t += step) {
        const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * t - QPointF(0.5, 0.5);
        const int x = int(std::floor(at.x()));
        const int y = int(std::floor(at.y()));
        const qreal fx = at.x() - x;
        const qreal fy = at.y() - y;
        covered += step
            * ((share(x, y) * (1 - fx) + share(x + 1, y) * fx) * (1 - fy)
               + (share(x, y + 1) * (1 - fx) + share(x + 1, y + 1) * fx) * fy);
    }
    return from + covered;
}

bool isGrey(QRgb pixel)
{
    return qAbs(qRed(pixel) - qGreen(pixel)) < 8 && qAbs(qGreen(pixel) - qBlue(pixel)) < 8 && qGray(pixel) > 150
        && qGray(pixel) < 252;
}

} // namespace

class TstImageViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void blankAddressesRequestNothing();
    void picturesLoadFailAndFallBack();
    void hiddenPicturesWaitUntilShown();
    void fullScreenAndBack();
    void onlyWebAddressesAreLoaded_data();
    void onlyWebAddressesAreLoaded();
    void diskKeepsTheDecodedSizes();
    void resizedPictureDrawnAgain_data();
    void resizedPictureDrawnAgain();
    void diskCacheStaysUnderItsCap();
    void roundPictureStaysRoundTurned_data();
    void roundPictureStaysRoundTurned();
    void hugeCoverKeepsTheWindowTurning();
    void vectorPictureRefusedUnopened();
    void oversizedPicturesFallBackUndecoded_data();
    void oversizedPicturesFallBackUndecoded();

private:
    std::unique_ptr<QQmlApplicationEngine> load(const QString &file, const QVariantMap &properties = {});
    QQuickItem *item(QQuickWindow *window, const QString &name) { return window->findChild<QQuickItem *>(name); }

    std::unique_ptr<TempAppDirs> m_dirs;
    std::unique_ptr<StandinServer> m_server;
};

void TstImageViews::initTestCase()
{
    setupGlobalDebugPrint();
    QQuickStyle::setStyle(u"Material"_s);
    m_dirs = std::make_unique<TempAppDirs>();
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->output()));
}

void TstImageViews::init()
{
    failOnAnyWarning();
}

void TstImageViews::cleanup()
{
    // Each function's window has gone with its engine: its pictures leave
    // Qt's cache now, as in the app, not at the end of the process.
    releaseClosedWindowPictures();
}

std::unique_ptr<QQmlApplicationEngine> TstImageViews::load(const QString &file, const QVariantMap &properties)
{
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->setNetworkAccessManagerFactory(&ImageCacheFactory::instance());
    registerQmlTypes(*engine);
    engine->setInitialProperties(properties);
    engine->load(QUrl::fromLocalFile(QStringLiteral(HEYIN_TEST_SOURCE_DIR "/views/") + file));
    return engine;
}

void TstImageViews::blankAddressesRequestNothing()
{
    const qint64 since = m_server->lastSequence();
    auto engine = load(u"BlankImageScene.qml"_s);
    QVERIFY(!engine->rootObjects().isEmpty());
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QQuickItem *avatar = item(window, u"a"_s);
    QVERIFY(avatar->property("failed").toBool());
    QTest::qWait(200);
    QCOMPARE(m_server->requests(since).size(), 0);

    // Without a bottom inset the safe area is only its child on its colour.
    QQuickItem *safeArea = item(window, u"safeArea"_s);
    QVERIFY(safeArea);
    QCOMPARE(safeArea->height(), 30.0);
    QCOMPARE(item(window, u"safeAreaFiller"_s)->isVisible(), false);
}

void TstImageViews::picturesLoadFailAndFallBack()
{
    QVERIFY(m_server->delayNext(u"GET"_s, u"/media/image/banner-02.png"_s, 1500));
    const qint64 since = m_server->lastSequence();
    auto engine = load(u"ImageScene.qml"_s, {{u"base"_s, m_server->baseUrl().toString()}});
    QVERIFY(!engine->rootObjects().isEmpty());
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QQuickItem *cover = item(window, u"cover"_s);
    QQuickItem *avatar = item(window, u"avatar"_s);
    QQuickItem *blank = item(window, u"blank"_s);
    QQuickItem *square = item(window, u"square"_s);
    QQuickItem *loading = item(window, u"loadingBanner"_s);
    QQuickItem *failed = item(window, u"failedBanner"_s);
    QTRY_VERIFY(cover->property("loaded").toBool());
    QTRY_VERIFY(square->property("loaded").toBool());
    QTRY_VERIFY(item(window, u"fractional"_s)->property("loaded").toBool());
    QTRY_VERIFY(avatar->property("failed").toBool());
    QTRY_VERIFY(failed->property("failed").toBool());
    QVERIFY(blank->property("failed").toBool());
    QVERIFY(loading->property("loading").toBool());
    QCOMPARE(failed->width(), 640.0); // an unbounded banner fills the width it is given
    QCOMPARE(loading->width(), 300.0);

    QTest::qWait(100); // one more frame for the canvases
    const QImage shot = window->grabWindow();
    QVERIFY(shot.save(u"image-views.png"_s));
    // Loaded cover and square: picture pixels (neither white nor the grey box);
    // round avatar: the grey fallback.
    for (const QPoint p : {QPoint(42, 42), QPoint(232, 34)}) {
        const QRgb pixel = shot.pixel(p);
        QVERIFY2(pixel != qRgb(255, 255, 255) && pixel != qRgb(0xF6, 0xF6, 0xF6), qPrintable(QString::number(pixel, 16)));
    }
    // Rounded: the square with radius = side is a circle, its corner stays white.
    QCOMPARE(shot.pixel(209, 11), qRgb(255, 255, 255));
    // A picture of a fractional size leaves no seam along its right and
    // bottom edges, nor across its rounded corner.
    QVERIFY(shot.pixel(450, 120) != qRgb(255, 255, 255));
    for (const QPoint p : {QPoint(500, 120), QPoint(450, 150), QPoint(500, 150), QPoint(499, 149)})
        QCOMPARE(shot.pixel(p), qRgb(255, 255, 255));
    int greyInAvatar = 0;
    for (int y = 12; y < 48; ++y)
        for (int x = 86; x < 122; ++x)
            greyInAvatar += isGrey(shot.pixel(x, y)) ? 1 : 0;
    QVERIFY2(greyInAvatar > 300, qPrintable(QString::number(greyInAvatar)));
    // Triangle of size 10: filled at the bottom middle, empty at the top corners.
    const QRgb bottom = shot.pixel(15, 348);
    QVERIFY(qBlue(bottom) > 150 && qRed(bottom) < 120);
    QCOMPARE(shot.pixel(10, 340), qRgb(255, 255, 255));
    QCOMPARE(shot.pixel(19, 340), qRgb(255, 255, 255));
    QCOMPARE(item(window, u"triangle"_s)->width(), 10.0);
    QCOMPARE(item(window, u"triangle"_s)->height(), 10.0);

    // The markup in the highlighted text is shown, never fetched.
    QQuickItem *highlight = item(window, u"highlight"_s);
    QVERIFY(highlight->property("text").toString().contains(u"&lt;img"_s));
    QTRY_VERIFY(loading->property("loaded").toBool());
    const QImage after = window->grabWindow();
    QVERIFY(after.save(u"image-views-loaded.png"_s));
    QStringList paths;
    for (const QJsonValue &request : m_server->requests(since))
        paths << request.toObject().value(u"path"_s).toString();
    QVERIFY2(!paths.contains(u"/media/image/avatar-02.png"_s), qPrintable(paths.join(u", "_s)));
    QVERIFY2(paths.contains(u"/media/image/banner-01.png"_s), qPrintable(paths.join(u", "_s)));

    // The pictures went to the disk cache at the sizes shown.
    QTRY_VERIFY(QFile::exists(DecodedImageCache::filePath(QUrl(m_server->baseUrl().toString()
                                                                + u"/media/image/banner-01.png"_s),
                                                           ImageUtils::normalDecodeSize(), QSize(64, 64))));
}

void TstImageViews::hiddenPicturesWaitUntilShown()
{
    const QString path = u"/media/image/avatar-03.png"_s;
    const qint64 since = m_server->lastSequence();
    auto engine = load(u"HiddenImageScene.qml"_s, {{u"base"_s, m_server->baseUrl().toString()}});
    QVERIFY(!engine->rootObjects().isEmpty());
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QQuickItem *picture = item(window, u"hidden"_s);
    QVERIFY(picture);

    // Not shown: nothing is read, and the view is neither loaded nor failed.
    QTest::qWait(300);
    QVERIFY2(!requestedPaths(*m_server, since).contains(path), qPrintable(requestedPaths(*m_server, since).join(u", "_s)));
    QVERIFY(!picture->property("loaded").toBool());
    QVERIFY(!picture->property("failed").toBool());

    // Shown (an ancestor's visibility, not its own): read once and drawn.
    item(window, u"slot"_s)->setVisible(true);
    QTRY_VERIFY(picture->property("loaded").toBool());
    QCOMPARE(requestedPaths(*m_server, since).count(path), 1);

    // Hidden and shown again: the picture it has is kept, nothing is read again.
    item(window, u"slot"_s)->setVisible(false);
    item(window, u"slot"_s)->setVisible(true);
    QVERIFY(picture->property("loaded").toBool());
    QTest::qWait(200);
    QCOMPARE(requestedPaths(*m_server, since).count(path), 1);
}

void TstImageViews::fullScreenAndBack()
{
    auto engine = load(u"BlankImageScene.qml"_s);
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->visibility(), QWindow::Windowed);
    OrientationUtils::enterLandscapeFullscreen(window);
    QTRY_COMPARE(window->visibility(), QWindow::FullScreen);
    OrientationUtils::exitFullscreen(window);
    QTRY_COMPARE(window->visibility(), QWindow::Windowed);
    OrientationUtils::setPreferredOrientations({u"portraitUp"_s});
    QCOMPARE(OrientationUtils::getScreenInfo(window).width, double(window->width()));
}

void TstImageViews::onlyWebAddressesAreLoaded_data()
{
    QTest::addColumn<QString>("address");
    // A real picture on disk and one in the resources: readable, yet never
    // read for a server-given address.
    static QTemporaryDir dir;
    const QString png = dir.filePath(u"local.png"_s);
    noise(1).save(png);
    const QString fifo = dir.filePath(u"pipe.png"_s);
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    QTest::addRow("local file") << QUrl::fromLocalFile(png).toString();
    QTest::addRow("named pipe") << QUrl::fromLocalFile(fifo).toString();
    QTest::addRow("bare path") << png;
    QTest::addRow("qrc resource") << u"qrc:/qt/qml/Heyin/assets/images/support/bg_image_failed.webp"_s;
    QTest::addRow("data address") << u"data:image/png;base64,iVBORw0KGgo="_s;
    QTest::addRow("ftp") << u"ftp://127.0.0.1/media/image/cover-01.png"_s;
    QTest::addRow("http without host") << u"http:///media/image/cover-01.png"_s;
}

void TstImageViews::onlyWebAddressesAreLoaded()
{
    QFETCH(QString, address);
    QVERIFY(!ImageUtils::isWebAddress(address));
    QVERIFY(ImageUtils::imageSource(address).isEmpty());
    auto engine = load(u"AddressScene.qml"_s, {{u"address"_s, address}});
    QVERIFY(!engine->rootObjects().isEmpty());
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
    QQuickItem *normal = item(window, u"normal"_s);
    QVERIFY(normal->property("failed").toBool());
    QVERIFY(!normal->property("loaded").toBool());
    // The view itself refuses such an address too, at once.
    QCOMPARE(item(window, u"raw"_s)->property("status").toInt(), int(RoundedNetworkImage::Error));
}

// Each view keeps the size it decodes to, no larger than its box: a 300 × 300
// cover shown in a 64 × 64 normal view and in a 300 × 200 banner is two files,
// 64 × 64 and 300 × 300 (the banner's width needs all of it); later views of
// those kinds and boxes read them without a request.
void TstImageViews::diskKeepsTheDecodedSizes()
{
    const QString address = m_server->baseUrl().toString() + u"/media/image/cover-01.png"_s;
    const QUrl url(address);
    RoundedNetworkImage::clearMemoryCache();
    {
        auto engine = load(u"CacheScene.qml"_s, {{u"address"_s, address}});
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
        QTRY_VERIFY(item(window, u"normal"_s)->property("loaded").toBool());
        QTRY_VERIFY(item(window, u"banner"_s)->property("loaded").toBool());
    }
    const QSize normalBox(64, 64), bannerBox(300, 200), squareBox(64, 64);
    QCOMPARE(DecodedImageCache::instance().find(url, ImageUtils::normalDecodeSize(), normalBox).size(), QSize(64, 64));
    QCOMPARE(DecodedImageCache::instance().find(url, ImageUtils::bannerDecodeSize(), bannerBox).size(),
             QSize(300, 300));
    QVERIFY(DecodedImageCache::filePath(url, ImageUtils::normalDecodeSize(), normalBox)
            != DecodedImageCache::filePath(url, ImageUtils::bannerDecodeSize(), bannerBox));
    // No original anywhere in the cache folder: only the two decoded files.
    const QStringList files = QDir(DecodedImageCache::directory()).entryList(QDir::Files);
    QVERIFY(files.contains(
        QFileInfo(DecodedImageCache::filePath(url, ImageUtils::normalDecodeSize(), normalBox)).fileName()));
    QVERIFY(QDir(DecodedImageCache::directory()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    RoundedNetworkImage::clearMemoryCache();
    const qint64 since = m_server->lastSequence();
    auto again = load(u"CacheScene.qml"_s, {{u"address"_s, address}, {u"withSquare"_s, true}});
    auto *window = qobject_cast<QQuickWindow *>(again->rootObjects().constFirst());
    QTRY_VERIFY(item(window, u"normal"_s)->property("loaded").toBool());
    QTRY_VERIFY(item(window, u"banner"_s)->property("loaded").toBool());
    // The square's kind was never kept: that one is fetched.
    QTRY_VERIFY(item(window, u"square"_s)->property("loaded").toBool());
    QCOMPARE(requestedPaths(*m_server, since), QStringList{u"/media/image/cover-01.png"_s});
    QTRY_VERIFY(QFile::exists(DecodedImageCache::filePath(url, ImageUtils::squareDecodeSize(), squareBox)));
}

void TstImageViews::resizedPictureDrawnAgain_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("diskCopyGone");
    QTest::addColumn<bool>("fetched");
    // Smaller: drawn again from the picture decoded for the larger box.
    QTest::addRow("smaller") << 40 << false << false;
    QTest::addRow("smaller, disk copy gone") << 40 << true << true;
    // Larger than it was decoded for: decoded again, for the new box.
    QTest::addRow("larger") << 120 << false << true;
}

// A shown picture keeps only its drawing; when its box changes it is drawn
// again for the new box, from the decoded picture read back from the disk
// (or the network, if the disk copy went meanwhile), and again keeps only
// that.
void TstImageViews::resizedPictureDrawnAgain()
{
    QFETCH(int, side);
    QFETCH(bool, diskCopyGone);
    QFETCH(bool, fetched);
    // An address of its own per row, so that no row finds another's drawings.
    const QString address = m_server->baseUrl().toString() + u"/media/image/cover-02.png?row="_s
        + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(QTest::currentDataTag())));
    auto engine = load(u"CacheScene.qml"_s, {{u"address"_s, address}, {u"withBanner"_s, false}});
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
    QQuickItem *normal = item(window, u"normal"_s);
    QTRY_VERIFY(normal->property("loaded").toBool());
    auto *picture = normal->findChild<RoundedNetworkImage *>();
    QVERIFY(picture);
    QTRY_COMPARE(picture->drawnSize(), QSize(64, 64));
    QCOMPARE(picture->heldPixelBytes(), qsizetype(64 * 64 * 4));

    if (diskCopyGone)
        QVERIFY(QFile::remove(DecodedImageCache::filePath(QUrl(address), ImageUtils::normalDecodeSize(), QSize(64, 64))));
    const qint64 since = m_server->lastSequence();
    normal->setSize(QSizeF(side, side));
    QTRY_COMPARE(picture->drawnSize(), QSize(side, side));
    QCOMPARE(picture->status(), RoundedNetworkImage::Ready);
    QTRY_COMPARE(picture->heldPixelBytes(), qsizetype(side * side * 4));
    QCOMPARE(!requestedPaths(*m_server, since).isEmpty(), fetched);
    // Drawn at the new size: the rounded corner is clear, the middle is the picture.
    const QImage shown = window->grabWindow();
    const QPoint origin = normal->mapToScene(QPointF(0, 0)).toPoint();
    QCOMPARE(shown.pixel(origin), QColor(Qt::white).rgb());
    QVERIFY(shown.pixel(origin + QPoint(side / 2, side / 2)) != QColor(Qt::white).rgb());
}

// Past the cap the least recently used files go, down to nine tenths of it.
void TstImageViews::diskCacheStaysUnderItsCap()
{
    TempAppDirs dirs;
    DecodedImageCache &cache = DecodedImageCache::instance();
    const auto urlOf = [](char name) { return QUrl(u"https://img.example/"_s + QChar::fromLatin1(name) + u".png"_s); };
    const QSize size(225, 300);
    qint64 three = 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int age = 30;
    for (char name : {'a', 'b', 'c'}) {
        cache.insert(urlOf(name), size, noise(name));
        QFile file(DecodedImageCache::filePath(urlOf(name), size));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(now.addSecs(-age), QFileDevice::FileModificationTime));
        age -= 10;
        three += file.size();
    }
    QCOMPARE(cache.totalBytes(), three);
    cache.setMaxBytes(three + 100);
    // "a" is used again: now "b" is the least recently used.
    QVERIFY(!cache.find(urlOf('a'), size).isNull());
    cache.insert(urlOf('d'), size, noise('d'));
    cache.setMaxBytes(DecodedImageCache::kMaxBytes);

    const auto kept = [&](char name) { return QFile::exists(DecodedImageCache::filePath(urlOf(name), size)); };
    QVERIFY(kept('a'));
    QVERIFY(!kept('b'));
    QVERIFY(!kept('c'));
    QVERIFY(kept('d'));
    QVERIFY(cache.totalBytes() <= (three + 100) * 9 / 10);
}


void TstImageViews::roundPictureStaysRoundTurned_data()
{
    QTest::addColumn<qreal>("turn");
    QTest::addRow("upright") << 0.0;
    for (const qreal turn : {7.0, 30.0, 60.0, 100.0})
        QTest::addRow("%g degrees", turn) << turn;
}

// A round picture turned to any angle (the player's disc turns its cover) is
// still round: its rim is as far from its centre in every direction, with no
// flat stretch where the circle meets the edge of its drawing.
void TstImageViews::roundPictureStaysRoundTurned()
{
    QFETCH(qreal, turn);
    // A cover of one colour; an address of its own per row.
    const QString address = m_server->baseUrl().toString() + u"/media/image/cover-02.png?turn="_s + QString::number(turn);
    auto engine = load(u"RoundScene.qml"_s, {{u"address"_s, address}, {u"turn"_s, turn}});
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
    QQuickItem *round = item(window, u"round"_s);
    QTRY_VERIFY(round->property("loaded").toBool());
    auto *picture = round->findChild<RoundedNetworkImage *>();
    QVERIFY(picture);
    QTRY_VERIFY(!picture->drawnSize().isEmpty());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QImage shown = window->grabWindow();
    QCOMPARE(shown.devicePixelRatio(), 1.0);

    const QPointF centre = round->mapToScene(QPointF(100, 100));
    const QRgb colour = shown.pixel(centre.toPoint());
    QVERIFY(qGreen(colour) < 128);
    // Within a quarter of a pixel of the radius all round (a flat stretch
    // pulled it in by up to half a pixel).
    qreal nearest = 1000;
    qreal farthest = 0;
    qreal nearestAt = 0;
    for (qreal degrees = 0; degrees < 360; degrees += 0.5) {
        const qreal rim = rimDistance(shown, centre, colour, 95, 104, degrees);
        if (rim < nearest) {
            nearest = rim;
            nearestAt = degrees;
        }
        farthest = qMax(farthest, rim);
    }
    QVERIFY2(nearest > 99.75 && farthest < 100.25,
             qPrintable(u"rim from %1 to %2 px (nearest at %3 degrees)"_s.arg(nearest).arg(farthest).arg(nearestAt)));
}
// A cover of 5600 × 5600 from the server, shown in two views of a page: the
// window's event loop keeps turning while they are decoded (no turn longer
// than 50 ms, where decoding on the window's thread held it some 300 ms per
// cover), and both show the picture.
void TstImageViews::hugeCoverKeepsTheWindowTurning()
{
    QByteArray png;
    {
        QImage huge(5600, 5600, QImage::Format_RGB32);
        huge.fill(QColor(40, 120, 200));
        QPainter(&huge).fillRect(0, 0, 2800, 5600, QColor(220, 90, 30));
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(huge.save(&buffer, "png"));
    }
    QVERIFY(m_server->serveMedia(u"image/huge-cover.png"_s, png));
    const QString path = u"/media/image/huge-cover.png"_s;
    const QString address = m_server->baseUrl().toString() + path;
    // The covers arrive once the window is up and being watched.
    QVERIFY(m_server->delayNext(u"GET"_s, path, 1000, 2));

    auto engine = load(u"CoverPageScene.qml"_s, {{u"address"_s, address}});
    QVERIFY(!engine->rootObjects().isEmpty());
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QQuickItem *normal = item(window, u"normal"_s);
    QQuickItem *round = item(window, u"round"_s);
    QVERIFY(normal && round);
    LoopGaps gaps;
    gaps.start();
    QTRY_VERIFY_WITH_TIMEOUT(normal->property("loaded").toBool(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(round->property("loaded").toBool(), 30000);
    const qint64 longest = gaps.stop();
    QVERIFY2(longest <= 50, qPrintable(u"the window's event loop stood %1 ms"_s.arg(longest)));
    // Decoded no larger than the view needs, and drawn.
    auto *picture = normal->findChild<RoundedNetworkImage *>();
    QVERIFY(picture);
    QCOMPARE(picture->pictureSize(), QSize(64, 64));
    QTRY_COMPARE(picture->drawnSize(), QSize(64, 64));
    const QImage shown = window->grabWindow();
    const QPoint left = normal->mapToScene(QPointF(16, 32)).toPoint();
    const QPoint right = normal->mapToScene(QPointF(48, 32)).toPoint();
    QVERIFY2(qRed(shown.pixel(left)) > 180 && qBlue(shown.pixel(right)) > 160,
             qPrintable(QString::number(shown.pixel(left), 16) + u' ' + QString::number(shown.pixel(right), 16)));
}

// An avatar from the server that is an SVG (served as a PNG) drawing a file
// of this machine: it is refused by its content, the fallback shows, and the
// file it names is never opened (watched with inotify, which reports every
// open of it by anyone).
void TstImageViews::vectorPictureRefusedUnopened()
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(u"private.png"_s);
    QVERIFY(noise(7).save(secret));
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                           "width=\"64\" height=\"64\"><image width=\"64\" height=\"64\" xlink:href=\""
                           + QFile::encodeName(secret) + "\"/></svg>";
    QVERIFY(m_server->serveMedia(u"image/vector-avatar.png"_s, svg));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(secret).constData(), IN_OPEN | IN_ACCESS) >= 0);

    const QString address = m_server->baseUrl().toString() + u"/media/image/vector-avatar.png"_s;
    auto engine = load(u"AddressScene.qml"_s, {{u"address"_s, address}});
    QVERIFY(!engine->rootObjects().isEmpty());
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QQuickItem *normal = item(window, u"normal"_s);
    QTRY_VERIFY(normal->property("failed").toBool());
    QTRY_COMPARE(item(window, u"raw"_s)->property("status").toInt(), int(RoundedNetworkImage::Error));
    QVERIFY(!normal->property("loaded").toBool());
    // The grey fallback is what shows.
    QTest::qWait(50);
    const QImage shown = window->grabWindow();
    const QPoint origin = normal->mapToScene(QPointF(0, 0)).toPoint();
    int grey = 0;
    for (int y = 8; y < 56; ++y)
        for (int x = 8; x < 56; ++x)
            grey += isGrey(shown.pixel(origin + QPoint(x, y))) ? 1 : 0;
    QVERIFY2(grey > 300, qPrintable(QString::number(grey)));
    // The first picture was fetched and refused; nothing on disk names it.
    QVERIFY(!QFile::exists(DecodedImageCache::filePath(QUrl(address), ImageUtils::normalDecodeSize(), QSize(64, 64))));
    char events[4096];
    const ssize_t read = ::read(watch, events, sizeof events);
    QVERIFY2(read <= 0, "the file the picture names was opened");
}

void TstImageViews::oversizedPicturesFallBackUndecoded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<QString>("why");
    // A picture that would decode, with more bytes behind it than any cover has.
    QByteArray padded = pngOf(noise(3));
    padded.append(QByteArray(PictureDecoder::kWebMaxBytes + 1 - padded.size(), '\0'));
    QTest::addRow("bytes, with its length") << padded << false << u"announced, over the limit"_s;
    QTest::addRow("bytes, chunked") << padded << true << u"more than the limit of"_s;
    // 7000 × 7000 one-bit pixels: small to send, 49 million pixels to decode.
    QImage wide(7000, 7000, QImage::Format_Mono);
    wide.fill(1);
    QTest::addRow("pixels") << pngOf(wide) << false << u"7000 x 7000 pixels, over the budget"_s;
    QTest::addRow("frames") << manyFrameGif(3000) << false << u"3000 frames, over the budget"_s;
}

// Covers past the limit of bytes, pixels or frames: the fallback shows, and
// the log says which limit refused it before any decode.
void TstImageViews::oversizedPicturesFallBackUndecoded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, chunked);
    QFETCH(QString, why);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u',');
    const QString path = u"/media/image/oversized-"_s + tag + u".png"_s;
    if (chunked) {
        // Raw bytes cannot travel as the canned body's text: the server pads
        // a picture's first bytes with blanks, as many as the row's bytes.
        QVERIFY(m_server->oversizedNext(u"GET"_s, path, "GIF89a", bytes.size(), true));
    } else {
        QVERIFY(m_server->serveMedia(path.mid(u"/media/"_s.size()), bytes));
    }
    LogCapture log;
    const QString address = m_server->baseUrl().toString() + path;
    auto engine = load(u"AddressScene.qml"_s, {{u"address"_s, address}});
    QVERIFY(!engine->rootObjects().isEmpty());
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QQuickItem *normal = item(window, u"normal"_s);
    QTRY_VERIFY_WITH_TIMEOUT(normal->property("failed").toBool(), 15000);
    // Each picture reads up to the limit (48 MiB) before it fails: on a busy
    // machine that takes a while.
    QTRY_COMPARE_WITH_TIMEOUT(item(window, u"raw"_s)->property("status").toInt(), int(RoundedNetworkImage::Error),
                              15000);
    QVERIFY(!normal->property("loaded").toBool());
    QTRY_VERIFY2_WITH_TIMEOUT(log.containsPart(why), qPrintable(log.lines().join(u'\n')), 15000);
}

QTEST_MAIN(TstImageViews)
#include "tst_image_views.moc"
