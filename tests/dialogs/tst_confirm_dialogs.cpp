// The confirmation dialogs as their openers see them: every dialog's three
// outcomes through the navigation facade, and the clearing dialog's widths.
#include "support/PageRig.h"

#include "nav/Navigator.h"
#include "ui/ConfirmDialogs.h"

using namespace Qt::StringLiterals;

namespace {

// What a pending dialog has handed back so far. The test and the waiting coroutine share one
// instance through a shared_ptr, so a coroutine that finishes after the test function has returned
// still writes into live memory.
struct Outcome
{
    bool done = false;
    QVariant value; // the opener's view: invalid for "no result"
};

// Both parameters are taken by value because the coroutine outlives the call that starts it;
// references to the caller's arguments would dangle after the first suspension. An empty optional
// leaves the value untouched, which keeps a dismissed dialog (invalid QVariant) apart from an
// explicit false.
QCoro::Task<> collectConfirmation(QCoro::Task<std::optional<bool>> task, std::shared_ptr<Outcome> out)
{
    const std::optional<bool> answer = co_await std::move(task);
    if (answer)
        out->value = *answer;
    // Set last, so whoever waits for this flag finds the value already in place.
    out->done = true;
}

QCoro::Task<> collectValue(QCoro::Task<QVariant> task, std::shared_ptr<Outcome> out)
{
    out->value = co_await std::move(task);
    out->done = true;
}

// Opens a dialog and returns at once, while its result is still pending. The collector's task is
// dropped on purpose: a QCoro task starts eagerly and runs on after its handle is gone. A name
// that matches none of the first three opens the permission dialog, so a misspelt name does not
// fail here.
std::shared_ptr<Outcome> open(const QString &dialog)
{
    auto out = std::make_shared<Outcome>();
    if (dialog == u"delete"_s)
        collectConfirmation(ConfirmDialogs::showDeleteConfirm(), out);
    else if (dialog == u"unfavourite"_s)
        collectConfirmation(ConfirmDialogs::showCancelCollection(), out);
    else if (dialog == u"clean"_s)
        collectConfirmation(ConfirmDialogs::showCleanTips(), out);
    else
        collectValue(ConfirmDialogs::showPermissionTips(), out);
    return out;
}

} // namespace

class TstConfirmDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void outcomes_data();
    void outcomes();
    void cleanTipsWidth_data();
    void cleanTipsWidth();
    void texts();

private:
    QObject *openPopup(const QString &dialog, std::shared_ptr<Outcome> &out);
    QQuickItem *find(QObject *popup, const QString &name) const;

    QQuickWindow *window() const { return m_rig.window(); }

    PageRig m_rig;
};

void TstConfirmDialogs::initTestCase()
{
    QVERIFY2(m_rig.start(), qPrintable(m_rig.server.output()));
}

// Runs before each data row. The warning filter lasts only for the current test function, so it
// has to be set again each time, and the phone-sized window undoes whatever size an earlier test
// left behind.
void TstConfirmDialogs::init()
{
    QTest::failOnWarning(QRegularExpression(u"qrc:/.*"_s));
    window()->resize(390, 844);
}

void TstConfirmDialogs::cleanupTestCase()
{
    m_rig.stop();
}

// Opens a dialog and waits for the popup that shows it. The overlay entry is read straight after
// the call, so this relies on the opener having pushed its route before it first suspends. Returns
// null if there is no entry or if the popup is not fully opened before the wait times out; the
// outcome is handed out in either case.
QObject *TstConfirmDialogs::openPopup(const QString &dialog, std::shared_ptr<Outcome> &out)
{
    out = open(dialog);
    RouteEntry *entry = NavigateUtils::instance().navigator()->topOverlay();
    if (!entry)
        return nullptr;
    QObject *popup = nullptr;
    const auto found = [&] {
        for (QObject *object : window()->findChildren<QObject *>()) {
            // The popup type has no public C++ class, hence the check by class name, which also
            // accepts derived types. Comparing the route with the entry picks out this dialog's
            // popup even if another one is still alive in the window.
            if (object->inherits("QQuickPopup") && object->property("route").value<QObject *>() == entry
                && object->property("opened").toBool()) {
                popup = object;
                return true;
            }
        }
        return false;
    };
    return QTest::qWaitFor(found) ? popup : nullptr;
}

// Looks below the popup's content item only, at any depth. Null means that the popup has no
// content item or that nothing under it bears the name.
QQuickItem *TstConfirmDialogs::find(QObject *popup, const QString &name) const
{
    auto *content = popup->property("contentItem").value<QQuickItem *>();
    return content ? content->findChild<QQuickItem *>(name) : nullptr;
}

void TstConfirmDialogs::outcomes_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariant>("expected");
    const QVariant none;
    const QVariant permission = QVariantMap{{u"cameraBackData"_s, true}};
    // Cancel is an answer in these dialogs and yields false, while leaving by an outside click or
    // Escape yields no result. The permission dialog differs: its confirm button returns a map,
    // and its back button counts as no result.
    for (const QString &dialog : {u"delete"_s, u"unfavourite"_s, u"clean"_s}) {
        QTest::addRow("%s confirm", qPrintable(dialog)) << dialog << u"confirmButton"_s << QVariant(true);
        QTest::addRow("%s cancel", qPrintable(dialog)) << dialog << u"cancelButton"_s << QVariant(false);
        QTest::addRow("%s outside", qPrintable(dialog)) << dialog << u"outside"_s << none;
        QTest::addRow("%s escape", qPrintable(dialog)) << dialog << u"escape"_s << none;
    }
    QTest::addRow("permission next") << u"permission"_s << u"confirmButton"_s << permission;
    QTest::addRow("permission back") << u"permission"_s << u"cancelButton"_s << none;
    QTest::addRow("permission outside") << u"permission"_s << u"outside"_s << none;
}

void TstConfirmDialogs::outcomes()
{
    QFETCH(QString, dialog);
    QFETCH(QString, action);
    QFETCH(QVariant, expected);

    std::shared_ptr<Outcome> out;
    QObject *popup = openPopup(dialog, out);
    QVERIFY(popup);
    QTest::qWait(50); // the opening transition
    if (action == u"outside"_s) {
        // A point by the window's corner, which the test counts on lying outside the popup at the
        // 390 by 844 size set in init().
        QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(5, 5));
    } else if (action == u"escape"_s) {
        QTest::keyClick(window(), Qt::Key_Escape);
    } else {
        QQuickItem *button = find(popup, action);
        QVERIFY(button);
        // Mouse events take window coordinates, so the button's local centre is mapped to the
        // scene. This is done after the wait above, since a popup still in transition could move
        // the button away from the computed point.
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }
    // The click only starts the closing; the opener's coroutine resumes through the event loop, so
    // the flag is polled before the value is read.
    QTRY_VERIFY(out->done);
    QCOMPARE(out->value, expected);
    // Also keeps the rows independent: the class has no cleanup step, and an overlay left here
    // could be taken for the next row's dialog.
    QTRY_VERIFY(NavigateUtils::instance().navigator()->overlays().isEmpty());
}

// The width does not simply grow with the screen: 500 gives 440, but 800 gives 400. In the two
// narrowest rows it is the screen less 40, so 320 gives 280 and 300 gives 260.
void TstConfirmDialogs::cleanTipsWidth_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<double>("width");
    QTest::addRow("500") << 500 << 440.0;
    QTest::addRow("800") << 800 << 400.0;
    QTest::addRow("1300") << 1300 << 450.0;
    QTest::addRow("320") << 320 << 280.0;
    QTest::addRow("300: the screen bound wins") << 300 << 260.0;
}

void TstConfirmDialogs::cleanTipsWidth()
{
    QFETCH(int, screen);
    QFETCH(double, width);
    // The bare calculation is checked before the popup, so a failure shows whether the formula or
    // the dialog's use of it is wrong.
    QCOMPARE(ConfirmDialogs::cleanTipsWidth(screen), width);

    window()->resize(screen, 700);
    // A resize may reach the window later than the call, and the popup's width is expected to
    // match the new size.
    QTRY_COMPARE(window()->width(), screen);
    std::shared_ptr<Outcome> out;
    QObject *popup = openPopup(u"clean"_s, out);
    QVERIFY(popup);
    QTRY_COMPARE(popup->property("width").toDouble(), width);
    // Dismissing the overlay ends the pending task without a button press; the wait after it lets
    // the collector finish before the next row opens its own dialog.
    NavigateUtils::instance().navigator()->dismissOverlay(NavigateUtils::instance().navigator()->topOverlay());
    QTRY_VERIFY(out->done);
}

// The texts as shown, and a grab of each dialog at both window sizes.
void TstConfirmDialogs::texts()
{
    struct Row
    {
        QString dialog;
        QString message;
    };
    // The empty message marks the permission dialog, which is checked by its title and has its own
    // button captions.
    const QList<Row> rows{{u"delete"_s, u"是否确定删除?"_s},
                          {u"unfavourite"_s, u"确认取消收藏吗？"_s},
                          {u"clean"_s, u"是否要清空操作？"_s},
                          {u"permission"_s, {}}};
    for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
        window()->resize(size);
        QTRY_COMPARE(window()->size(), size);
        for (const Row &row : rows) {
            std::shared_ptr<Outcome> out;
            QObject *popup = openPopup(row.dialog, out);
            QVERIFY(popup);
            if (!row.message.isEmpty()) {
                QCOMPARE(find(popup, u"message"_s)->property("text").toString(), row.message);
                QCOMPARE(find(popup, u"cancelButton"_s)->property("text").toString(), u"取消"_s);
                QCOMPARE(find(popup, u"confirmButton"_s)->property("text").toString(), u"确认"_s);
            } else {
                QCOMPARE(find(popup, u"title"_s)->property("text").toString(), u"禾音请求相机"_s);
                QCOMPARE(find(popup, u"confirmButton"_s)->property("text").toString(), u"下一步"_s);
                QCOMPARE(find(popup, u"cancelButton"_s)->property("text").toString(), u"返回"_s);
            }
            // The phone's widths; a wide window's one line does not stretch.
            if (row.dialog == u"delete"_s)
                QCOMPARE(popup->property("width").toDouble(), size.width() == 390 ? 290.0 : 480.0);
            if (row.dialog == u"unfavourite"_s)
                QCOMPARE(popup->property("width").toDouble(), size.width() == 390 ? 312.0 : 480.0);
            QTest::qWait(300); // let the opening transition finish before the grab
            // The relative name puts the picture in the working directory; the delete dialog at
            // phone size becomes dialog_delete_390.png. Dialog and width together keep the grabs
            // from overwriting one another.
            window()->grabWindow().save(u"dialog_%1_%2.png"_s.arg(row.dialog).arg(size.width()));
            NavigateUtils::instance().navigator()->dismissOverlay(NavigateUtils::instance().navigator()->topOverlay());
            QTRY_VERIFY(out->done);
        }
    }
}

QTEST_MAIN(TstConfirmDialogs)
#include "tst_confirm_dialogs.moc"
