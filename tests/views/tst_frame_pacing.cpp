#include "ui/FramePacing.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThreadPool>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

// The software renderer's frames: a change to a window at rest is drawn in
// the same turn of the event loop (the window thread wakes once for it, not
// again a refresh later), and a window that asks for a frame in every frame
// is still drawn no faster than the screen refreshes.
class TstFramePacing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void changeAtRestDrawnAtOnce();
    void frameAskedInEveryFrameWaitsForTheRefresh();
    void paintHelpersFollowWhatTheFrameIs();

private:
    std::unique_ptr<QQuickWindow> scene(const QByteArray &inside);

    QQmlEngine m_engine;
};

void TstFramePacing::initTestCase()
{
    QVERIFY(qEnvironmentVariableIsEmpty("QT_QPA_UPDATE_IDLE_TIME"));
    // As the app does, before its first window.
    FramePacing::install();
}

std::unique_ptr<QQuickWindow> TstFramePacing::scene(const QByteArray &inside)
{
    QQmlComponent component(&m_engine);
    component.setData("import QtQuick\nWindow { width: 200; height: 200; visible: true\n" + inside + "\n}",
                      QUrl(u"qrc:/pacing/Scene.qml"_s));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window)
        qWarning() << component.errors();
    return window;
}

void TstFramePacing::changeAtRestDrawnAtOnce()
{
    auto window = scene("Rectangle { objectName: 'box'; anchors.fill: parent; color: 'red' }");
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    int frames = 0;
    connect(window.get(), &QQuickWindow::frameSwapped, this, [&] { ++frames; });
    // At rest after its first frames.
    QTest::qWait(200);
    frames = 0;

    auto *box = window->findChild<QQuickItem *>(u"box"_s);
    QVERIFY(box);
    box->setProperty("color", QColor(Qt::blue));
    // The events already due, with no wait: the frame is among them.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(frames, 1);
    // One change, one frame: nothing held back comes after it.
    QTest::qWait(100);
    QCOMPARE(frames, 1);
    QCOMPARE(window->grabWindow().pixelColor(100, 100), QColor(Qt::blue));
}

// A scene-graph animator asks for the next frame in every frame. Frames can
// only come later under load, never sooner, so the count is a bound, not a
// timing.
void TstFramePacing::frameAskedInEveryFrameWaitsForTheRefresh()
{
    auto window = scene("Rectangle { id: spinner; width: 100; height: 100; color: 'green'\n"
                        "  RotationAnimator on rotation { from: 0; to: 360; duration: 1000;"
                        " loops: Animation.Infinite; running: true } }");
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const qreal refreshMs = 1000.0 / FramePacing::refreshRate(window->screen());
    int frames = 0;
    connect(window.get(), &QQuickWindow::frameSwapped, this, [&] { ++frames; });
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(1000);
    const double elapsedMs = double(clock.elapsed());
    QVERIFY2(frames >= 3, qPrintable(u"%1 frames"_s.arg(frames)));
    QVERIFY2(frames <= int(elapsedMs / refreshMs) + 2,
             qPrintable(u"%1 frames in %2 ms: more than one every %3 ms"_s.arg(frames).arg(elapsedMs).arg(refreshMs)));
}

// Qt's raster painting shares large fills out to the global thread pool, a
// piece per idle thread. A frame at rest (one change, as the player's turning
// cover four times a second) is painted by one helper; a frame the listener
// waits on, or one of an animation, by as many as the pool had.
void TstFramePacing::paintHelpersFollowWhatTheFrameIs()
{
    const int helpers = QThreadPool::globalInstance()->maxThreadCount();
    if (helpers < 2)
        QSKIP("one thread in the pool: nothing to choose between");
    auto window = scene("Rectangle { objectName: 'box'; anchors.fill: parent; color: 'red'\n"
                        "  focus: true\n"
                        "  Keys.onSpacePressed: color = 'yellow'\n"
                        "  Rectangle { objectName: 'spinner'; width: 50; height: 50; color: 'green'\n"
                        "    RotationAnimator on rotation { id: spin; from: 0; to: 360; duration: 1000;"
                        " loops: Animation.Infinite; running: false } } }");
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The helpers allowed while each frame is painted.
    QList<int> painted;
    connect(window.get(), &QQuickWindow::beforeRendering, this,
            [&] { painted << QThreadPool::globalInstance()->maxThreadCount(); }, Qt::DirectConnection);
    // At rest after its first frames (shown and exposed half a second ago).
    QTest::qWait(700);

    auto *box = window->findChild<QQuickItem *>(u"box"_s);
    QVERIFY(box);
    painted.clear();
    box->setProperty("color", QColor(Qt::blue));
    QTRY_VERIFY(!painted.isEmpty());
    QCOMPARE(painted, QList<int>{1});

    // A key: the listener waits on what it changes.
    QTest::qWait(100);
    painted.clear();
    QTest::keyClick(window.get(), Qt::Key_Space);
    QTRY_VERIFY(!painted.isEmpty());
    QCOMPARE(painted.first(), helpers);
    QCOMPARE(window->grabWindow().pixelColor(100, 100), QColor(Qt::yellow));

    // At rest again, then an animation: its first frame is a lone change, the
    // ones after it follow each other.
    QTest::qWait(700);
    painted.clear();
    auto *spinner = window->findChild<QQuickItem *>(u"spinner"_s);
    QVERIFY(spinner);
    QObject *spin = spinner->findChild<QObject *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(spin && spin->inherits("QQuickAbstractAnimation"));
    spin->setProperty("running", true);
    QTRY_VERIFY(painted.size() >= 5);
    QCOMPARE(painted.mid(1), QList<int>(painted.size() - 1, helpers));
    spin->setProperty("running", false);

    // Shown again after a change at rest and a while away: drawn whole, as
    // the listener waits on it.
    QTest::qWait(700);
    painted.clear();
    box->setProperty("color", QColor(Qt::red));
    QTRY_COMPARE(painted, QList<int>{1});
    window->hide();
    QTRY_VERIFY(!window->isExposed());
    QTest::qWait(700);
    painted.clear();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(!painted.isEmpty());
    QCOMPARE(painted.first(), helpers);
}

QTEST_MAIN(TstFramePacing)
#include "tst_frame_pacing.moc"
