/*
 * Checks the mapping from picture paths to icon ligatures, first as plain lookups and then as
 * drawn glyphs. The data rows feed direct calls to Icons, with no window involved. The drawing
 * test builds a QML scene, waits until it is exposed, measures the text of each repeated icon, and
 * then counts dark pixels in a grab of the window.
 */
#include "support/QmlHarness.h"
#include "ui/Icons.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstIcons : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void assetTable_data();
    void assetTable();
    void glyphsAreShapedFromLigatures();
};

void TstIcons::assetTable_data()
{
    QTest::addColumn<QString>("asset");
    QTest::addColumn<QString>("ligature");
    QTest::addRow("selected tab") << u"images/home/ic_home_rec_s.webp"_s << u"home"_s;
    QTest::addRow("normal tab") << u"images/home/ic_home_rec_n.webp"_s << u"home"_s;
    QTest::addRow("detail row") << u"images/recommend/ic_home_timer.webp"_s << u"schedule"_s;
    // An empty ligature marks a path with no icon: the lookup must return an empty string and
    // hasAsset must be false.
    QTest::addRow("unknown picture") << u"images/none/nothing.webp"_s << QString();
    QTest::addRow("empty") << QString() << QString();
}

void TstIcons::assetTable()
{
    QFETCH(QString, asset);
    QFETCH(QString, ligature);
    QCOMPARE(Icons::forAsset(asset), ligature);
    QCOMPARE(Icons::hasAsset(asset), !ligature.isEmpty());
}

// Every ligature of the table must exist in the bundled font: a name the font
// does not know is drawn as its letters, several times wider than one glyph.
void TstIcons::glyphsAreShapedFromLigatures()
{
    QmlHarness qml;
    auto root = qml.createFromSource(R"(
        import QtQuick
        import QtQuick.Window
        import Heyin
        Window {
            width: 400; height: 60; visible: true; color: "white"
            property alias icons: repeater
            Row {
                spacing: 4
                Repeater {
                    id: repeater
                    model: ["images/home/ic_home_rec_s.webp", "images/home/ic_home_sub_s.webp",
                            "images/home/ic_home_sort_s.webp", "images/home/ic_home_me_s.webp",
                            "images/home/ic_home_me_n.webp", "images/recommend/ic_home_listener.webp",
                            "images/recommend/ic_home_save.webp", "images/recommend/ic_home_timer.webp"]
                    Icon { asset: modelData; size: 32 }
                }
                Icon { name: "play_arrow"; size: 32; color: "#406AE1" }
            }
        })");
    QVERIFY2(root, qPrintable(qml.warningText()));
    QVERIFY(!Icons::instance().family().isEmpty());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *repeater = root->property("icons").value<QQuickItem *>();
    QVERIFY(repeater);
    const int count = repeater->property("count").toInt();
    // Keeps the loop below from passing over an empty or shortened list; change it together with
    // the model.
    QCOMPARE(count, 8);
    for (int i = 0; i < count; ++i) {
        QQuickItem *icon = nullptr;
        // itemAt is called by name through the meta-object; icon stays null if the call fails,
        // which the next check catches.
        QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem *, icon), Q_ARG(int, i));
        QVERIFY(icon);
        const qreal contentWidth = icon->property("contentWidth").toReal();
        // The limit is the icon size of 32 plus 2 pixels of slack.
        QVERIFY2(contentWidth > 0 && contentWidth <= 34, qPrintable(icon->property("text").toString()));
    }
    const QImage shot = window->grabWindow();
    QVERIFY(shot.save(u"icons.png"_s));
    int dark = 0;
    // This square holds the first icon, at the row's origin; more than 50 of its 1024 pixels must
    // be darker than mid-grey, so a blank glyph fails.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            dark += qGray(shot.pixel(x, y)) < 128;
    QVERIFY(dark > 50);
    // Checked last, so that warnings raised while drawing count too.
    QVERIFY(qml.warnings().isEmpty());
}

QTEST_MAIN(TstIcons)
#include "tst_icons.moc"
