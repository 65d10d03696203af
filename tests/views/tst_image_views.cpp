#include "app/QmlRegistration.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"
#include "utils/ImageUtils.h"
#include "utils/LogUtils.h"
#include "utils/OrientationUtils.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {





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
    void blankAddressesRequestNothing();
    void picturesLoadFailAndFallBack();
    void fullScreenAndBack();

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
    QTest::failOnWarning(QRegularExpression(u".*"_s));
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

    // The pictures went through the disk cache.
    QTRY_VERIFY(!QDir(ImageCacheFactory::cacheDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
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

QTEST_MAIN(TstImageViews)
#include "tst_image_views.moc"
