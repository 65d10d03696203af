// The account form rules, the code countdown, and the sign-in page in the app
// window against the stand-in server.
#include "AccountPageRig.h"

#include "base/EventBus.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/Navigator.h"
#include "support/AppSignIn.h"
#include "support/LogCapture.h"
#include "support/Recorders.h"
#include "support/TaskWait.h"
#include "vm/common/AccountFormRules.h"
#include "vm/common/CodeCountdown.h"
#include "vm/login/LoginViewModel.h"

#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// Result slot for a navigation that ends later. It is held by shared_ptr because the coroutine
// that fills it can outlast the test function that opened the page.
struct Outcome
{
    bool done = false;
    QVariant value;
};

// Both parameters are taken by value so that they live in the coroutine frame. QCoro tasks start
// at once and run on after their handle is dropped, so callers may ignore the returned task and
// poll `out->done`.
QCoro::Task<> collect(QCoro::Task<QVariant> task, std::shared_ptr<Outcome> out)
{
    out->value = co_await std::move(task);
    // Set after the value, so whoever sees `done` can read the result.
    out->done = true;
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The cases share one rig and one UserData store, and Qt Test runs them in the order they are
// declared. State can therefore carry over, which is why several cases compare the token with its
// earlier value instead of expecting it to be empty. Page cases open the sign-in page through
// openLogin(), then poll loginViewModel() until the page is there.
class TstLoginPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void emailRule_data();
    void emailRule();
    void codeRule_data();
    void codeRule();
    void countdown();
    void emptyInputsSendNothing_data();
    void emptyInputsSendNothing();
    void passwordKeepsTwentyCharacters();
    void signInStoresAndAnnounces();
    void wrongPasswordKeepsOnePage();
    void emptyTokenIsAFailure();
    void onlyPageLandsOnHome();

private:
    std::shared_ptr<Outcome> openLogin();
    LoginViewModel *loginViewModel() const;
    QQuickItem *currentPage() const;
    int loginPagesOpen() const;
    QString topLocation() const;

    static QQuickItem *findNamed(QQuickItem *root, const QString &name) { return PageRig::visibleItem(root, name); }

    AccountPageRig m_rig;
};

void TstLoginPage::initTestCase()
{
    // A failure here makes Qt Test skip all the cases, so the server's own output goes into the
    // message.
    QVERIFY2(m_rig.start(), qPrintable(m_rig.server.output()));
}

void TstLoginPage::init()
{
    QVERIFY(m_rig.reset());
}

// Several cases end with the sign-in page still open. Going back to "/" and waiting for a depth of
// 1 keeps that page out of the next case's stack, where it would upset loginPagesOpen() and
// topLocation().
void TstLoginPage::cleanup()
{
    NavigateUtils::instance().pushNamedAndRemoveUntil(u"/"_s);
    QTRY_COMPARE(NavigateUtils::instance().navigator()->depth(), 1);
}

void TstLoginPage::cleanupTestCase()
{
    m_rig.stop();
}

// The rule is looser than real addresses: "A@B..CN" passes with two dots in a row. What it insists
// on is an ending of at least two letters, so ".c" and ".c1" fail while ".cn" passes.
void TstLoginPage::emailRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addRow("plain") << u"listener@example.com"_s << true;
    QTest::addRow("symbols before @") << u"a.b_c%d+e-f@x-y.cn"_s << true;
    QTest::addRow("capitals") << u"A@B..CN"_s << true;
    QTest::addRow("one letter after the dot") << u"a@b.c"_s << false;
    QTest::addRow("digit after the dot") << u"a@b.c1"_s << false;
    QTest::addRow("blank") << u"a b@c.cn"_s << false;
    QTest::addRow("Chinese") << u"张@c.cn"_s << false;
    // Guards the end anchor: in a Perl-style pattern a plain `$` also matches just before a final
    // line break, which would let this text through.
    QTest::addRow("trailing line break") << u"a@b.cn\n"_s << false;
    QTest::addRow("no at sign") << u"ab.cn"_s << false;
    QTest::addRow("empty") << QString() << false;
}

void TstLoginPage::emailRule()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(AccountFormRules::isEmail(text), valid);
}

// Letters count as well as digits; the length must be exactly six, so five and seven both fail.
void TstLoginPage::codeRule_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("valid");
    QTest::addRow("six letters") << u"abcdef"_s << true;
    QTest::addRow("six digits") << u"123456"_s << true;
    QTest::addRow("five digits") << u"12345"_s << false;
    QTest::addRow("seven digits") << u"1234567"_s << false;
}

void TstLoginPage::codeRule()
{
    QFETCH(QString, code);
    QFETCH(bool, valid);
    QCOMPARE(AccountFormRules::isCode(code), valid);
    // Does not depend on the row. It pins that the comparison of the two passwords respects case.
    QVERIFY(!AccountFormRules::passwordsMatch(u"Secret"_s, u"secret"_s));
}

// Runs a full countdown at a shortened interval: 60 steps of 5 ms take about 0.3 s, far below the
// 5 s limit of the wait.
void TstLoginPage::countdown()
{
    CodeCountdown countdown;
    countdown.setInterval(5);
    QStringList labels;
    // The signal can fire without a new text, so a label is recorded just when it differs from the
    // last one. The exact indexes below depend on that.
    connect(&countdown, &CodeCountdown::changed, this, [&] {
        if (labels.isEmpty() || labels.constLast() != countdown.label())
            labels << countdown.label();
    });
    QCOMPARE(countdown.label(), u"获取验证码"_s);
    QVERIFY(countdown.isIdle());
    countdown.start();
    QVERIFY(countdown.counting());
    QVERIFY(!countdown.isIdle()); // taps are refused from the start on
    countdown.start();            // during the first interval: nothing changes
    // The value is still 60 during the first interval, so the second start() has neither restarted
    // nor advanced it.
    QCOMPARE(countdown.value(), 60);
    QTRY_VERIFY_WITH_TIMEOUT(!countdown.counting(), 5000);
    QCOMPARE(labels.first(), u"获取验证码"_s);
    QCOMPARE(labels.at(1), u"59s重新获取"_s);
    QCOMPARE(labels.at(59), u"1s重新获取"_s);
    QCOMPARE(labels.last(), u"重新获取"_s);
    // One first label, 59 labels from "59s" down to "1s", and the closing one: 1 + 59 + 1 = 61.
    // "59s" is therefore at index 1 and "1s" at index 59.
    QCOMPARE(labels.size(), 61);
    // The value is back at 60 after the end, but the label is not back at its first text: it now
    // offers to send the code again.
    QCOMPARE(countdown.value(), 60);
    QVERIFY(countdown.isIdle());
    countdown.start(); // a new countdown after a full one
    QVERIFY(countdown.counting());
    countdown.stop();
}

// Starts the navigation and returns without waiting. `done` turns true when the page is closed
// with a result, so a case can tell a page that still waits from one that has finished. The
// coroutine keeps its own reference, so the return value may be ignored.
std::shared_ptr<Outcome> TstLoginPage::openLogin()
{
    auto out = std::make_shared<Outcome>();
    collect(NavigateUtils::instance().pushNamed(u"/login/main"_s), out);
    return out;
}

QQuickItem *TstLoginPage::currentPage() const
{
    return m_rig.currentPage();
}

// Looks at the current page alone and gives null when that page has no such model. The cases use
// it both to wait for the sign-in page and to wait for it to go.
LoginViewModel *TstLoginPage::loginViewModel() const
{
    QQuickItem *page = currentPage();
    return page ? page->findChild<LoginViewModel *>() : nullptr;
}

// An empty stack gives an empty string, which matches no route.
QString TstLoginPage::topLocation() const
{
    RouteEntry *top = NavigateUtils::instance().navigator()->current();
    return top ? top->location() : QString();
}

// Counts over the whole stack, since a second sign-in page could also lie below the top one.
int TstLoginPage::loginPagesOpen() const
{
    int count = 0;
    for (RouteEntry *entry : NavigateUtils::instance().navigator()->pages())
        count += entry->location() == u"/login/main"_s;
    return count;
}

void TstLoginPage::emptyInputsSendNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("toast");
    QTest::addRow("no name") << QString() << u"secret"_s << u"未输入账号"_s;
    QTest::addRow("no password") << u"demo"_s << QString() << u"未输入密码"_s;
    // With both inputs missing the name is reported, so the name is checked first and one toast is
    // enough.
    QTest::addRow("neither") << QString() << QString() << u"未输入账号"_s;
}

void TstLoginPage::emptyInputsSendNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, toast);
    openLogin();
    LoginViewModel *vm = nullptr;
    QTRY_VERIFY((vm = loginViewModel()));
    ToastRecorder toasts;
    // Taken before the attempt, so that requests made while the page was opening are left out of
    // the search.
    const qint64 since = m_rig.server.lastSequence();
    vm->setUserName(name);
    vm->setPassword(password);
    waitTask(vm->loginApp());
    QCOMPARE(toasts.texts, QStringList{toast});
    // A sign-in request would be on its way by now: watched for a while.
    const auto signInSent = [&] {
        for (const QJsonValue &request : m_rig.server.requests(since))
            if (request.toObject().value(u"path"_s).toString().contains(u"login-by-name"_s))
                return true;
        return false;
    };
    // qWaitFor() returns as soon as the condition holds, so the full 200 ms pass just when no
    // request was seen.
    QVERIFY(!QTest::qWaitFor(signInSent, 200));
    for (const QJsonValue &request : m_rig.server.requests(since))
        QVERIFY(!request.toObject().value(u"path"_s).toString().contains(u"login-by-name"_s));
}

// Types 26 letters and expects the first 20, "a" to "t". The text goes through the real field,
// because the limit is tested as the user meets it and not through setPassword().
void TstLoginPage::passwordKeepsTwentyCharacters()
{
    openLogin();
    LoginViewModel *vm = nullptr;
    QTRY_VERIFY((vm = loginViewModel()));
    QQuickItem *field = findNamed(currentPage(), u"passwordField"_s);
    QVERIFY(field);
    m_rig.typeInto(field, u"abcdefghijklmnopqrstuvwxyz"_s);
    QCOMPARE(vm->password(), u"abcdefghijklmnopqrst"_s);
    QCOMPARE(field->property("text").toString(), u"abcdefghijklmnopqrst"_s);
    // The field shows one bullet for each kept character, so the masked text has the same length
    // of 20.
    QCOMPARE(field->property("displayText").toString(), QString(20, QChar(0x2022)));
}

void TstLoginPage::signInStoresAndAnnounces()
{
    LogCapture log;
    int events = 0;
    // The listener writes into this function's locals: it must end with them,
    // not live on with the test object into the later sign-ins.
    QObject listener;
    EventBus::instance().on<LoginStateChangedEvent>(&listener, [&](const LoginStateChangedEvent &event) {
        // The weight of 100 tells the two kinds of event apart in one number: a sign-in followed
        // by a sign-out would give 101, two sign-ins 2. The expected 1 means a single sign-in and
        // no sign-out.
        events += event.isLoggedIn ? 1 : 100;
    });
    ToastRecorder toasts;
    auto opener = openLogin();
    LoginViewModel *vm = nullptr;
    QTRY_VERIFY((vm = loginViewModel()));
    QTRY_VERIFY(m_rig.settled());
    QVERIFY(m_rig.grab(u"login_390"_s));
    QVERIFY(m_rig.grab(u"login_1280"_s, 1280, 800));

    // Typed into the real fields; blanks inside the name travel as typed.
    m_rig.typeInto(findNamed(currentPage(), u"userNameField"_s), u"demo"_s);
    m_rig.typeInto(findNamed(currentPage(), u"passwordField"_s), StandinServer::demoPassword());
    QCOMPARE(vm->userName(), u"demo"_s);
    QQuickItem *button = findNamed(currentPage(), u"loginButton"_s);
    QVERIFY(button);
    m_rig.click(button);
    QTRY_VERIFY(opener->done);
    // The page closes with true, which is how the code that opened it learns that the sign-in
    // worked.
    QCOMPARE(opener->value, QVariant(true));
    QTRY_COMPARE(toasts.texts.count(u"登录成功"_s), 1);
    QTRY_COMPARE(events, 1);

    UserData &prefs = UserData::instance();
    const QString token = prefs.getStringValue(PrefKeys::token);
    QVERIFY(!token.isEmpty());
    QCOMPARE(prefs.getStringValue(PrefKeys::displayId), u"demo"_s);
    QVERIFY(!prefs.getStringValue(PrefKeys::nickName).isEmpty());
    // The nickname has to come from the account's profile; a copy of the typed name would fail
    // here.
    QVERIFY(prefs.getStringValue(PrefKeys::nickName) != u"demo"_s);
    // Looks at the store file directly instead of asking UserData. contains() checks that the key
    // is present, so a profile field with an empty value still counts.
    const QSettings file(UserData::storeFilePath(), QSettings::IniFormat);
    for (const QStringView key : {PrefKeys::token, PrefKeys::avatar, PrefKeys::displayId, PrefKeys::nickName,
                                  PrefKeys::identityUserId, PrefKeys::id, PrefKeys::gender, PrefKeys::email,
                                  PrefKeys::ageRange})
        QVERIFY2(file.contains(key.toString()), qPrintable(key.toString()));
    const QFile::Permissions mode = QFileInfo(UserData::storeFilePath()).permissions();
    QVERIFY(mode.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    // Masks out the owner bits and expects nothing to remain: group and others get no access to a
    // file that holds the token.
    QCOMPARE(mode & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                     | QFile::ExeOther),
             QFile::Permissions());

    // The next request carries the new token.
    const qint64 since = m_rig.server.lastSequence();
    NavigateUtils::instance().navigator()->push(u"/home/me"_s);
    QTRY_VERIFY(!m_rig.server.requests(since).isEmpty());
    bool bearer = false;
    // One request with the token is enough. The server's record describes the header in words, so
    // the token itself does not appear in the comparison.
    for (const QJsonValue &request : m_rig.server.requests(since))
        bearer = bearer || request.toObject().value(u"authorization"_s).toString() == u"bearer(valid)"_s;
    QVERIFY(bearer);

    // Neither secret reaches the log.
    QVERIFY(!log.containsPart(StandinServer::demoPassword()));
    QVERIFY(!log.containsPart(token));
    // The store does hold the token, but the password must not be written there.
    QVERIFY(!fileBytes(UserData::storeFilePath()).contains(StandinServer::demoPassword().toUtf8()));
}

void TstLoginPage::wrongPasswordKeepsOnePage()
{
    // Only the token tells a sign-in: the me tab may still be rewriting the
    // profile keys after the previous case's sign-in.
    const auto storedSignIn = [] { return UserData::instance().getStringValue(PrefKeys::token); };
    const QString before = storedSignIn();
    auto opener = openLogin();
    LoginViewModel *vm = nullptr;
    QTRY_VERIFY((vm = loginViewModel()));
    ToastRecorder toasts;
    vm->setUserName(u"demo"_s);
    vm->setPassword(u"wrong password"_s);
    waitTask(vm->loginApp());
    QCOMPARE(toasts.texts, QStringList{u"用户名或密码错误"_s});
    QCOMPARE(storedSignIn(), before);
    // The navigation is still pending, so the page stayed open for another try.
    QVERIFY(!opener->done);

    // A 401 to the sign-in itself opens no second sign-in page.
    QVERIFY(m_rig.server.failNext(u"POST"_s, u"/api/podcast-management/account/login-by-name"_s, 401));
    waitTask(vm->loginApp());
    // A second page would come from the REST client's 401 rule: watched for a while.
    QVERIFY(!QTest::qWaitFor([&] { return loginPagesOpen() > 1; }, 200));
    QCOMPARE(loginPagesOpen(), 1);
    QCOMPARE(vm->userName(), u"demo"_s); // the inputs stay
    QCOMPARE(storedSignIn(), before);
}

void TstLoginPage::emptyTokenIsAFailure()
{
    const auto storedSignIn = [] { return UserData::instance().getStringValue(PrefKeys::token); };
    int events = 0;
    QObject listener; // ends the listener with `events`
    EventBus::instance().on<LoginStateChangedEvent>(&listener, [&](const LoginStateChangedEvent &) { ++events; });
    const QString before = storedSignIn();
    // The reply is a 200 with an account in it and just the token empty. Together with the correct
    // password below, this leaves the empty token as the sole reason to fail.
    QVERIFY(m_rig.server.canned(u"POST"_s, u"/api/podcast-management/account/login-by-name"_s, 200,
                             R"({"accessToken":"","podcastUser":{"name":"demo","id":"u1"}})"));
    auto opener = openLogin();
    LoginViewModel *vm = nullptr;
    QTRY_VERIFY((vm = loginViewModel()));
    ToastRecorder toasts;
    vm->setUserName(u"demo"_s);
    vm->setPassword(StandinServer::demoPassword());
    waitTask(vm->loginApp());
    QCOMPARE(toasts.texts, QStringList{u"登录失败，请稍后重试"_s});
    QCOMPARE(storedSignIn(), before);
    // An event could be delivered after loginApp() has finished, so the case watches for a while
    // before it settles on zero.
    QVERIFY(!QTest::qWaitFor([&] { return events > 0; }, 200));
    QCOMPARE(events, 0);
    QVERIFY(!opener->done);
    QCOMPARE(loginPagesOpen(), 1);
}

void TstLoginPage::onlyPageLandsOnHome()
{
    // The close icon on the only page: home.
    QTRY_VERIFY(!loginViewModel());
    // Clears the stack below the sign-in page, so closing it has no page to return to.
    NavigateUtils::instance().pushNamedAndRemoveUntil(u"/login/main"_s);
    QTRY_VERIFY(loginViewModel());
    QTRY_VERIFY(m_rig.settled());
    QQuickItem *close = findNamed(currentPage(), u"closeButton"_s);
    QVERIFY(close);
    m_rig.click(close);
    QTRY_COMPARE(topLocation(), u"/"_s);

    // A successful sign-in on the only page: home too. The page closed above
    // must be gone before the new one is looked up.
    QTRY_VERIFY(m_rig.settled());
    QTRY_VERIFY(!loginViewModel());
    NavigateUtils::instance().pushNamedAndRemoveUntil(u"/login/main"_s);
    QTRY_VERIFY(m_rig.settled());
    // The page is destroyed during this case. QPointer turns null when that happens, which makes
    // the later check possible; a plain pointer would dangle.
    QPointer<LoginViewModel> vm;
    QTRY_VERIFY((vm = loginViewModel()));
    vm->setUserName(u"listener"_s);
    vm->setPassword(StandinServer::demoPassword());
    // As the page's button does: the sign-in runs on, the page goes with it.
    vm->login();
    QTRY_COMPARE(topLocation(), u"/"_s);
    QTRY_VERIFY(!vm);
    QCOMPARE(NavigateUtils::instance().navigator()->depth(), 1);
    QVERIFY(!UserData::instance().getStringValue(PrefKeys::token).isEmpty());
}

// The class is declared in this .cpp, so the moc output has to be included after it; without that
// include its Q_OBJECT members are undefined when linking.
QTEST_MAIN(TstLoginPage)
#include "tst_login_page.moc"
