// The app's drawn figures (spinners, masked corners, triangles) in views that clip: one
// scrolled out of a list or a pager must not be drawn outside it, as Qt
// Quick's software renderer did with a Shape. Run again on a window of device
// pixel ratio 2 (tst_shapes_hidpi).
#include "support/QmlHarness.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstShapes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clippedByTheirView_data();
    void clippedByTheirView();
    void everyShapeIsClipped();
};

void TstShapes::clippedByTheirView_data()
{
    QTest::addColumn<QByteArray>("piece");
    QTest::addRow("spinner") << QByteArray(R"(StrokeSpinner { width: 40; height: 40; color: "red"; trackColor: "blue" })");
    QTest::addRow("masked corners") << QByteArray(R"(CornerMask { width: 60; height: 60; radius: 20; color: "red" })");
    QTest::addRow("triangle") << QByteArray(R"(TriangleWidget { size: 24; color: "red" })");
}

// One piece inside a clipping view and one beyond its right edge, as a
// list's row or a pager's next page lies: only the first may be seen.
void TstShapes::clippedByTheirView()
{
    QFETCH(QByteArray, piece);
    QmlHarness qml;
    const QByteArray scene = R"(
import QtQuick
import Heyin
Window {
    width: 420; height: 160; visible: true; color: "white"
    property alias view: view
    Flickable {
        id: view
        x: 110; y: 20; width: 200; height: 120
        clip: true
        contentWidth: 1000; contentHeight: 120
        Item { x: 20; y: 20; width: 80; height: 80; )" + piece + R"( }
        Item { x: 230; y: 20; width: 80; height: 80; )" + piece + R"( }
    }
}
)";
    auto root = qml.createFromSource(scene);
    QVERIFY2(root, qPrintable(qml.warningText()));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *view = root->property("view").value<QQuickItem *>();
    const QRectF inScene = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));

    int drawnInside = 0;
    int drawnOutside = 0;
    QPoint firstOutside;
    QTRY_VERIFY([&] {
        const QImage grab = window->grabWindow();
        // In the grab's own pixels (two a point on a window of ratio 2).
        const qreal ratio = qreal(grab.width()) / window->width();
        const QRect inside = QRectF(inScene.topLeft() * ratio, inScene.size() * ratio).toAlignedRect();
        drawnInside = drawnOutside = 0;
        for (int y = 0; y < grab.height(); ++y) {
            for (int x = 0; x < grab.width(); ++x) {
                if (grab.pixelColor(x, y) == QColor(Qt::white))
                    continue;
                if (inside.contains(x, y)) {
                    ++drawnInside;
                } else if (drawnOutside++ == 0) {
                    firstOutside = QPoint(x, y);
                }
            }
        }
        return drawnInside > 0;
    }());
    QVERIFY2(drawnOutside == 0, qPrintable(u"%1 pixels drawn outside the view, the first at (%2, %3)"_s.arg(drawnOutside)
                                               .arg(firstOutside.x())
                                               .arg(firstOutside.y())));
    QVERIFY2(qml.warnings().isEmpty(), qPrintable(qml.warningText()));
}

// A Shape is drawn past the clip of the views it is in: only those that no
// view clips are plain Shapes; anything else draws its figure on a canvas.
void TstShapes::everyShapeIsClipped()
{
    const QMap<QString, int> plainAllowed{
        {u"screen/home/HomePlayButton.qml"_s, 1},    // the home bar's ring
        {u"widget/IosBackButton.qml"_s, 1},          // the bars' back chevron
        {u"dialog/UpdateVersionDialog.qml"_s, 1},    // the dialog's icon
        {u"dialog/DocumentSelectionSheet.qml"_s, 1}, // the sheet's header icon
    };
    const QString qmlDir = QDir(QStringLiteral(HEYIN_TEST_SOURCE_DIR)).absoluteFilePath(u"../qml"_s);
    const QRegularExpression plainShape(uR"((^|[^\w.])Shape\s*\{)"_s);
    QStringList offenders;
    int files = 0;
    QDirIterator it(qmlDir, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ++files;
        const QString name = QDir(qmlDir).relativeFilePath(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        int plain = 0;
        for (auto match = plainShape.globalMatch(text); match.hasNext(); match.next())
            ++plain;
        if (plain > plainAllowed.value(name))
            offenders << name;
    }
    QVERIFY(files > 100);
    QVERIFY2(offenders.isEmpty(), qPrintable(u"a Shape in a view that may clip it: "_s + offenders.join(u", "_s)));
}

QTEST_MAIN(TstShapes)
#include "tst_shapes.moc"
