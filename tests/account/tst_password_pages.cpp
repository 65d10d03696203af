// Password recovery (two steps) and the password change in the app window
// against the stand-in server.
#include "AccountPageRig.h"

#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/Navigator.h"
#include "repository/AccountRepository.h"
#include "support/AppSignIn.h"
#include "support/FailOnWarnings.h"
#include "support/LogCapture.h"
#include "support/TaskWait.h"
#include "vm/common/AccountFormRules.h"
#include "vm/login/EditPwdViewModel.h"
#include "vm/login/FindPwdViewModel.h"
#include "vm/login/FinderFirstViewModel.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

const QString kDemoEmail = u"demo@heyin.local"_s;

// Tries a name and password through the repository, without a page or view model, to learn which
// password the server accepts now. A reply without a user counts as a refusal.
bool signsIn(const QString &name, const QString &password)
{
    AccountRepository repository;
    return waitTask(repository.loginApp({{u"name"_s, name}, {u"password"_s, password}})).hasUser();
}

} // namespace

// Two flows share the rig: recovery, which starts signed out and takes the name and address from
// the user, and the change, which takes both from the stored sign-in. The check tables drive the
// view models directly, while the full flows type and click in the real pages. Both flows end on a
// stack that holds just the sign-in page.
class TstPasswordPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void recoveryChecks_data();
    void recoveryChecks();
    void changeChecks_data();
    void changeChecks();
    void fullRecovery();
    void recoveryCodeRequests_data();
    void recoveryCodeRequests();
    void failedResetKeepsInputs();
    void passwordChange();
    void failedChangeClearsNothing();
    void noStoredAddress();
    void grabs();

private:
    FindPwdViewModel *openFindPwd(const QVariant &args);
    EditPwdViewModel *openEditPwd();
    void signInDemo();
    // Gives the whole stack, so a comparison with a one-entry list also proves that no older page
    // is left underneath.
    QStringList locations() const { return NavigateUtils::instance().navigator()->locations(); }

    AccountPageRig m_rig;
};

void TstPasswordPages::initTestCase()
{
    QVERIFY2(m_rig.start(), qPrintable(m_rig.server.output()));
}

void TstPasswordPages::init()
{
    // Comes before reset(), so that a warning raised during the reset fails the case too.
    failOnAnyWarning();
    QVERIFY(m_rig.reset());
}

void TstPasswordPages::cleanupTestCase()
{
    m_rig.stop();
}

// `args` is the route argument. A map with "displayId" supplies the account name; an invalid
// QVariant opens the page without one.
FindPwdViewModel *TstPasswordPages::openFindPwd(const QVariant &args)
{
    return PageRig::child<FindPwdViewModel>(m_rig.open(u"/login/findPwd"_s, args));
}

EditPwdViewModel *TstPasswordPages::openEditPwd()
{
    return PageRig::child<EditPwdViewModel>(m_rig.open(u"/login/editPwd"_s));
}

// The stored sign-in of "demo", as a sign-in would have left it.
void TstPasswordPages::signInDemo()
{
    signInAs(m_rig.server);
    UserData &prefs = UserData::instance();
    // Written after signInAs(), so these values stand whatever it stored. The token is a fixed
    // text that failedChangeClearsNothing() can look for later.
    prefs.setStringValue(PrefKeys::token, u"stored-token"_s);
    prefs.setStringValue(PrefKeys::displayId, u"demo"_s);
    prefs.setStringValue(PrefKeys::email, kDemoEmail);
}

// The rows pin the order of the checks, since each expects one toast. Empty fields come first:
// name, address, code, password, confirmation. Then come the address form, the code length and the
// equality of the passwords. Most rows break later rules as well: "no password" has the code "1",
// which is too short, yet the missing password is what gets reported.
void TstPasswordPages::recoveryChecks_data()
{
    QTest::addColumn<QVariant>("args");
    QTest::addColumn<QStringList>("fields"); // email, code, password, confirmation
    QTest::addColumn<QString>("toast");
    const QVariant demo = QVariantMap{{u"displayId"_s, u"demo"_s}};
    // All the fields are filled in and well formed here, so the missing name alone can stop the
    // submit.
    QTest::addRow("no name argument") << QVariant() << QStringList{kDemoEmail, u"123456"_s, u"a"_s, u"a"_s}
                                      << u"用户名不能为空"_s;
    QTest::addRow("no address") << demo << QStringList{{}, {}, {}, {}} << u"邮箱不能为空"_s;
    QTest::addRow("no code") << demo << QStringList{kDemoEmail, {}, {}, {}} << u"验证码不能为空"_s;
    QTest::addRow("no password") << demo << QStringList{kDemoEmail, u"1"_s, {}, {}} << u"密码不能为空"_s;
    QTest::addRow("no confirmation") << demo << QStringList{kDemoEmail, u"1"_s, u"a"_s, {}} << u"确认密码不能为空"_s;
    // The code is too short and the passwords differ as well; the address is reported because its
    // form is checked before both.
    QTest::addRow("malformed address") << demo << QStringList{u"demo@heyin"_s, u"1"_s, u"a"_s, u"b"_s}
                                       << u"邮箱不匹配"_s;
    QTest::addRow("seven-digit code") << demo << QStringList{kDemoEmail, u"1234567"_s, u"a"_s, u"b"_s}
                                      << u"不是6位验证码"_s;
    // The passwords differ in the case of one letter. The code is made of letters and passes, so
    // the comparison is reached.
    QTest::addRow("passwords differ") << demo << QStringList{kDemoEmail, u"abcdef"_s, u"Secret"_s, u"secret"_s}
                                      << u"两次输入的密码不一致"_s;
}

void TstPasswordPages::recoveryChecks()
{
    QFETCH(QVariant, args);
    QFETCH(QStringList, fields);
    QFETCH(QString, toast);
    FindPwdViewModel *vm = openFindPwd(args);
    QVERIFY(vm);
    vm->setEmail(fields[0]);
    vm->setCode(fields[1]);
    vm->setPassword(fields[2]);
    vm->setConfirmPassword(fields[3]);
    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    waitTask(vm->submitNewPwd());
    QCOMPARE(toasts.texts(), QStringList{toast});
    // A failed check has to stop before the network: the toast alone would not show that.
    QCOMPARE(m_rig.requestCount(AccountRepository::kResetPasswordPath, since), 0);
}

// The same order as in recovery, but the address comes from the store, so the first column sets
// the stored value and the fields hold three texts. "five-letter code" also has differing
// passwords, "a" and "b", and still reports the code.
void TstPasswordPages::changeChecks_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("fields"); // code, password, confirmation
    QTest::addColumn<QString>("toast");
    QTest::addRow("no stored address") << QString() << QStringList{u"123456"_s, u"a"_s, u"a"_s} << u"邮箱不能为空"_s;
    QTest::addRow("no code") << kDemoEmail << QStringList{{}, {}, {}} << u"验证码不能为空"_s;
    QTest::addRow("no password") << kDemoEmail << QStringList{u"1"_s, {}, {}} << u"密码不能为空"_s;
    QTest::addRow("no confirmation") << kDemoEmail << QStringList{u"1"_s, u"a"_s, {}} << u"确认密码不能为空"_s;
    QTest::addRow("malformed stored address") << u"demo at heyin"_s << QStringList{u"1"_s, u"a"_s, u"b"_s}
                                              << u"邮箱不匹配"_s;
    QTest::addRow("five-letter code") << kDemoEmail << QStringList{u"abcde"_s, u"a"_s, u"b"_s} << u"不是6位验证码"_s;
    QTest::addRow("passwords differ") << kDemoEmail << QStringList{u"abcdef"_s, u"a"_s, u"A"_s}
                                      << u"两次输入的密码不一致"_s;
}

void TstPasswordPages::changeChecks()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, fields);
    QFETCH(QString, toast);
    signInDemo();
    // Replaces the address from signInDemo() before the page opens, because the page takes its
    // address from the store.
    UserData::instance().setStringValue(PrefKeys::email, stored);
    EditPwdViewModel *vm = openEditPwd();
    QVERIFY(vm);
    QCOMPARE(vm->email(), stored);
    vm->setCode(fields[0]);
    vm->setPassword(fields[1]);
    vm->setConfirmPassword(fields[2]);
    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    waitTask(vm->changePwd());
    QCOMPARE(toasts.texts(), QStringList{toast});
    QCOMPARE(m_rig.requestCount(AccountRepository::kResetPasswordPath, since), 0);
    // The rest applies to a stored address that is present but malformed, here the "demo at heyin"
    // row. With an empty address the button is disabled, as noStoredAddress() shows, and with a
    // valid one the click would send a real request.
    if (stored.isEmpty() || AccountFormRules::isEmail(stored))
        return;
    // The code button words the same fault differently and sends nothing.
    m_rig.click(PageRig::visibleItem(m_rig.currentPage(), u"codeButton"_s));
    // The first toast came from changePwd(), so the button's own is the second.
    QTRY_COMPARE(toasts.texts().size(), 2);
    QCOMPARE(toasts.texts().last(), u"邮箱规则不匹配"_s);
    QVERIFY(!vm->countdown()->counting());
    QCOMPARE(m_rig.requestCount(AccountRepository::kResetCodePath, since), 0);
}

// Walks the whole recovery through clicks and typing: sign-in page, name page, reset page, and
// back to the sign-in page. The log capture opens first, so it covers every step, including the
// sign-ins at the end.
void TstPasswordPages::fullRecovery()
{
    LogCapture log;
    const QString newPassword = u"brand new 7"_s;
    QQuickItem *login = m_rig.open(u"/login/main"_s);
    QVERIFY(login);
    m_rig.click(PageRig::visibleItem(login, u"findPassword"_s));
    // The click starts a page change that finishes later. Waiting for both the settled state and
    // the new location keeps the next click from landing in the middle of the transition.
    QTRY_VERIFY(m_rig.settled() && m_rig.currentRoute()->location() == u"/login/finderFirst"_s);
    QQuickItem *first = m_rig.currentPage();
    auto *firstVm = PageRig::child<FinderFirstViewModel>(first);
    QVERIFY(firstVm);

    // An unknown name: the toast and the red line until the next keystroke.
    ToastSpy toasts;
    m_rig.click(PageRig::visibleItem(first, u"nextButton"_s));
    // The empty name is refused first; the toast list keeps growing from here, which is why later
    // checks look at the last entry.
    QTRY_COMPARE(toasts.texts(), QStringList{u"用户名为空"_s});
    QQuickItem *field = PageRig::visibleItem(first, u"userNameField"_s);
    m_rig.typeInto(field, u"nobody"_s);
    m_rig.click(PageRig::visibleItem(first, u"nextButton"_s));
    // The line depends on the server's answer, so it is polled for; its disappearance below
    // follows the keystroke directly and is checked at once.
    QTRY_VERIFY(PageRig::visibleItem(first, u"notRegisteredLine"_s));
    QCOMPARE(toasts.texts().last(), u"该账户未注册，请核对用户名"_s);
    QVERIFY(PageRig::visibleItem(first, u"notRegisteredText"_s));
    QCOMPARE(m_rig.currentRoute()->location(), u"/login/finderFirst"_s);
    m_rig.typeInto(field, u"x"_s);
    QVERIFY(!firstVm->notRegistered());
    QVERIFY(!PageRig::visibleItem(first, u"notRegisteredLine"_s));

    // The known name moves on with it.
    firstVm->setInputAccount(QString());
    m_rig.typeInto(field, u"demo"_s);
    m_rig.click(PageRig::visibleItem(first, u"nextButton"_s));
    QTRY_VERIFY(m_rig.settled() && m_rig.currentRoute()->location() == u"/login/findPwd"_s);
    QQuickItem *second = m_rig.currentPage();
    auto *vm = PageRig::child<FindPwdViewModel>(second);
    QCOMPARE(vm->userName(), u"demo"_s);
    QCOMPARE(PageRig::visibleItem(second, u"userNameText"_s)->property("text").toString(), u"demo"_s);

    // Closing step 2 returns to step 1 with the typed name.
    m_rig.click(PageRig::visibleItem(second, u"closeButton"_s));
    QTRY_VERIFY(m_rig.settled() && m_rig.currentRoute()->location() == u"/login/finderFirst"_s);
    // The same model object as before: step 1 stayed alive below step 2 and was not built again,
    // which is how the typed name survives.
    QCOMPARE(PageRig::child<FinderFirstViewModel>(m_rig.currentPage()), firstVm);
    QCOMPARE(firstVm->inputAccount(), u"demo"_s);
    m_rig.click(PageRig::visibleItem(first, u"nextButton"_s));
    QTRY_VERIFY(m_rig.settled() && m_rig.currentRoute()->location() == u"/login/findPwd"_s);
    // Step 2 was closed and has been opened anew, so the earlier page and model pointers must not
    // be used any more.
    second = m_rig.currentPage();
    vm = PageRig::child<FindPwdViewModel>(second);

    // The code, then the new password.
    const int before = toasts.texts().size();
    const qint64 since = m_rig.server.lastSequence();
    m_rig.typeInto(PageRig::visibleItem(second, u"emailField"_s), kDemoEmail);
    QQuickItem *codeButton = PageRig::visibleItem(second, u"codeButton"_s);
    m_rig.click(codeButton);
    // Checked right after the click, without waiting, because the button has to refuse further
    // taps while the request is still on its way.
    QVERIFY(vm->countdown()->counting()); // started before the request
    QTRY_COMPARE(toasts.texts().size(), before + 1);
    QCOMPARE(toasts.texts().last(), u"验证码已发送至邮箱，如未收到请检查垃圾箱"_s);
    m_rig.click(codeButton); // during the countdown: nothing
    // Gives a wrongly accepted second click the chance to act before the requests are counted.
    QCoreApplication::processEvents();
    const QList<QUrlQuery> asked = m_rig.queriesTo(AccountRepository::kResetCodePath, since);
    QCOMPARE(asked.size(), 1);
    // The request carries the name handed over from step 1, which the user does not type again.
    QCOMPARE(asked.first().queryItemValue(u"name"_s), u"demo"_s);
    // Read from the server's mail, as the user would do, since the code is not known in advance.
    const QString code = m_rig.server.latestCode(kDemoEmail);
    QCOMPARE(code.size(), 6);
    m_rig.typeInto(PageRig::visibleItem(second, u"codeField"_s), code);
    m_rig.typeInto(PageRig::visibleItem(second, u"passwordField"_s), newPassword);
    m_rig.typeInto(PageRig::visibleItem(second, u"confirmPasswordField"_s), newPassword);
    m_rig.click(PageRig::visibleItem(second, u"confirmButton"_s));
    // The stack holds the sign-in page alone, so going back cannot reach the used reset form.
    QTRY_VERIFY(m_rig.settled() && locations() == QStringList{u"/login/main"_s});
    QCOMPARE(toasts.texts().size(), before + 1); // no toast of its own
    QCOMPARE(UserData::instance().getStringValue(PrefKeys::token), QString()); // nobody signed in

    // Both halves are needed: the old password refused shows that it was replaced, the new one
    // accepted shows by what.
    QVERIFY(!signsIn(u"demo"_s, StandinServer::demoPassword()));
    QVERIFY(signsIn(u"demo"_s, newPassword));
    QVERIFY(!log.containsPart(code));
    QVERIFY(!log.containsPart(newPassword));
}

// An address that does not belong to the account gets the same toast as the right one, so the
// answer does not reveal which address is registered. The difference shows in the outbox: 1 mail
// against 0.
void TstPasswordPages::recoveryCodeRequests_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("serverFails");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<int>("mailed");
    QTest::addRow("the account's address") << kDemoEmail << false << u"验证码已发送至邮箱，如未收到请检查垃圾箱"_s << 1;
    QTest::addRow("someone else's address: the same answer, nothing mailed")
        << u"stranger@example.com"_s << false << u"验证码已发送至邮箱，如未收到请检查垃圾箱"_s << 0;
    QTest::addRow("server error") << kDemoEmail << true << u"验证码发送失败，请尝试更换邮箱"_s << 0;
}

void TstPasswordPages::recoveryCodeRequests()
{
    QFETCH(QString, email);
    QFETCH(bool, serverFails);
    QFETCH(QString, toast);
    QFETCH(int, mailed);
    FindPwdViewModel *vm = openFindPwd(QVariantMap{{u"displayId"_s, u"demo"_s}});
    QVERIFY(vm);
    // Armed after the page has opened and just before the request it is meant for.
    if (serverFails)
        QVERIFY(m_rig.server.failNext(u"GET"_s, AccountRepository::kResetCodePath, 500));
    vm->setEmail(email);
    ToastSpy toasts;
    waitTask(vm->startTimer());
    QCOMPARE(toasts.texts().last(), toast);
    // On a server error the REST client's toast comes first and the page's own second, so there
    // are two and the last one is the page's. Success gives one.
    QCOMPARE(toasts.texts().size(), serverFails ? 2 : 1); // after the REST client's own toast
    // A failed request does not end the countdown, so the user has to wait before asking again.
    QVERIFY(vm->countdown()->counting()); // runs on either way
    QCOMPARE(m_rig.server.outbox(email).size(), mailed);
}

void TstPasswordPages::failedResetKeepsInputs()
{
    FindPwdViewModel *vm = openFindPwd(QVariantMap{{u"displayId"_s, u"demo"_s}});
    QVERIFY(vm);
    vm->setEmail(kDemoEmail);
    // Six digits, so the code passes the form rule and it is the server that refuses it. The toast
    // below is about the code being wrong or expired, not about its form.
    vm->setCode(u"000000"_s);
    vm->setPassword(u"another"_s);
    vm->setConfirmPassword(u"another"_s);
    ToastSpy toasts;
    waitTask(vm->submitNewPwd());
    QCOMPARE(toasts.texts(), QStringList{u"验证码错误或已过期"_s});
    QCOMPARE(m_rig.currentRoute()->location(), u"/login/findPwd"_s);
    QCOMPARE(vm->email(), kDemoEmail);
    QCOMPARE(vm->code(), u"000000"_s);
    QCOMPARE(vm->password(), u"another"_s);
    // The refused reset has left the old password in force.
    QVERIFY(signsIn(u"demo"_s, StandinServer::demoPassword()));
}

// Changes the password while signed in, then checks that the sign-in is wiped on three levels: the
// stored keys, the request headers and the old password on the server.
void TstPasswordPages::passwordChange()
{
    LogCapture log;
    const QString newPassword = u"changed pw 9"_s;
    signInDemo();
    UserData &prefs = UserData::instance();
    // Gives the sign-out something to wipe. "agreeProtocol" starts as false, so the true found at
    // the end must have been written during the change and is not a leftover.
    prefs.setStringValue(PrefKeys::myDefId, u"device-1"_s);
    prefs.setBoolValue(PrefKeys::agreeProtocol, false);
    prefs.setStringValue(PrefKeys::nickName, u"HY1"_s);
    EditPwdViewModel *vm = openEditPwd();
    QVERIFY(vm);
    QQuickItem *page = m_rig.currentPage();
    QCOMPARE(PageRig::visibleItem(page, u"emailText"_s)->property("text").toString(), kDemoEmail);

    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    QQuickItem *codeButton = PageRig::visibleItem(page, u"codeButton"_s);
    m_rig.click(codeButton);
    QVERIFY(vm->countdown()->counting());
    // Waits until the first request is on record, so that the second click falls within the
    // countdown and a count of 1 below means it was ignored.
    QTRY_COMPARE(m_rig.queriesTo(AccountRepository::kResetCodePath, since).size(), 1);
    m_rig.click(codeButton);
    QTRY_VERIFY(!m_rig.server.latestCode(kDemoEmail).isEmpty());
    const QUrlQuery asked = m_rig.queriesTo(AccountRepository::kResetCodePath, since).first();
    QCOMPARE(asked.queryItemValue(u"name"_s), u"demo"_s);
    // Fully decoded, so the comparison holds however the "@" was escaped in the query.
    QCOMPARE(asked.queryItemValue(u"email"_s, QUrl::FullyDecoded), kDemoEmail);
    QCOMPARE(m_rig.queriesTo(AccountRepository::kResetCodePath, since).size(), 1);
    // Unlike recovery, a code sent from this page is not announced by a toast.
    QVERIFY(toasts.texts().isEmpty()); // no result toast of its own

    m_rig.typeInto(PageRig::visibleItem(page, u"codeField"_s), m_rig.server.latestCode(kDemoEmail));
    m_rig.typeInto(PageRig::visibleItem(page, u"passwordField"_s), newPassword);
    m_rig.typeInto(PageRig::visibleItem(page, u"confirmPasswordField"_s), newPassword);
    m_rig.click(PageRig::visibleItem(page, u"confirmButton"_s));
    QTRY_VERIFY(m_rig.settled() && locations() == QStringList{u"/login/main"_s});
    QCOMPARE(toasts.texts(), QStringList{u"修改密码成功"_s});

    // Signed out: only "agreeProtocol" is left, true.
    const QSettings file(UserData::storeFilePath(), QSettings::IniFormat);
    // allKeys() is compared with the complete list, so any key that survives the sign-out fails
    // the case, including ones not set above.
    QCOMPARE(file.allKeys(), QStringList{PrefKeys::agreeProtocol.toString()});
    QCOMPARE(prefs.getBoolValue(PrefKeys::agreeProtocol), std::optional<bool>(true));
    QCOMPARE(prefs.getStringValue(PrefKeys::myDefId), QString());
    bool emptyHeader = false;
    // The header has to be present with an empty value; a header that was missing from the list
    // would not satisfy this.
    for (const auto &[key, value] : AppNet::instance().headers())
        emptyHeader = emptyHeader || (key == "Authorization" && value.isEmpty());
    QVERIFY(emptyHeader);
    const qint64 after = m_rig.server.lastSequence();
    QVERIFY(!signsIn(u"demo"_s, StandinServer::demoPassword()));
    // The first request after the mark is the sign-in with the old password. The server reports
    // its authorization as absent, so the emptied header sends no trace of the old token.
    QCOMPARE(m_rig.server.requests(after).first().toObject().value(u"authorization"_s).toString(), u"absent"_s);
    QVERIFY(signsIn(u"demo"_s, newPassword));
    QVERIFY(!log.containsPart(newPassword));
}

// The code is well formed but refused by the server, so this follows changePwd() past the form
// rules and shows that the sign-out depends on success.
void TstPasswordPages::failedChangeClearsNothing()
{
    signInDemo();
    EditPwdViewModel *vm = openEditPwd();
    QVERIFY(vm);
    vm->setCode(u"000000"_s);
    vm->setPassword(u"another"_s);
    vm->setConfirmPassword(u"another"_s);
    ToastSpy toasts;
    waitTask(vm->changePwd());
    // Two toasts in this order: the reason for the refusal, then the page's general failure text.
    // Recovery shows just the first in the same situation.
    QCOMPARE(toasts.texts(), (QStringList{u"验证码错误或已过期"_s, u"修改密码失败"_s}));
    QCOMPARE(UserData::instance().getStringValue(PrefKeys::token), u"stored-token"_s);
    QCOMPARE(UserData::instance().getStringValue(PrefKeys::displayId), u"demo"_s);
    QCOMPARE(m_rig.currentRoute()->location(), u"/login/editPwd"_s);
    QCOMPARE(vm->code(), u"000000"_s);
}

// Without an address the button is disabled, so a click gives neither a toast nor a countdown.
// That differs from a malformed address, where the button reacts with a toast.
void TstPasswordPages::noStoredAddress()
{
    signInDemo();
    UserData::instance().setStringValue(PrefKeys::email, QString());
    EditPwdViewModel *vm = openEditPwd();
    QVERIFY(vm);
    QVERIFY(!vm->codeButtonEnabled());
    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    m_rig.click(PageRig::visibleItem(m_rig.currentPage(), u"codeButton"_s));
    // Lets anything the click may have queued run before its absence is checked.
    QCoreApplication::processEvents();
    QVERIFY(!vm->countdown()->counting());
    QVERIFY(toasts.texts().isEmpty());
    QCOMPARE(m_rig.requestCount(AccountRepository::kResetCodePath, since), 0);
}

// Takes pictures of the three pages at a narrow and a wide size, each in a state worth seeing: the
// unknown-name line, filled passwords and a running countdown.
void TstPasswordPages::grabs()
{
    auto *first = PageRig::child<FinderFirstViewModel>(m_rig.open(u"/login/finderFirst"_s));
    QVERIFY(first);
    first->setInputAccount(u"nobody"_s);
    waitTask(first->checkUserAccountExist());
    QVERIFY(first->notRegistered());
    // The check has just raised a toast, which would otherwise be in the picture.
    ToastHost::instance().dismiss();
    QVERIFY(m_rig.grab(u"finder_first_390"_s));
    QVERIFY(m_rig.grab(u"finder_first_1280"_s, 1280, 800));

    FindPwdViewModel *vm = openFindPwd(QVariantMap{{u"displayId"_s, u"demo"_s}});
    QVERIFY(vm);
    vm->setEmail(kDemoEmail);
    vm->setPassword(u"secret"_s);
    vm->setConfirmPassword(u"secret"_s);
    // Switches the hiding of the confirmation alone, so the picture shows one password field in
    // each state.
    vm->changeConfirmPasswordHideValue();
    ToastHost::instance().dismiss();
    QVERIFY(m_rig.grab(u"find_pwd_390"_s));
    QVERIFY(m_rig.grab(u"find_pwd_1280"_s, 1280, 800));

    signInDemo();
    EditPwdViewModel *edit = openEditPwd();
    QVERIFY(edit);
    waitTask(edit->startTimer());
    // Waits for the first step, since until then the label still has its starting text and the
    // picture would not show a countdown.
    QTRY_COMPARE(edit->countdown()->label(), u"59s重新获取"_s);
    ToastHost::instance().dismiss();
    QVERIFY(m_rig.grab(u"edit_pwd_390"_s));
    QVERIFY(m_rig.grab(u"edit_pwd_1280"_s, 1280, 800));
}

QTEST_MAIN(TstPasswordPages)
#include "tst_password_pages.moc"
