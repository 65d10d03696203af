// The speed picker sheet opened by the player's speed button in the running
// app: the wheel's start, "确认" and "取消" and what the opener applies; the
// speed text and the drawn speed icon.
#include "support/AudioAppRig.h"
#include "support/FailOnWarnings.h"
#include "playback/AudioServiceRig.h"

#include "nav/Navigator.h"
#include "utils/AppUtils.h"
#include "utils/MyTheme.h"
#include "vm/dialog/PlaybackSpeedPickerViewModel.h"
#include "vm/dialog/SpeedIcon.h"
#include "vm/play/PlayerControls.h"

#include <QQmlComponent>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

// Drives the speed picker through one running app shared by the whole run. Each row of the sheet
// test puts the service at a known speed, opens the sheet at another, checks where the wheel
// starts, presses a button and reads the service's speed back. A further test turns the wheel by
// clicks, and one checks the speed text, the icon geometry and the display widget built from
// inline QML. Every test starts from the home page with no sheet left, because sheets are looked
// up by object name.
class TstSpeedPicker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void sheet_data();
    void sheet();
    void speedTextAndIcon();
    void clickPicksASpeed();

private:
    AudioAppRig m_rig{std::nullopt};
};

void TstSpeedPicker::initTestCase()
{
    QVERIFY(m_rig.start());
}

void TstSpeedPicker::init()
{
    // Set again before each row, since Qt Test drops such expectations when a test function ends.
    failOnAnyWarning();
    QVERIFY(m_rig.home());
    // The sheet of the row before is gone, closing transition and all.
    QTRY_VERIFY(PageRig::visibleItems(m_rig.window()->contentItem(), u"speedPickerDialog"_s).isEmpty());
}

void TstSpeedPicker::cleanupTestCase()
{
    m_rig.stop();
}

// Each row gives the speed handed to the picker, the wheel index it must start at, the button to
// press and the speed expected afterwards. Index 2 stands for 1.0, 3 for 1.25, 4 for 1.5 and 8 for
// 2.75.
void TstSpeedPicker::sheet_data()
{
    QTest::addColumn<double>("opening");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("button");
    QTest::addColumn<double>("applied"); // the service's speed afterwards
    QTest::addRow("1.25, confirmed unturned") << 1.25 << 3 << u"confirmButton"_s << 1.25;
    QTest::addRow("2.75") << 2.75 << 8 << u"confirmButton"_s << 2.75;
    QTest::addRow("2.25 is not offered: 1.0x") << 2.25 << 2 << u"confirmButton"_s << 1.0;
    // The 0.75 is the speed sheet() sets before opening. Cancelling must leave that, neither the
    // 1.5 the sheet opened with nor a default.
    QTest::addRow("cancelled: nothing applied") << 1.5 << 4 << u"cancelButton"_s << 0.75;
}

void TstSpeedPicker::sheet()
{
    QFETCH(double, opening);
    QFETCH(int, index);
    QFETCH(QString, button);
    QFETCH(double, applied);
    // No row opens with 0.75, so a confirmed speed can only come from the sheet, and a cancelled
    // one shows as 0.75 unchanged.
    m_rig.audio->service->setPlaybackSpeed(0.75);
    ManualClock::flush();
    QTRY_COMPARE(m_rig.audio->service->speed(), 0.75);

    Navigator *navigator = NavigateUtils::instance().navigator();
    PlayerControls::instance().showSpeedPicker(opening);
    QQuickItem *sheet = nullptr;
    // The assignment is repeated until the sheet shows up; value(0) yields null while the list is
    // empty.
    QTRY_VERIFY((sheet = PageRig::visibleItems(m_rig.window()->contentItem(), u"speedPickerDialog"_s).value(0)));
    QCOMPARE(navigator->topOverlay()->argument().toMap().value(u"data"_s).toDouble(), opening);
    auto *vm = sheet->findChild<PlaybackSpeedPickerViewModel *>();
    QCOMPARE(vm->selectedIndex(), index);
    QQuickItem *wheel = PageRig::visibleItems(sheet, u"speedWheel"_s).value(0);
    QVERIFY(wheel);
    // The view model has its index as soon as the sheet is found, but the wheel may take it later,
    // so only the wheel is waited for.
    QTRY_COMPARE(wheel->property("currentIndex").toInt(), index);
    // One row is enough for the pictures; the one furthest down the wheel also shows that the
    // wheel really turned there.
    if (index == 8) {
        QTRY_VERIFY(m_rig.topOverlayOpen());
        // The wheel has turned to its start.
        QTRY_COMPARE(wheel->property("currentItem").value<QQuickItem *>()->mapToItem(wheel, QPointF(0, 28)).y(),
                     wheel->height() / 2);
        QVERIFY(m_rig.grab(u"speed-picker"_s));
        QVERIFY(m_rig.grab(u"speed-picker-wide"_s, 1280, 800));
        // The wide picture was taken at 1280 by 800. The click below needs the sheet back at its
        // narrow width, or it would aim at a layout still changing.
        QTRY_COMPARE(sheet->width(), 390.0);
    }

    m_rig.click(PageRig::visibleItems(sheet, button).value(0));
    QTRY_VERIFY(!navigator->topOverlay());
    QTRY_COMPARE(m_rig.audio->service->speed(), applied);
}

// A click on a speed in the wheel turns the wheel to it; "确认" applies what
// the wheel shows.
void TstSpeedPicker::clickPicksASpeed()
{
    Navigator *navigator = NavigateUtils::instance().navigator();
    PlayerControls::instance().showSpeedPicker(1.0);
    QQuickItem *sheet = nullptr;
    QTRY_VERIFY((sheet = PageRig::visibleItems(m_rig.window()->contentItem(), u"speedPickerDialog"_s).value(0)));
    QTRY_VERIFY(m_rig.topOverlayOpen());
    auto *vm = sheet->findChild<PlaybackSpeedPickerViewModel *>();
    QQuickItem *wheel = PageRig::visibleItems(sheet, u"speedWheel"_s).value(0);
    QVERIFY(wheel);
    QTRY_COMPARE(wheel->property("currentIndex").toInt(), 2);
    // The index alone is not enough: it can reach the target while the wheel still turns, and the
    // next click counts its rows from a wheel at rest.
    const auto settledAt = [&](int index) {
        return !wheel->property("moving").toBool() && wheel->property("currentIndex").toInt() == index
               && vm->selectedIndex() == index;
    };

    // Height of one row: a wheel 280 high showing 5 rows would give 56.
    const double row = wheel->height() / wheel->property("visibleItemCount").toInt();
    // Clicks the given number of rows below the wheel's middle, or above it when negative. The
    // point is mapped to the scene because mouseClick takes window coordinates.
    const auto clickRows = [&](int rows) {
        const QPointF at = wheel->mapToScene(QPointF(wheel->width() / 2, wheel->height() / 2 + rows * row));
        QTest::mouseClick(m_rig.window(), Qt::LeftButton, {}, at.toPoint());
    };
    // From index 2, two rows down is 4; one row up from there is 3, which is 1.25.
    clickRows(2);
    QTRY_VERIFY(settledAt(4));
    clickRows(-1);
    QTRY_VERIFY(settledAt(3));

    m_rig.click(PageRig::visibleItems(sheet, u"confirmButton"_s).value(0));
    QTRY_VERIFY(!navigator->topOverlay());
    QTRY_COMPARE(m_rig.audio->service->speed(), 1.25);
}

void TstSpeedPicker::speedTextAndIcon()
{
    // At least one decimal is kept, so 1.0 gives "1.0x", and a second appears only when needed, as
    // in "1.05x".
    const QList<QPair<double, QString>> texts{{0.5, u"0.5x"_s}, {0.75, u"0.75x"_s}, {1.0, u"1.0x"_s}, {2.0, u"2.0x"_s},
                                             {2.5, u"2.5x"_s}, {3.0, u"3.0x"_s}, {1.05, u"1.05x"_s}};
    for (const auto &[speed, text] : texts)
        QCOMPARE(SpeedText::speedText(speed), text);
    const SpeedIconGeometry g = speedIconGeometry(100, 100);
    // With the centre at (50, 50) and radius 38, the arrow ends at 45 degrees up and right: 38 ×
    // 0.7071 = 26.87, so x is 76.87 and y is 23.13. The tip lies 6 further along the clockwise
    // tangent, 4.24 on both axes.
    QCOMPARE(g.radius, 38.0);
    QVERIFY(qAbs(g.arrows.at(0).end.x() - 76.87) < 0.01 && qAbs(g.arrows.at(0).end.y() - 23.13) < 0.01);
    QVERIFY(qAbs(g.arrows.at(0).tip.x() - 81.11) < 0.01 && qAbs(g.arrows.at(0).tip.y() - 27.37) < 0.01);

    // The page's own engine is used, so the widget is built in the same QML environment as the
    // app.
    QQmlComponent component(qmlEngine(m_rig.currentPage()));
    component.setData(R"(
        import QtQuick
        import Heyin
        Item {
            property alias plain: plain
            property alias fast: fast
            PlaybackSpeedDisplayWidget { id: plain; speed: 1.0; size: 48 }
            PlaybackSpeedDisplayWidget { id: fast; speed: 1.5; size: 48 }
        })", QUrl(u"qrc:/test/speed.qml"_s));
    // create() hands ownership to the caller, so the pointer deletes the widgets at the end of the
    // test.
    std::unique_ptr<QObject> widget(component.create());
    QVERIFY2(widget, qPrintable(component.errorString()));
    auto *plain = widget->property("plain").value<QQuickItem *>();
    auto *painter = plain->findChild<QQuickItem *>(u"speedPainter"_s);
    // All sizes follow from 48: the painter is 0.85 of it, 40.8; the stroke is 0.055 of that,
    // 2.244; the text is 0.26 of it, 10.608. The text gets a tolerance of 1 because a pixel size
    // is a whole number.
    QCOMPARE(painter->width(), 40.8);
    QVERIFY(qAbs(painter->property("strokeWidth").toDouble() - 2.244) < 1e-9);
    QVERIFY(qAbs(plain->findChild<QQuickItem *>(u"speedText"_s)->property("font").value<QFont>().pixelSize() - 10.608) < 1);
    // Normal speed is drawn in black at 87 percent; 1.5 takes the theme's primary colour.
    QCOMPARE(painter->property("color").value<QColor>(), QColor::fromRgbF(0, 0, 0, 0.87));
    auto *fast = widget->property("fast").value<QQuickItem *>();
    QCOMPARE(fast->findChild<QQuickItem *>(u"speedPainter"_s)->property("color").value<QColor>(),
             MyTheme::getInstance().lightTheme().primary);
}

QTEST_MAIN(TstSpeedPicker)
#include "tst_speed_picker.moc"
