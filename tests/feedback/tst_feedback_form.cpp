/*
 * Qt Test suite that drives the feedback form from end to end: a real page in a test window, its
 * MyFeedbackViewModel, and a local test server that records requests. Two tests work on a bare
 * view model; the others open the form through openForm(), act on it by clicks or view model
 * calls, then compare the route, overlays, toasts, clipboard and recorded requests. Window, server
 * and singletons such as the loader are shared by the whole run, so init() signs in and goes home
 * before a test and cleanup() takes down what it left open. The server's log keeps growing, so
 * tests that inspect requests note lastSequence() before acting and look just at what came after.
 * Server faults and delays have to be set up before the submit they are meant to hit.
 */
#include "FeedbackTestSupport.h"

#include "base/AppPaths.h"
#include "nav/Navigator.h"
#include "support/FailOnWarnings.h"
#include "ui/SnackBarHost.h"
#include "utils/AppUtils.h"
#include "vm/common/CarmeGalleryViewModel.h"
#include "vm/common/LoginCheckUtils.h"
#include "vm/mine/MyFeedbackViewModel.h"

#include <QClipboard>
#include <QScopeGuard>
#include <QGuiApplication>
#include <QSettings>

using namespace Qt::StringLiterals;
using namespace feedbacktest;

// Qt Test runs the private slots in the order they are declared. A slot named like another plus
// "_data" fills the table for that other one, which then runs once per row, with init() and
// cleanup() around each row and not just around the table.
class TstFeedbackForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void pictureList_data();
    void pictureList();
    void kindSelection_data();
    void kindSelection();
    void submitWithThreePictures();
    void submitFailures_data();
    void submitFailures();
    void secondSubmitUploadsAgain();
    void leavingDuringUploadHidesTheLoader();
    void addCellThroughTheChooser_data();
    void addCellThroughTheChooser();
    void backGuard_data();
    void backGuard();
    void signedOutOpenKeepsTheForm();
    void supportAddress();
    void addCellInSightOnWideWindows_data();
    void addCellInSightOnWideWindows();
    void grabs();

private:
    // Opens the form's route and returns the view model found inside the page, or null if the page
    // did not open, so callers verify the result before going on. The view model goes away with
    // its page: the pointer must not be used once the form has closed.
    MyFeedbackViewModel *openForm()
    {
        QQuickItem *page = m_rig.open(u"/mine/feedback"_s);
        return page ? PageRig::child<MyFeedbackViewModel>(page) : nullptr;
    }
    Navigator *navigator() const { return NavigateUtils::instance().navigator(); }
    // Finds an item by name anywhere in the window, pages and overlays alike, and takes the first
    // match if there are several. Null means nothing visible has that name, which is why
    // QTRY_VERIFY can poll this to wait for an item to appear.
    QQuickItem *visible(const QString &name) const
    {
        const QList<QQuickItem *> found = PageRig::visibleItems(m_rig.window()->contentItem(), name);
        return found.isEmpty() ? nullptr : found.constFirst();
    }
    // Dialogs live in the window's overlay layer, also under the root item.
    QQuickItem *overlayItem(const QString &name) const { return visible(name); }
    // Tells which overlay is on top by its QML file. An empty string means that no overlay is
    // open, and the tests use isEmpty() in that sense to wait for a dialog or chooser to close.
    QString topOverlayFile() const
    {
        RouteEntry *top = navigator() ? navigator()->topOverlay() : nullptr;
        return top ? top->qmlFile() : QString();
    }

    // One window, navigator and server for the whole run; what a test does to them is still there
    // for the next unless init() or cleanup() resets it.
    PageRig m_rig;
    // Holds the pictures the tests write. The directory is removed with the suite object, so the
    // files stay readable for uploads and thumbnails throughout the run.
    QTemporaryDir m_pictures;
};

// If one of these checks fails, Qt Test skips the test functions, so none of them runs without a
// picture directory or a started rig.
void TstFeedbackForm::initTestCase()
{
    QVERIFY(m_pictures.isValid());
    QVERIFY(m_rig.start());
    // Uploads arrive one after the other; a slow answer lets each loader
    // message reach the screen before the next replaces it.
    GlobalLoader::instance().setSecondMs(1000);
}

// Signing in again matters because some tests sign out, and going home makes each form open from
// the same starting page instead of on top of the previous form.
void TstFeedbackForm::init()
{
    failOnAnyWarning();
    signIn(m_rig.server);
    QVERIFY(m_rig.home());
}

// Runs after a failed test too, so it can assume nothing about what is open. Overlays are popped
// until none is left; the picker factory is cleared so that a double installed by one test does
// not answer in the next.
void TstFeedbackForm::cleanup()
{
    while (navigator() && navigator()->topOverlay())
        NavigateUtils::instance().pop();
    GlobalLoader::instance().hide();
    ImagePicker::setFactory({});
    SnackBarHost::instance().dismiss();
}

void TstFeedbackForm::cleanupTestCase()
{
    m_rig.stop();
}

// A step is a sign and a path: "+A" adds picture A, "-A" removes it. The empty string in the
// expected list stands for the add cell.
void TstFeedbackForm::pictureList_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("new form: the add cell alone") << QStringList{} << QStringList{u""_s};
    QTest::addRow("one picture, then the add cell") << QStringList{u"+A"_s} << QStringList{u"A"_s, u""_s};
    QTest::addRow("newest first") << QStringList{u"+A"_s, u"+B"_s} << QStringList{u"B"_s, u"A"_s, u""_s};
    QTest::addRow("the third picture drops the add cell")
        << QStringList{u"+A"_s, u"+B"_s, u"+C"_s} << QStringList{u"C"_s, u"B"_s, u"A"_s};
    QTest::addRow("removing brings the add cell back")
        << QStringList{u"+A"_s, u"+B"_s, u"+C"_s, u"-B"_s} << QStringList{u"C"_s, u"A"_s, u""_s};
    // Traced: three adds give C, B, A with no add cell; removing A gives C, B and the add cell;
    // adding D puts it in front and fills the third place, so the add cell goes again.
    QTest::addRow("remove then add again")
        << QStringList{u"+A"_s, u"+B"_s, u"+C"_s, u"-A"_s, u"+D"_s} << QStringList{u"D"_s, u"C"_s, u"B"_s};
    // Duplicates are kept: adding A twice gives A, A and the add cell, and one removal takes a
    // single entry away, not both.
    QTest::addRow("the first equal path goes")
        << QStringList{u"+A"_s, u"+A"_s, u"-A"_s} << QStringList{u"A"_s, u""_s};
    QTest::addRow("all removed") << QStringList{u"+A"_s, u"+B"_s, u"-A"_s, u"-B"_s} << QStringList{u""_s};
}

// Replays the steps on a view model without a page and checks the list after each step, so a state
// that is wrong halfway is caught even if the final list comes out right.
void TstFeedbackForm::pictureList()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    MyFeedbackViewModel vm;
    QSignalSpy changed(&vm, &FeedbackBaseViewModel::changed);
    for (const QString &step : std::as_const(steps)) {
        if (step.startsWith(u'+'))
            vm.addPicPathToList(step.mid(1));
        else
            vm.deletePic(step.mid(1));
        const QStringList paths = vm.picPaths();
        // The add slot is an empty path in the same list, so it is subtracted to get the number of
        // pictures. B, A and the slot are 3 - 1 = 2 pictures, hence a slot must be there; C, B, A
        // are 3 - 0 = 3, hence it must not.
        const qsizetype pictures = paths.size() - paths.count(QString());
        // At most one add slot, always last, present exactly below three pictures.
        QVERIFY(paths.count(QString()) <= 1);
        QCOMPARE(paths.contains(QString()), pictures < 3);
        if (paths.contains(QString()))
            QVERIFY(paths.constLast().isEmpty());
    }
    QCOMPARE(vm.picPaths(), expected);
    // One signal per step, no more: each step in the table really alters the list, and the view is
    // to be told once for it.
    QCOMPARE(changed.count(), steps.size());
    // The add cell by itself does not count as content. With no description set here, the pictures
    // alone decide, and removing them all makes the form clean again.
    QVERIFY(vm.hasUnsavedContent() == (expected != QStringList{u""_s}));
}

// Taps are indexes into the list of kinds, and the number sent is the index plus one: 其他 at index
// 5 goes out as 6. With no tap, index 2 is selected, which gives 3.
void TstFeedbackForm::kindSelection_data()
{
    QTest::addColumn<QList<int>>("taps");
    QTest::addColumn<int>("appCommentType");
    QTest::addRow("untouched: 建议") << QList<int>{} << 3;
    QTest::addRow("Bug then 其他") << QList<int>{0, 5} << 6;
    QTest::addRow("其他 tapped again stays") << QList<int>{0, 5, 5} << 6;
    QTest::addRow("吐槽") << QList<int>{1} << 2;
    // Index 4 is valid and gives 5; 6 is one past the last kind and -1 lies before the first, so
    // both leave the selection at 4.
    QTest::addRow("an index outside the kinds changes nothing") << QList<int>{4, 6, -1} << 5;
}

void TstFeedbackForm::kindSelection()
{
    QFETCH(QList<int>, taps);
    QFETCH(int, appCommentType);
    MyFeedbackViewModel vm;
    // The order of this list is part of the contract with the server, because the number sent is
    // derived from the position. Moving or inserting a kind would change the meaning of the ones
    // after it.
    QCOMPARE(vm.typeList(), (QStringList{u"Bug"_s, u"吐槽"_s, u"建议"_s, u"功能异常"_s, u"课程内容"_s, u"其他"_s}));
    for (int tap : std::as_const(taps))
        vm.addCheckTypeList(tap);
    // The selection is kept as a list but behaves like a radio group: a new tap replaces the old
    // kind, and a repeated tap does not clear it.
    QCOMPARE(vm.checkTypeList().size(), 1);
    vm.setDescription(u"  "_s);
    const QJsonObject params = vm.buildSubmitParams();
    // Comparing the whole object also proves what is absent: without uploaded pictures there is no
    // resourceIds key, and the spaces in the text are not trimmed.
    QCOMPARE(params, (QJsonObject{{u"text"_s, u"  "_s}, {u"appCommentType"_s, appCommentType}}));
}

// The full successful path through the submit button: three uploads, one feedback request, success
// toast, form closed. Two PNG files and one JPEG are used, so both formats pass through the
// upload.
void TstFeedbackForm::submitWithThreePictures()
{
    const QString a = writePicture(m_pictures.path(), u"a.png"_s, Qt::red);
    const QString b = writePicture(m_pictures.path(), u"b.jpg"_s, Qt::green, "JPEG");
    const QString c = writePicture(m_pictures.path(), u"c.png"_s, Qt::blue);
    MyFeedbackViewModel *vm = openForm();
    QVERIFY(vm);
    // Guarded pointer, because a successful submit closes the form and the entry may be deleted
    // while the test is still waiting. Gone and closed therefore both count as left in the checks
    // below.
    QPointer<RouteEntry> route = m_rig.currentRoute();
    vm->setDescription(u"  播放页卡住了  "_s);
    vm->addPicPathToList(a);
    vm->addPicPathToList(b);
    vm->addPicPathToList(c);
    QCOMPARE(vm->picPaths(), (QStringList{c, b, a}));
    // Delays the three uploads by 300 ms each, which keeps every progress message up long enough
    // to be recorded. This has to be in place before the click.
    QVERIFY(m_rig.server.delayNext(u"POST"_s, kUploadPath, 300, 3));

    // Both recorders must exist before the click, or the first messages would be missed.
    ToastSpy toasts;
    LoaderMessages loader;
    const qint64 since = m_rig.server.lastSequence();
    m_rig.click(visible(u"feedbackSubmit"_s));
    QTRY_VERIFY_WITH_TIMEOUT(toasts.texts().contains(u"反馈成功"_s), 15000);
    QTRY_VERIFY(!route || !route->isOpen());
    QCOMPARE(toasts.texts(), QStringList{u"反馈成功"_s});
    // Compares the first three messages and leaves open whether the loader shows another one while
    // the feedback itself is sent.
    QCOMPARE(loader.seen().mid(0, 3), (QStringList{u"上传图片 1/3..."_s, u"上传图片 2/3..."_s, u"上传图片 3/3..."_s}));
    QTRY_VERIFY(!GlobalLoader::instance().isShowing());

    // Three uploads in grid order, then the feedback naming them in that order.
    const QList<QJsonObject> uploads = requestsTo(m_rig.server, kUploadPath, since);
    QCOMPARE(uploads.size(), 3);
    QCOMPARE(lastUploadedNames(m_rig.server, 3), (QStringList{u"c.png"_s, u"b.jpg"_s, u"a.png"_s}));
    const QList<QJsonObject> sent = requestsTo(m_rig.server, kAppCommentPath, since);
    QCOMPARE(sent.size(), 1);
    // The feedback carries the ids the uploads returned, so it must have reached the server after
    // the last of them.
    QVERIFY(sent.first().value(u"sequence"_s).toInteger() > uploads.last().value(u"sequence"_s).toInteger());
    const QJsonObject body = bodyOf(sent.first());
    const QJsonArray ids = body.value(u"resourceIds"_s).toArray();
    QCOMPARE(ids.size(), 3);
    // The ids are generated by the server and cannot be predicted; looking up the file name behind
    // each one shows that the order in the request matches the grid, newest picture first.
    QStringList names;
    for (const QJsonValue &id : ids)
        names << uploadedNameOf(m_rig.server, id.toString());
    QCOMPARE(names, (QStringList{u"c.png"_s, u"b.jpg"_s, u"a.png"_s}));
    // The ids are taken from the body itself, as they were checked just above. The comparison is
    // then strict about the rest: no missing field and no extra one, with the platform and version
    // fields added to what the view model builds.
    const QJsonObject expected{{u"text"_s, u"  播放页卡住了  "_s},
                               {u"appCommentType"_s, 3},
                               {u"resourceIds"_s, ids},
                               {u"platformType"_s, 0},
                               {u"appVersion"_s, AppUtils::platformAppVersion()}};
    QCOMPARE(body, expected);
    QCOMPARE(sent.first().value(u"status"_s).toInt(), 200);
}

// The fault column picks what goes wrong, and feedbackRequests tells how far the submit may get: 0
// where it stops at the checks or the uploads, 1 where the feedback request itself goes out and is
// turned down. The rows with a picture all stop before that request.
void TstFeedbackForm::submitFailures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<int>("feedbackRequests");
    QTest::addRow("empty description") << u"none"_s << QString() << true << u"未输入问题描述"_s << 0;
    QTest::addRow("signed out") << u"signedOut"_s << u"文字"_s << true << u"请先登录后再提交反馈"_s << 0;
    QTest::addRow("upload answers 500") << u"upload500"_s << u"文字"_s << true
                                        << u"提交失败: Exception: 图片上传失败"_s << 0;
    QTest::addRow("upload answer without id") << u"uploadNoId"_s << u"文字"_s << true
                                              << u"提交失败: Exception: 图片上传失败"_s << 0;
    // The toast holds just the beginning of the message here, since the rest names the file and
    // its full path depends on the temporary directory.
    QTest::addRow("picture file cannot be read") << u"unreadable"_s << u"文字"_s << true << u"提交失败: "_s << 0;
    QTest::addRow("answer without id") << u"answerNoId"_s << u"文字"_s << false << u"反馈失败"_s << 1;
    QTest::addRow("feedback answers 500") << u"feedback500"_s << u"文字"_s << false << u"反馈失败"_s << 1;
    QTest::addRow("spaces pass the check, sent as typed; the server refuses")
        << u"spaces"_s << u"   "_s << false << u"反馈失败"_s << 1;
}

// Sets up one fault, submits by the button and checks the message, then that the form is still
// open with the same text and pictures, so the user can try again.
void TstFeedbackForm::submitFailures()
{
    QFETCH(QString, fault);
    QFETCH(QString, text);
    QFETCH(bool, withPicture);
    QFETCH(QString, toast);
    QFETCH(int, feedbackRequests);
    MyFeedbackViewModel *vm = openForm();
    QVERIFY(vm);
    RouteEntry *route = m_rig.currentRoute();
    // Named after the fault, so the unreadable row can look for "unreadable.png" in its message.
    const QString picture = writePicture(m_pictures.path(), fault + u".png"_s, Qt::darkCyan);
    vm->setDescription(text);
    if (withPicture)
        vm->addPicPathToList(picture);
    const QStringList pictures = vm->picPaths();
    // A picture removed from the disk after it was chosen.
    if (fault == u"unreadable"_s) {
        // The thumbnail has to be loaded before the file is removed, so that the loss hits the
        // upload and not the display.
        QTRY_COMPARE(PageRig::visibleItems(m_rig.currentPage(), u"feedbackPicture"_s).value(0)->property("status").toInt(),
                     1); // Image.Ready
        QVERIFY(QFile::remove(picture));
    }
    if (fault == u"signedOut"_s)
        signOut();
    else if (fault == u"upload500"_s)
        QVERIFY(m_rig.server.failNext(u"POST"_s, kUploadPath, 500));
    else if (fault == u"uploadNoId"_s)
        QVERIFY(m_rig.server.canned(u"POST"_s, kUploadPath, 200, "{\"fullUrl\":\"http://127.0.0.1/x.png\"}"));
    else if (fault == u"answerNoId"_s)
        QVERIFY(m_rig.server.canned(u"POST"_s, kAppCommentPath, 200, R"({"text":"文字"})"));
    else if (fault == u"feedback500"_s)
        QVERIFY(m_rig.server.failNext(u"POST"_s, kAppCommentPath, 500));

    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    m_rig.click(visible(u"feedbackSubmit"_s));
    // Looks at the last toast, because a failure can raise more than one; the form's own message
    // is the one that comes last.
    QTRY_VERIFY_WITH_TIMEOUT(!toasts.texts().isEmpty() && toasts.texts().constLast().startsWith(toast), 10000);
    if (fault == u"unreadable"_s)
        QVERIFY(toasts.texts().constLast().contains(u"unreadable.png"_s));
    else
        QCOMPARE(toasts.texts().constLast(), toast);
    QTRY_VERIFY(!GlobalLoader::instance().isShowing());
    // The form stays with its content.
    QVERIFY(route->isOpen());
    QCOMPARE(m_rig.currentRoute(), route);
    QCOMPARE(vm->description(), text);
    QCOMPARE(vm->picPaths(), pictures);
    const QList<QJsonObject> sent = requestsTo(m_rig.server, kAppCommentPath, since);
    QCOMPARE(sent.size(), feedbackRequests);
    if (fault == u"spaces"_s)
        QCOMPARE(bodyOf(sent.first()).value(u"text"_s).toString(), text);
    if (fault == u"upload500"_s)
        QCOMPARE(toasts.texts().size(), 2); // the REST client's own toast first
}

// A retry starts from scratch: pictures already uploaded by the failed attempt are sent again, and
// the ids of that attempt must not end up in the second request.
void TstFeedbackForm::secondSubmitUploadsAgain()
{
    MyFeedbackViewModel *vm = openForm();
    QVERIFY(vm);
    QPointer<RouteEntry> route = m_rig.currentRoute();
    vm->setDescription(u"再试一次"_s);
    vm->addPicPathToList(writePicture(m_pictures.path(), u"one.png"_s, Qt::yellow));
    vm->addPicPathToList(writePicture(m_pictures.path(), u"two.png"_s, Qt::magenta));
    vm->addCheckTypeList(0);
    // An empty object with status 200 has no id, which the form treats as a failure. The answer is
    // used up by the first submit, so the second one reaches the server's normal handling.
    QVERIFY(m_rig.server.canned(u"POST"_s, kAppCommentPath, 200, R"({})"));
    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    vm->commitFeedback();
    QTRY_VERIFY_WITH_TIMEOUT(toasts.texts().contains(u"反馈失败"_s), 10000);
    // Copied before the second submit, which replaces the ids in the view model.
    const QStringList firstIds = vm->resourceIds();
    QCOMPARE(firstIds.size(), 2);

    vm->commitFeedback();
    QTRY_VERIFY_WITH_TIMEOUT(toasts.texts().contains(u"反馈成功"_s), 10000);
    QTRY_VERIFY(!route || !route->isOpen());
    // Two pictures times two submits make four uploads. The second request still carries two ids,
    // not four, which shows that the list was reset and not appended to.
    QCOMPARE(requestsTo(m_rig.server, kUploadPath, since).size(), 4);
    const QList<QJsonObject> sent = requestsTo(m_rig.server, kAppCommentPath, since);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(bodyOf(sent.at(0)).value(u"resourceIds"_s).toArray(), QJsonArray::fromStringList(firstIds));
    const QJsonObject second = bodyOf(sent.at(1));
    const QJsonArray secondIds = second.value(u"resourceIds"_s).toArray();
    QCOMPARE(secondIds.size(), 2);
    for (const QJsonValue &id : secondIds)
        QVERIFY(!firstIds.contains(id.toString()));
    QCOMPARE(second.value(u"text"_s).toString(), u"再试一次"_s);
    QCOMPARE(second.value(u"appCommentType"_s).toInt(), 1);
}

// The listener leaves the form (back arrow, "确认退出") while its picture is
// still uploading: the loader goes with the page, and nothing is sent later.
void TstFeedbackForm::leavingDuringUploadHidesTheLoader()
{
    MyFeedbackViewModel *vm = openForm();
    QVERIFY(vm);
    QPointer<RouteEntry> route = m_rig.currentRoute();
    // Watches the view model apart from the route: the page's object must really be destroyed
    // while the upload is pending, or the late answer would not be tested against a form that is
    // gone.
    QPointer<MyFeedbackViewModel> alive(vm);
    vm->setDescription(u"上传中离开"_s);
    vm->addPicPathToList(writePicture(m_pictures.path(), u"slow.png"_s, Qt::yellow));
    // Four seconds leave room to go through the exit dialog while the upload is still open, and to
    // tell a loader hidden by the page from one hidden by the answer.
    QVERIFY(m_rig.server.delayNext(u"POST"_s, kUploadPath, 4000));
    const qint64 since = m_rig.server.lastSequence();
    m_rig.click(visible(u"feedbackSubmit"_s));
    // Leaving makes sense once the server has the request; going earlier would test a submit that
    // had not started uploading.
    QTRY_COMPARE(requestsTo(m_rig.server, kUploadPath, since).size(), 1);
    QVERIFY(GlobalLoader::instance().isShowing());

    m_rig.click(visible(u"topBarBack"_s));
    QTRY_COMPARE(topOverlayFile(), FeedbackBaseViewModel::kExitDialogQml);
    QTRY_VERIFY(overlayItem(u"confirmExit"_s));
    m_rig.click(overlayItem(u"confirmExit"_s));
    QTRY_VERIFY(!route || !route->isOpen());
    QTRY_VERIFY(!alive);
    // Down with the page, long before the upload's answer.
    QTRY_VERIFY_WITH_TIMEOUT(!GlobalLoader::instance().isShowing(), 1000);
    // The delayed answer has to be out before the final checks. Without this wait, the absence of
    // a feedback request would prove nothing, as the upload would not have finished yet.
    QTRY_VERIFY_WITH_TIMEOUT(requestsTo(m_rig.server, kUploadPath, since).constFirst().value(u"status"_s).toInt() == 200,
                             10000);
    QTest::qWait(200); // the answer reaches the flow of the gone form
    QVERIFY(!GlobalLoader::instance().isShowing());
    QCOMPARE(requestsTo(m_rig.server, kAppCommentPath, since).size(), 0);
}

void TstFeedbackForm::addCellThroughTheChooser_data()
{
    QTest::addColumn<int>("answer");    // the picker's answer once "选择图片" is tapped
    QTest::addColumn<QString>("close"); // how the chooser goes without picking; empty: "选择图片"
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("snackBar");
    QTest::addRow("a picture is picked") << int(PickerDouble::Path) << QString() << true << QString();
    QTest::addRow("the file dialog cancelled") << int(PickerDouble::Nothing) << QString() << false << QString();
    QTest::addRow("the picker fails") << int(PickerDouble::Raise) << QString() << false
                                      << u"图片选择失败: 无法读取图片"_s;
    // In this row and the next the double would deliver a picture if asked, so an unchanged list
    // shows that closing the chooser never asked it.
    QTest::addRow("取消") << int(PickerDouble::Path) << u"cancelEntry"_s << false << QString();
    QTest::addRow("a tap beside the panel") << int(PickerDouble::Path) << u"outside"_s << false << QString();
}

void TstFeedbackForm::addCellThroughTheChooser()
{
    QFETCH(int, answer);
    QFETCH(QString, close);
    QFETCH(bool, added);
    QFETCH(QString, snackBar);
    // The double is configured through static members because the factory creates the picker
    // later, out of the test's reach. Both are set before the form opens.
    PickerDouble::answer = PickerDouble::Answer(answer);
    PickerDouble::path = writePicture(m_pictures.path(), u"picked.png"_s, Qt::darkYellow);
    ImagePicker::setFactory([] { return new PickerDouble; });
    MyFeedbackViewModel *vm = openForm();
    QVERIFY(vm);
    const qint64 since = m_rig.server.lastSequence();
    QSignalSpy snackBars(&SnackBarHost::instance(), &SnackBarHost::snackBarRequested);

    // The shared chooser rises from the bottom over the form.
    m_rig.click(visible(u"feedbackAddCell"_s));
    QTRY_VERIFY_WITH_TIMEOUT(shownChooser(m_rig.window()), kChooserWaitMs);
    QCOMPARE(topOverlayFile(), CarmeGalleryViewModel::kQmlFile);
    QVERIFY(chooserAtTheBottom(m_rig.window(), shownChooser(m_rig.window())));

    // The chooser sits at the bottom, so a point 60 pixels below the top edge, in the middle, lies
    // beside its panel.
    if (close == u"outside"_s)
        QTest::mouseClick(m_rig.window(), Qt::LeftButton, {}, QPoint(m_rig.window()->width() / 2, 60));
    else
        m_rig.click(visible(close.isEmpty() ? u"galleryEntry"_s : close));
    QTRY_VERIFY(topOverlayFile().isEmpty());
    if (added) {
        QTRY_COMPARE(vm->picPaths(), (QStringList{PickerDouble::path, QString()}));
        // The list can change before the grid has drawn the picture, so the cell is waited for
        // separately.
        QTRY_COMPARE(PageRig::visibleItems(m_rig.currentPage(), u"feedbackPictureCell"_s).size(), 1);
    } else {
        QCOMPARE(vm->picPaths(), QStringList{QString()});
        QVERIFY(!vm->hasUnsavedContent());
    }
    QCOMPARE(snackBars.size(), snackBar.isEmpty() ? 0 : 1);
    if (!snackBar.isEmpty())
        QCOMPARE(snackBars.constFirst().constFirst().toString(), snackBar);
    // Choosing sends nothing; the pictures go up with the submit.
    QCOMPARE(requestsTo(m_rig.server, kUploadPath, since).size(), 0);
    // The form stays, and the add cell opens the chooser again.
    QCOMPARE(m_rig.currentRoute()->location(), u"/mine/feedback"_s);
    // The old panel must have left the screen first. Otherwise the click could land on it, or the
    // last check could find the old chooser instead of a new one.
    QTRY_VERIFY(chooserGone(m_rig.window()));
    m_rig.click(visible(u"feedbackAddCell"_s));
    QTRY_VERIFY_WITH_TIMEOUT(shownChooser(m_rig.window()), kChooserWaitMs);
}

// An empty answer means that no dialog may appear and the form closes at once. In the other rows
// it names the dialog button to press.
void TstFeedbackForm::backGuard_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("answer");
    QTest::addRow("typed text, arrow, leave") << u"text"_s << u"arrow"_s << u"confirmExit"_s;
    QTest::addRow("typed text, Esc, leave") << u"text"_s << u"esc"_s << u"confirmExit"_s;
    QTest::addRow("typed text, arrow, keep editing") << u"text"_s << u"arrow"_s << u"keepEditing"_s;
    QTest::addRow("pictures only, arrow, leave") << u"pictures"_s << u"arrow"_s << u"confirmExit"_s;
    QTest::addRow("untouched, arrow") << u"none"_s << u"arrow"_s << QString();
    QTest::addRow("untouched, Esc") << u"none"_s << u"esc"_s << QString();
}

void TstFeedbackForm::backGuard()
{
    QFETCH(QString, content);
    QFETCH(QString, how);
    QFETCH(QString, answer);
    // A known clipboard text makes it visible whether leaving overwrote it: typed text is copied
    // for the user on the way out, while pictures alone or staying on the form leave the clipboard
    // as it was.
    QGuiApplication::clipboard()->setText(u"before"_s);
    MyFeedbackViewModel *vm = openForm();
    QVERIFY(vm);
    QPointer<RouteEntry> route = m_rig.currentRoute();
    if (content == u"text"_s) {
        QQuickItem *input = visible(u"feedbackDescription"_s);
        QVERIFY(input);
        m_rig.click(input);
        QTRY_VERIFY(input->hasActiveFocus());
        // Typed through the window and not set on the view model, so the binding from the input
        // field to the description is tested as well.
        typeText(m_rig.window(), u"app crash"_s);
        QCOMPARE(vm->description(), u"app crash"_s);
    } else if (content == u"pictures"_s) {
        vm->addPicPathToList(writePicture(m_pictures.path(), u"only.png"_s, Qt::gray));
    }
    ToastSpy toasts;
    if (how == u"arrow"_s) {
        m_rig.click(visible(u"topBarBack"_s));
    } else {
        // Esc goes to the focused item first; the window's back action takes it from anywhere.
        m_rig.window()->contentItem()->forceActiveFocus();
        QTest::keyClick(m_rig.window(), Qt::Key_Escape);
    }
    if (answer.isEmpty()) {
        QTRY_VERIFY(!route || !route->isOpen());
        QVERIFY(topOverlayFile().isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        return;
    }
    QTRY_COMPARE(topOverlayFile(), FeedbackBaseViewModel::kExitDialogQml);
    QTRY_VERIFY(overlayItem(answer));
    QVERIFY(overlayItem(u"FeedbackExitDialog"_s));
    // The dialog ignores Esc and clicks beside it.
    QTest::keyClick(m_rig.window(), Qt::Key_Escape);
    QTest::mouseClick(m_rig.window(), Qt::LeftButton, {}, QPoint(5, 5));
    // Gives a close that was merely queued the chance to run, so the comparison below does not
    // pass too early.
    QCoreApplication::processEvents();
    QCOMPARE(topOverlayFile(), FeedbackBaseViewModel::kExitDialogQml);
    m_rig.click(overlayItem(answer));
    QTRY_VERIFY(topOverlayFile().isEmpty());
    if (answer == u"keepEditing"_s) {
        QVERIFY(route && route->isOpen());
        QCOMPARE(vm->description(), u"app crash"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        QVERIFY(toasts.texts().isEmpty());
        return;
    }
    // From here on vm may be gone with its page, so the remaining checks use just the clipboard
    // and the toasts.
    QTRY_VERIFY(!route || !route->isOpen());
    if (content == u"text"_s) {
        QCOMPARE(QGuiApplication::clipboard()->text(), u"app crash"_s);
        QCOMPARE(toasts.texts(), QStringList{u"内容已复制到剪贴板"_s});
    } else {
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        QVERIFY(toasts.texts().isEmpty());
    }
}

void TstFeedbackForm::signedOutOpenKeepsTheForm()
{
    // Opened while signed out, the choice dialog shows over the form and the
    // form stays (no delayed pop); a submit is refused.
    signOut();
    MyFeedbackViewModel *vm = openForm();
    QVERIFY(vm);
    RouteEntry *route = m_rig.currentRoute();
    QTRY_COMPARE(topOverlayFile(), LoginCheckUtils::kChoiceDialogQml);
    QTRY_VERIFY(overlayItem(u"FeedbackChoiceDialog"_s));
    // Several rounds of the event loop let a queued or immediate pop take effect, which would
    // otherwise go unnoticed by a check made right after the dialog appears.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(topOverlayFile(), LoginCheckUtils::kChoiceDialogQml);
    QCOMPARE(m_rig.currentRoute(), route);
    // Removes the dialog on top, not the form below it, so the submit that follows runs on an open
    // form without a signed-in user.
    NavigateUtils::instance().pop();
    QTRY_VERIFY(topOverlayFile().isEmpty());
    QVERIFY(route->isOpen());
    ToastSpy toasts;
    vm->setDescription(u"文字"_s);
    vm->commitFeedback();
    QTRY_COMPARE(toasts.texts(), QStringList{u"请先登录后再提交反馈"_s});
    QVERIFY(route->isOpen());
}

void TstFeedbackForm::supportAddress()
{
    MyFeedbackViewModel *vm = openForm();
    QVERIFY(vm);
    QCOMPARE(vm->supportEmail(), u"support@example.com"_s);
    QQuickItem *address = visible(u"supportEmail"_s);
    QVERIFY(address);
    QCOMPARE(address->property("text").toString(), u"support@example.com"_s);
    QGuiApplication::clipboard()->setText(u"before"_s);
    ToastSpy toasts;
    // Two clicks must give two toasts: an equal message is shown again and not merged with the
    // first.
    m_rig.click(address);
    m_rig.click(address);
    QTRY_COMPARE(toasts.texts(), (QStringList{u"邮箱地址已复制到剪贴板"_s, u"邮箱地址已复制到剪贴板"_s}));
    QCOMPARE(QGuiApplication::clipboard()->text(), u"support@example.com"_s);
    QVERIFY(m_rig.currentRoute()->isOpen());

    // The address is a setting of the app's configuration, which a logout leaves alone.
    {
        // The inner scope destroys the QSettings object, which writes the value to the file before
        // the logout and the read that follow.
        QSettings config(LoginCheckUtils::configFilePath(), QSettings::IniFormat);
        config.setValue(LoginCheckUtils::kSupportEmailKey, u"help@heyin.example"_s);
    }
    UserData::getInstance().clearForLogout([] {});
    QCOMPARE(LoginCheckUtils::instance().supportEmail(), u"help@heyin.example"_s);
    LoginCheckUtils::instance().copySupportEmail();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"help@heyin.example"_s);
    // Without the key the built-in address applies again, which the next line checks; it also
    // keeps the changed address out of later tests.
    QSettings(LoginCheckUtils::configFilePath(), QSettings::IniFormat).remove(LoginCheckUtils::kSupportEmailKey);
    QCOMPARE(LoginCheckUtils::instance().supportEmail(), u"support@example.com"_s);
}

void TstFeedbackForm::addCellInSightOnWideWindows_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addRow("1280x800") << QSize(1280, 800);
    QTest::addRow("1920x1080") << QSize(1920, 1080);
}

// On a desktop window the empty form shows its picture add cell whole
// without scrolling: the scrolling part of the form starts at its top and
// the cell lies inside what it shows, above the submit button.
void TstFeedbackForm::addCellInSightOnWideWindows()
{
    QFETCH(QSize, size);
    QVERIFY(openForm());
    // Restores the phone size on every way out, including the early return of a failed check,
    // because later tests use the same window.
    const auto phoneAgain = qScopeGuard([&] { m_rig.window()->resize(390, 844); });
    m_rig.window()->resize(size);
    QQuickItem *scroll = visible(u"feedbackScroll"_s);
    QQuickItem *cell = visible(u"feedbackAddCell"_s);
    QVERIFY(scroll && cell);
    // Resizing and the layout that follows may take some turns of the event loop, so the geometry
    // is read after both the window content and the scrolling part have reached the new width.
    QTRY_COMPARE(m_rig.window()->contentItem()->size(), QSizeF(size));
    QTRY_COMPARE(scroll->width(), double(size.width()));
    QCOMPARE(scroll->property("contentY").toDouble(), 0.0);
    const QRectF shown = scroll->mapRectToScene(QRectF(0, 0, scroll->width(), scroll->height()));
    const QRectF cellRect = cell->mapRectToScene(QRectF(0, 0, cell->width(), cell->height()));
    // Both containments are needed. A scrolling part that ran past the window's edge could contain
    // the cell while the user could not see it, so the part must lie in the window and the cell in
    // the part.
    QVERIFY2(QRectF(QPointF(0, 0), QSizeF(size)).contains(shown), qPrintable(u"form shows %1,%2 %3x%4"_s
        .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
    QVERIFY2(shown.contains(cellRect), qPrintable(u"add cell at %1,%2 %3x%4; form shows down to %5"_s
        .arg(cellRect.x()).arg(cellRect.y()).arg(cellRect.width()).arg(cellRect.height()).arg(shown.bottom())));
}

// Takes pictures of the form's main states for viewing. The checks here make sure that each state
// has been reached before it is captured; they do not compare images.
void TstFeedbackForm::grabs()
{
    // cleanup() does not dismiss toasts, so one from an earlier test could otherwise show in the
    // first picture.
    ToastHost::instance().dismiss();
    MyFeedbackViewModel *vm = openForm();
    QVERIFY(vm);
    QVERIFY(m_rig.grab(u"feedback_empty"_s));
    vm->addPicPathToList(writePicture(m_pictures.path(), u"grab1.png"_s, QColor(u"#7FB3D5"_s)));
    vm->addPicPathToList(writePicture(m_pictures.path(), u"grab2.jpg"_s, QColor(u"#F5B041"_s), "JPEG"));
    QQuickItem *input = visible(u"feedbackDescription"_s);
    input->setProperty("text", u"播放到一半会停住，重新打开也不行。"_s);
    QTRY_COMPARE(PageRig::visibleItems(m_rig.currentPage(), u"feedbackPictureCell"_s).size(), 2);
    QCOMPARE(PageRig::visibleItems(m_rig.currentPage(), u"feedbackAddCell"_s).size(), 1);
    QVERIFY(m_rig.grab(u"feedback_two_pictures"_s));
    QVERIFY(m_rig.grab(u"feedback_two_pictures_wide"_s, 1280, 800));
    m_rig.click(visible(u"feedbackAddCell"_s));
    QTRY_VERIFY_WITH_TIMEOUT(shownChooser(m_rig.window()), kChooserWaitMs);
    // Being on screen is not enough for the picture: the overlay has to report itself open too, so
    // the panel is not caught on its way up.
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.topOverlayOpen(), kChooserWaitMs);
    QVERIFY(m_rig.grab(u"feedback_chooser"_s));
    m_rig.window()->resize(1280, 800);
    QTRY_VERIFY(chooserAtTheBottom(m_rig.window(), shownChooser(m_rig.window())));
    QVERIFY(m_rig.grab(u"feedback_chooser_wide"_s, 1280, 800));
    // The position is checked again after the capture, so the click on the cancel entry meets a
    // panel that is in place.
    QTRY_VERIFY(chooserAtTheBottom(m_rig.window(), shownChooser(m_rig.window())));
    m_rig.click(visible(u"cancelEntry"_s));
    QTRY_VERIFY(topOverlayFile().isEmpty());
    QTRY_VERIFY(chooserGone(m_rig.window()));
    // Same way out as the back arrow; the two pictures count as unsaved content, so the exit
    // dialog comes up. It is left open for cleanup() to pop.
    vm->back();
    QTRY_COMPARE(topOverlayFile(), FeedbackBaseViewModel::kExitDialogQml);
    QTRY_VERIFY(fullyShown(overlayItem(u"confirmExit"_s)));
    QVERIFY(m_rig.grab(u"feedback_exit_dialog"_s));
}

// Provides main() with the application object. The include after it is needed because the Q_OBJECT
// class is declared in a .cpp file, so moc's code for it has to be compiled in here.
QTEST_MAIN(TstFeedbackForm)
#include "tst_feedback_form.moc"
