// The sign-in gate's choice dialog and the support e-mail dialog as a
// signed-out listener meets them: their buttons read in the primary colour
// (the Material style ignores the palette on flat buttons) and the copy mark
// is a glyph of the icon font, not a character the text font lacks.
#include "support/PageRig.h"

#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/Navigator.h"
#include "ui/Icons.h"
#include "utils/MyTheme.h"
#include "vm/common/LoginCheckUtils.h"

using namespace Qt::StringLiterals;

class TstGateDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_rig.start(), qPrintable(m_rig.server.output())); }
    void init() { QTest::failOnWarning(QRegularExpression(u"qrc:/.*"_s)); }
    // Runs after a failed row too, and it is what closes the dialogs, since the tests leave theirs
    // open. The loop fetches the top entry afresh each time and therefore depends on a dismissal
    // taking that entry off the top at once.
    void cleanup()
    {
        Navigator *navigator = NavigateUtils::instance().navigator();
        while (RouteEntry *top = navigator->topOverlay())
            navigator->dismissOverlay(top);
        QTRY_VERIFY(navigator->overlays().isEmpty());
    }
    void cleanupTestCase() { m_rig.stop(); }

    void buttonsInPrimary_data();
    void buttonsInPrimary();
    void copyMarkIsAnIcon();

private:
    QObject *openDialog(const QString &dialog);
    QQuickItem *find(QObject *popup, const QString &name) const;

    PageRig m_rig;
};

// Opens a dialog through the same calls the app offers and waits until it is fully open. Any name
// but "choice" leads to the e-mail dialog. Null means the wait timed out.
QObject *TstGateDialogs::openDialog(const QString &dialog)
{
    if (dialog == u"choice"_s)
        LoginCheckUtils::instance().checkLoginForFeedback();
    else
        LoginCheckUtils::instance().showEmailFeedbackDialog();
    QObject *popup = nullptr;
    const auto opened = [&] {
        // Read again on every poll, because the frame may not exist yet when the wait begins.
        popup = m_rig.topOverlayFrame();
        return popup && popup->property("opened").toBool();
    };
    return QTest::qWaitFor(opened) ? popup : nullptr;
}

QQuickItem *TstGateDialogs::find(QObject *popup, const QString &name) const
{
    auto *content = popup->property("contentItem").value<QQuickItem *>();
    return content ? content->findChild<QQuickItem *>(name) : nullptr;
}

void TstGateDialogs::buttonsInPrimary_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::addRow("choice: e-mail") << u"choice"_s << u"emailChoice"_s << u"邮件反馈"_s;
    QTest::addRow("choice: sign in") << u"choice"_s << u"loginChoice"_s << u"去登录"_s;
    QTest::addRow("e-mail: ok") << u"email"_s << u"okButton"_s << u"知道了"_s;
}

void TstGateDialogs::buttonsInPrimary()
{
    QFETCH(QString, dialog);
    QFETCH(QString, button);
    QFETCH(QString, text);
    // Clearing the token makes the listener signed out. It has to happen before the dialog is
    // requested, as the choice dialog is reached through a login check.
    UserData::instance().setStringValue(PrefKeys::token, QString());
    QObject *popup = openDialog(dialog);
    QVERIFY(popup);
    QQuickItem *item = find(popup, button);
    QVERIFY(item);
    QCOMPARE(item->property("text").toString(), text);
    // The colour is read from the item that draws the caption, not from the button's palette,
    // which could hold the right colour while the text shows another.
    auto *label = item->property("contentItem").value<QQuickItem *>();
    QVERIFY(label);
    QCOMPARE(label->property("color").value<QColor>(), MyTheme::getInstance().lightTheme().primary);
    // Named after the dialog alone, so both rows of the choice dialog use the name
    // gate_dialog_choice.
    QVERIFY(m_rig.grabAsIs(u"gate_dialog_%1"_s.arg(dialog)));
}

void TstGateDialogs::copyMarkIsAnIcon()
{
    QObject *popup = openDialog(u"email"_s);
    QVERIFY(popup);
    QQuickItem *mark = find(popup, u"copyIcon"_s);
    QVERIFY(mark);
    QVERIFY(mark->isVisible());
    // The text is the icon's name, which becomes a glyph only in the icon font. That is why the
    // family is checked as well: in an ordinary font the word itself would appear.
    QCOMPARE(mark->property("text").toString(), u"content_copy"_s);
    QCOMPARE(mark->property("font").value<QFont>().family(), Icons::instance().family());
    QQuickItem *address = find(popup, u"emailText"_s);
    QVERIFY(address);
    QCOMPARE(address->property("text").toString(), LoginCheckUtils::instance().supportEmail());
}

QTEST_MAIN(TstGateDialogs)
#include "tst_gate_dialogs.moc"
