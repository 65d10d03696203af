// The e-mail change and account deletion pages in the app window against the
// stand-in server.
#include "AccountPageRig.h"

#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/Navigator.h"
#include "repository/AccountRepository.h"
#include "support/AppSignIn.h"
#include "support/FailOnWarnings.h"
#include "support/LogCapture.h"
#include "support/TaskWait.h"
#include "vm/mine/AccountDeletionViewModel.h"
#include "vm/mine/EditEmailViewModel.h"

#include <QJsonDocument>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Stored on the device before each case and compared afterwards, to show that refused changes and
// deletion requests leave the stored address alone.
const QString kDeletionEmail = u"demo@heyin.local"_s;

// Gives an empty string both for a missing or hidden item and for an item with empty text. A match
// with non-empty text therefore also proves that the item is visible.
QString visibleText(QQuickItem *root, const QString &name)
{
    QQuickItem *item = PageRig::visibleItem(root, name);
    return item ? item->property("text").toString() : QString();
}

} // namespace

class TstEmailDeletionPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void emailCodeButton_data();
    void emailCodeButton();
    void emailChange();
    void emailChangeRefused_data();
    void emailChangeRefused();
    void failureMapping_data();
    void failureMapping();
    void statusParse_data();
    void statusParse();
    void dates();
    void pendingBar_data();
    void pendingBar();
    void deletionRequestAndCancel();
    void deletionQueriesFail();
    void statusStates_data();
    void statusStates();

private:
    // Opens the page and waits until its first queries are over. Returns null when there is no
    // view model or loading does not end in time, so callers check the result. Canned or failing
    // answers have to be set up before the call, since the page asks while it opens.
    QQuickItem *openDeletion();
    // Searches from the window's content item, because dialogs and toasts are not children of the
    // page.
    QQuickItem *overlayItem(const QString &name) const
    {
        return PageRig::visibleItem(m_rig.window()->contentItem(), name);
    }
    QStringList locations() const { return NavigateUtils::instance().navigator()->locations(); }
    // No dialog left, its closing fade included (its dim would take the next click).
    bool dialogsGone() const
    {
        // The popup class is private to Qt Quick Controls, so it is matched by name instead of by
        // a cast.
        const QList<QObject *> all = m_rig.window()->findChildren<QObject *>();
        return std::none_of(all.begin(), all.end(), [](QObject *o) { return o->inherits("QQuickPopup"); });
    }

    // One window and one server serve all cases; init brings both back to a known state.
    AccountPageRig m_rig;
};

void TstEmailDeletionPages::initTestCase()
{
    QVERIFY2(m_rig.start(), qPrintable(m_rig.server.output()));
}

void TstEmailDeletionPages::init()
{
    // Stands first, so that warnings raised during the reset and the sign-in count as well.
    failOnAnyWarning();
    QVERIFY(m_rig.reset());
    signInAs(m_rig.server);
    // emailChange stores another address on the device. Setting it again here keeps cases
    // independent of their order.
    UserData::instance().setStringValue(PrefKeys::email, kDeletionEmail);
}

void TstEmailDeletionPages::cleanupTestCase()
{
    m_rig.stop();
}

QQuickItem *TstEmailDeletionPages::openDeletion()
{
    QQuickItem *page = m_rig.open(u"/mine/account-deletion"_s);
    auto *vm = PageRig::child<AccountDeletionViewModel>(page);
    if (!vm || !QTest::qWaitFor([&] { return !vm->loading(); }))
        return nullptr;
    return page;
}

void TstEmailDeletionPages::emailCodeButton_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("fault");
    // Toasts in the order they appear. Where the server refuses, its own message comes first and
    // the page's general text second.
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<bool>("counting");
    QTest::addColumn<int>("sent");
    QTest::addRow("empty: nothing at all") << QString() << QString() << QStringList() << false << 0;
    QTest::addRow("no at sign") << u"new.example.com"_s << QString() << QStringList{u"邮箱规则不匹配"_s} << false << 0;
    QTest::addRow("sent") << u"new@example.com"_s << QString() << QStringList{u"验证码已发送，如未收到请检查垃圾箱"_s}
                          << true << 1;
    // The answer is a 200 with an empty JSON string, which the page must still report as a
    // failure. The request counts as sent and the countdown runs.
    QTest::addRow("empty-text answer") << u"new@example.com"_s << u"emptyText"_s
                                       << QStringList{u"验证码发送失败，请尝试更换邮箱"_s} << true << 1;
    QTest::addRow("address in use") << u"listener@heyin.local"_s << QString()
                                    << QStringList{u"该邮箱已被使用"_s, u"验证码发送失败，请尝试更换邮箱"_s} << true << 1;
}

void TstEmailDeletionPages::emailCodeButton()
{
    QFETCH(QString, email);
    QFETCH(QString, fault);
    QFETCH(QStringList, toasts);
    QFETCH(bool, counting);
    QFETCH(int, sent);
    QQuickItem *page = m_rig.open(u"/mine/editEmail"_s);
    auto *vm = PageRig::child<EditEmailViewModel>(page);
    QVERIFY(vm);
    QCOMPARE(vm->title(), u"更换邮箱号码 "_s);
    // Set before the tap, or the real route would answer. The raw string holds just two quote
    // characters, which is a JSON empty string.
    if (fault == u"emptyText"_s)
        QVERIFY(m_rig.server.canned(u"GET"_s, AccountRepository::kChangeEmailCodePath, 200, R"("")"));
    if (!email.isEmpty())
        m_rig.typeInto(PageRig::visibleItem(page, u"emailField"_s), email);
    // Spy and sequence number are taken after the page has opened, so only what the tap causes is
    // counted.
    ToastSpy shown;
    const qint64 since = m_rig.server.lastSequence();
    m_rig.click(PageRig::visibleItem(page, u"codeButton"_s));
    QCOMPARE(vm->countdown()->counting(), counting); // at once, before any answer
    QTRY_COMPARE(shown.texts().size(), toasts.size());
    // Waiting for the size alone would pass at once in the row that expects no toast, and would
    // miss one too many in the others. One more round of events gives a surplus toast the chance
    // to show up.
    QCoreApplication::processEvents();
    QCOMPARE(shown.texts(), toasts);
    // Holds in the counting rows too: the label has not changed yet right after the tap.
    QCOMPARE(vm->countdown()->label(), u"获取验证码"_s);
    QCOMPARE(m_rig.requestCount(AccountRepository::kChangeEmailCodePath, since), sent);
    if (counting) {
        // The countdown runs on whatever the answer; taps meanwhile send nothing.
        m_rig.click(PageRig::visibleItem(page, u"codeButton"_s));
        QCoreApplication::processEvents();
        QVERIFY(vm->countdown()->counting());
        // Still the one request from the first tap, even in the rows where the answer was a
        // failure.
        QCOMPARE(m_rig.requestCount(AccountRepository::kChangeEmailCodePath, since), 1);
    }
}

// Plays the whole change through the page with the code from the outbox, then checks its effect in
// three places: the navigation stack, the address stored on the device and the profile read back
// from the server.
void TstEmailDeletionPages::emailChange()
{
    LogCapture log;
    const QString email = u"moved@example.com"_s;
    QVERIFY(m_rig.open(u"/mine/editProfile"_s)); // the page the form returns to
    QQuickItem *page = m_rig.open(u"/mine/editEmail"_s);
    QVERIFY(page);
    QStringList toastsOver;
    QObject context; // the connection ends with this case
    connect(&ToastHost::instance(), &ToastHost::toastRequested, &context, [&](const QString &text) {
        // Records the location together with the text, so that the order of leaving the page and
        // showing the toast can be checked later.
        toastsOver << text + u"@"_s + NavigateUtils::instance().navigator()->current()->location();
    });
    m_rig.typeInto(PageRig::visibleItem(page, u"emailField"_s), email);
    m_rig.click(PageRig::visibleItem(page, u"codeButton"_s));
    // The tap returns before the server has handled the request, so the code must be waited for.
    QTRY_VERIFY(!m_rig.server.latestCode(email).isEmpty());
    const QString code = m_rig.server.latestCode(email);
    m_rig.typeInto(PageRig::visibleItem(page, u"codeField"_s), code);
    // Removes the toast about the sent code, which would otherwise be in the pictures.
    ToastHost::instance().dismiss();
    QVERIFY(m_rig.grab(u"edit_email_390"_s));
    QVERIFY(m_rig.grab(u"edit_email_1280"_s, 1280, 800));
    m_rig.click(PageRig::visibleItem(page, u"nextButton"_s));
    // The exact stack is compared: the form has been popped and the profile page was not opened a
    // second time.
    QTRY_VERIFY(m_rig.settled() && locations() == (QStringList{u"/"_s, u"/mine/editProfile"_s}));
    QTRY_COMPARE(toastsOver.size(), 2);
    // The success text appears only once the profile page is current again. The first of the two
    // toasts belongs to the sent code.
    QCOMPARE(toastsOver.last(), u"修改成功@/mine/editProfile"_s);
    QCOMPARE(UserData::instance().getStringValue(PrefKeys::email), email);
    AccountRepository repository;
    // Asks the server itself, since the stored value alone could have been changed without it.
    QCOMPARE(waitTask(repository.queryMeInfo()).emailValue(), email);
    // The code must not reach the log, not even as part of a logged request.
    QVERIFY(!log.containsPart(code));
}

void TstEmailDeletionPages::emailChangeRefused_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("cannedFalse");
    QTest::addColumn<QStringList>("toasts");
    // No code has been requested after the reset, so 000000 cannot be right by chance.
    QTest::addRow("wrong code") << u"moved@example.com"_s << u"000000"_s << false
                                << QStringList{u"验证码错误或已过期"_s};
    // A 200 that says succeed is false has no server message to show, and the page adds none of
    // its own.
    QTest::addRow("succeed false: no message") << u"moved@example.com"_s << u"123456"_s << true << QStringList();
    // The page does not check the fields here. The empty form goes out and the toast is the
    // server's refusal.
    QTest::addRow("both empty: sent all the same") << QString() << QString() << false
                                                   << QStringList{u"邮箱格式不正确"_s};
}

// Sets the view model directly and waits for its task, so the result is complete when the checks
// start and no clicks are involved.
void TstEmailDeletionPages::emailChangeRefused()
{
    QFETCH(QString, email);
    QFETCH(QString, code);
    QFETCH(bool, cannedFalse);
    QFETCH(QStringList, toasts);
    auto *vm = PageRig::child<EditEmailViewModel>(m_rig.open(u"/mine/editEmail"_s));
    QVERIFY(vm);
    if (cannedFalse)
        QVERIFY(m_rig.server.canned(u"POST"_s, AccountRepository::kChangeEmailPath, 200, R"({"succeed":false})"));
    vm->setEmail(email);
    vm->setCode(code);
    ToastSpy shown;
    const qint64 since = m_rig.server.lastSequence();
    waitTask(vm->changeEmailToService());
    QCOMPARE(shown.texts(), toasts);
    const QJsonArray log = m_rig.server.requests(since);
    // Exactly one request: a refusal is not repeated, and no profile query follows it.
    QCOMPARE(log.size(), 1);
    // The server's log keeps the request body as text, so it has to be parsed a second time.
    const QJsonObject body =
        QJsonDocument::fromJson(log.first().toObject().value(u"body"_s).toString().toUtf8()).object();
    QCOMPARE(body.value(u"email"_s).toString(), email);
    // The value may be empty, but the member must be sent all the same.
    QVERIFY(body.contains(u"code"_s));
    QCOMPARE(m_rig.currentRoute()->location(), u"/mine/editEmail"_s);
    QCOMPARE(UserData::instance().getStringValue(PrefKeys::email), kDeletionEmail);
}

// Each row gives one error text and the two messages made from it. Withdrawal knows fewer cases:
// the user and terms errors end in its general text, while password, network and session errors
// read the same in both.
void TstEmailDeletionPages::failureMapping_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("cancel");
    const QString password = u"密码输入错误，请重新输入您的登录密码"_s;
    const QString user = u"用户信息异常，请联系客服处理"_s;
    const QString terms = u"请确认删除操作并同意相关条款"_s;
    const QString network = u"网络连接失败，请检查网络后重试"_s;
    const QString auth = u"身份验证失败，请重新登录后再试"_s;
    const QString requestElse = u"操作失败，请稍后重试"_s;
    const QString cancelElse = u"取消删除失败，请稍后重试"_s;
    QTest::addRow("server's password text") << u"密码验证失败"_s << password << password;
    QTest::addRow("PASSWORD in capitals") << u"Wrong PASSWORD"_s << password << password;
    // Counts as a password error although it looks like a session error; "Unauthorized" further
    // down gets the session text. Changing the order or the words of the match can easily swap
    // these two.
    QTest::addRow("authentication") << u"Authentication required"_s << password << password;
    // Both words are required. With only one of them, as in the next row, the text falls through
    // to the general message.
    QTest::addRow("不存在 and 实体") << u"实体不存在"_s << user << cancelElse;
    QTest::addRow("不存在 without 实体 falls through") << u"记录不存在"_s << requestElse << cancelElse;
    QTest::addRow("Entity not found") << u"Entity not found"_s << user << cancelElse;
    QTest::addRow("PodcastUser") << u"PodcastUser missing"_s << user << cancelElse;
    QTest::addRow("acceptTerms") << u"AcceptTerms must be true"_s << terms << cancelElse;
    QTest::addRow("timeout") << u"Operation timeout"_s << network << network;
    QTest::addRow("connection refused") << u"Connection refused"_s << network << network;
    QTest::addRow("403") << u"HTTP 403"_s << auth << auth;
    QTest::addRow("unauthorized") << u"Unauthorized"_s << auth << auth;
    QTest::addRow("anything else") << u"服务器内部错误"_s << requestElse << cancelElse;
}

void TstEmailDeletionPages::failureMapping()
{
    QFETCH(QString, error);
    QFETCH(QString, request);
    QFETCH(QString, cancel);
    QCOMPARE(AccountDeletionViewModel::requestFailureText(error), request);
    QCOMPARE(AccountDeletionViewModel::cancelFailureText(error), cancel);
}

// Covers numbers and names for the status. An unknown number such as 7 and a name in other
// capitals both become pending, while a missing status stays absent in the bean and is only
// displayed as pending.
void TstEmailDeletionPages::statusParse_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("status"); // -1: absent
    QTest::addColumn<QString>("title");
    QTest::addRow("2") << QByteArray(R"({"id":"r","status":2})") << int(AccountDeletionStatus::completed)
                       << u"账户已删除"_s;
    QTest::addRow("cancelled") << QByteArray(R"({"id":"r","status":"cancelled"})")
                               << int(AccountDeletionStatus::cancelled) << u"删除请求已取消"_s;
    QTest::addRow("Cancelled: names are exact") << QByteArray(R"({"id":"r","status":"Cancelled"})")
                                                << int(AccountDeletionStatus::pending) << u"删除请求已提交"_s;
    QTest::addRow("7") << QByteArray(R"({"id":"r","status":7})") << int(AccountDeletionStatus::pending)
                       << u"删除请求已提交"_s;
    QTest::addRow("missing: shown as pending") << QByteArray(R"({"id":"r"})") << -1 << u"删除请求已提交"_s;
}

void TstEmailDeletionPages::statusParse()
{
    QFETCH(QByteArray, json);
    QFETCH(int, status);
    QFETCH(QString, title);
    const AccountDeletionRequestBean bean = AccountDeletionRequestBean::fromJson(QJsonDocument::fromJson(json).object());
    // -1 stands for an empty optional, so that a missing status can be told from a parsed one in
    // the same column.
    QCOMPARE(bean.status ? int(*bean.status) : -1, status);
    // The page reads the same answer the same way.
    QVERIFY(m_rig.server.canned(u"GET"_s, AccountRepository::kDeletionStatusPath, 200, json));
    QQuickItem *page = openDeletion();
    QVERIFY(page);
    QCOMPARE(visibleText(page, u"statusTitle"_s), title);
}

void TstEmailDeletionPages::dates()
{
    // Goes through the bean's own JSON parser, so parsing and formatting are tested together.
    const auto parsed = [](const char *text) {
        return AccountDeletionRequestBean::fromJson(QJsonObject{{u"requestedAt"_s, QString::fromLatin1(text)}})
            .requestedAt;
    };
    // The day is taken in the offset written in the text. In UTC this moment is already 04:30 on 6
    // March, so any conversion to UTC would give the wrong date.
    QCOMPARE(AccountDeletionViewModel::formatDate(parsed("2026-03-05T23:30:00-05:00")), u"2026-03-05"_s);
    // Seven fraction digits must parse, and the last second of the year must not be rounded up
    // into the next day.
    QCOMPARE(AccountDeletionViewModel::formatDate(parsed("2026-12-31T23:59:59.1234567+08:00")), u"2026-12-31"_s);
    // A text that is no date ends up like a missing one: both show the word for unknown.
    QCOMPARE(AccountDeletionViewModel::formatDate(parsed("yesterday")), u"未知"_s);
    QCOMPARE(AccountDeletionViewModel::formatDate(std::nullopt), u"未知"_s);
}

void TstEmailDeletionPages::pendingBar_data()
{
    QTest::addColumn<QString>("days"); // JSON member text, empty: absent
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("text");
    QTest::addRow("absent") << QString() << 0.0 << u"剩余 90 天"_s;
    QTest::addRow("90") << u"90"_s << 0.0 << u"剩余 90 天"_s;
    QTest::addRow("45") << u"45"_s << 0.5 << u"剩余 45 天"_s;
    QTest::addRow("0: full") << u"0"_s << 1.0 << u"剩余 0 天"_s;
    QTest::addRow("beyond 90: kept empty") << u"120"_s << 0.0 << u"剩余 120 天"_s;
    QTest::addRow("below 0: kept full") << u"-3"_s << 1.0 << u"剩余 -3 天"_s;
}

void TstEmailDeletionPages::pendingBar()
{
    QFETCH(QString, days);
    QFETCH(double, progress);
    QFETCH(QString, text);
    // Built as text so that the absent row really leaves the member out instead of sending null or
    // 0.
    const QString json = days.isEmpty() ? u"{\"id\":\"r\",\"status\":0}"_s
                                        : u"{\"id\":\"r\",\"status\":0,\"remainingDays\":"_s + days + u"}"_s;
    QVERIFY(m_rig.server.canned(u"GET"_s, AccountRepository::kDeletionStatusPath, 200, json.toUtf8()));
    QQuickItem *page = openDeletion();
    QVERIFY(page);
    auto *vm = PageRig::child<AccountDeletionViewModel>(page);
    QCOMPARE(vm->pendingProgress(), progress);
    QCOMPARE(visibleText(page, u"remainingText"_s), text);
    QQuickItem *bar = PageRig::visibleItem(page, u"progressBar"_s);
    QQuickItem *track = PageRig::visibleItem(page, u"progressTrack"_s);
    QVERIFY(bar && track);
    // Compares with the track's real width, so the check does not depend on the window size.
    QCOMPARE(bar->width(), track->width() * progress);
}

// Runs one page through its whole life: the form, a wrong password, a cancelled confirmation, the
// pending view and the withdrawal. Later steps rely on what earlier ones left behind, such as the
// ticked box, the entered reason and the single toast spy.
void TstEmailDeletionPages::deletionRequestAndCancel()
{
    LogCapture log;
    const QString wrong = u"not my password"_s;
    const QString reason = u"不再使用"_s;
    QQuickItem *page = openDeletion();
    QVERIFY(page);
    auto *vm = PageRig::child<AccountDeletionViewModel>(page);
    QVERIFY(!vm->hasRequest());
    QVERIFY(PageRig::visibleItem(page, u"deletionForm"_s));
    QVERIFY(!PageRig::visibleItems(page, u"warningLine"_s).isEmpty());
    QVERIFY(visibleText(page, u"warningLine"_s).startsWith(u"• "_s));
    QVERIFY(!PageRig::visibleItem(page, u"passwordCheck"_s));
    ToastHost::instance().dismiss();
    QVERIFY(m_rig.grab(u"deletion_form_390"_s));
    QVERIFY(m_rig.grab(u"deletion_form_1280"_s, 1280, 800));

    // The button needs both the box and a password.
    QQuickItem *submit = PageRig::visibleItem(page, u"submitButton"_s);
    QQuickItem *terms = PageRig::visibleItem(page, u"termsBox"_s);
    QQuickItem *password = PageRig::visibleItem(page, u"passwordField"_s);
    QQuickItem *reasonField = PageRig::visibleItem(page, u"reasonField"_s);
    // The form can be longer than the window, and a click only reaches what is in view.
    PageRig::scrollIntoView(submit);
    m_rig.click(terms);
    QVERIFY(vm->acceptTerms());
    QVERIFY(!submit->isEnabled());
    // Unticked again, so that the password can be tried without the box before both are given
    // together.
    m_rig.click(terms);
    QVERIFY(!vm->acceptTerms());
    m_rig.typeInto(password, u" "_s); // a blank counts
    QVERIFY(PageRig::visibleItem(page, u"passwordCheck"_s));
    QVERIFY(!submit->isEnabled());
    m_rig.click(terms);
    QVERIFY(submit->isEnabled());

    // A wrong password: the server's message, then the page's own.
    password->setProperty("text", QString());
    m_rig.typeInto(password, wrong);
    reasonField->setProperty("text", reason);
    ToastSpy toasts;
    m_rig.click(submit);
    // The submit button only opens the confirmation; the request goes out with the button inside
    // it.
    QTRY_VERIFY(overlayItem(u"confirmButton"_s));
    m_rig.click(overlayItem(u"confirmButton"_s));
    QTRY_COMPARE(toasts.texts().size(), 2);
    QCOMPARE(toasts.texts(), (QStringList{u"密码验证失败"_s, u"密码输入错误，请重新输入您的登录密码"_s}));
    QTRY_VERIFY(dialogsGone());
    QVERIFY(!vm->hasRequest());
    // The failure is logged with status and server text. The end of the case checks that the
    // password itself is in no log line.
    QVERIFY(log.containsPart(u"删除账户失败: 400 Bad Request: 密码验证失败"_s));

    // "取消" in the last confirmation sends nothing.
    password->setProperty("text", QString());
    m_rig.typeInto(password, StandinServer::demoPassword());
    qint64 since = m_rig.server.lastSequence();
    m_rig.click(submit);
    QTRY_VERIFY(overlayItem(u"cancelButton"_s));
    m_rig.click(overlayItem(u"cancelButton"_s));
    QTRY_VERIFY(dialogsGone());
    QCOMPARE(m_rig.requestCount(AccountRepository::kDeletionRequestPath, since), 0);

    // The right one: the pending view.
    const QDate dayBefore = QDate::currentDate();
    m_rig.click(submit);
    QTRY_VERIFY(overlayItem(u"confirmButton"_s));
    m_rig.click(overlayItem(u"confirmButton"_s));
    QTRY_VERIFY(vm->hasRequest());
    QCOMPARE(toasts.texts().last(), u"删除请求已提交，账户将在90天后删除"_s);
    QTRY_VERIFY(PageRig::visibleItem(page, u"deletionStatus"_s));
    QCOMPARE(visibleText(page, u"statusTitle"_s), u"删除请求已提交"_s);
    QCOMPARE(visibleText(page, u"remainingText"_s), u"剩余 90 天"_s);
    QCOMPARE(PageRig::visibleItem(page, u"progressBar"_s)->width(), 0.0);
    QList<QQuickItem *> values = PageRig::visibleItems(page, u"infoValue"_s);
    // Three rows, because a reason was given: the request date comes first and the reason last.
    // Without a reason there are two, as statusStates shows.
    QCOMPARE(values.size(), 3);
    // The request date is the day it was sent (either side of a midnight).
    const QString requested = values[0]->property("text").toString();
    QVERIFY2(requested == dayBefore.toString(Qt::ISODate) || requested == QDate::currentDate().toString(Qt::ISODate),
             qPrintable(requested));
    // The exact date is not compared, only that the server sent one that could be read.
    QVERIFY(values[1]->property("text").toString() != u"未知"_s);
    QCOMPARE(values[2]->property("text").toString(), reason);
    QVERIFY(PageRig::visibleItem(page, u"cancelCard"_s));
    QCOMPARE(UserData::instance().getStringValue(PrefKeys::email), kDeletionEmail); // nothing changed on the device

    // Withdrawal: a password is needed first.
    QTRY_VERIFY(dialogsGone());
    PageRig::scrollIntoView(PageRig::visibleItem(page, u"cancelRequestButton"_s));
    m_rig.click(PageRig::visibleItem(page, u"cancelRequestButton"_s));
    QTRY_VERIFY(overlayItem(u"confirmCancelButton"_s));
    since = m_rig.server.lastSequence();
    m_rig.click(overlayItem(u"confirmCancelButton"_s));
    // Checked without waiting: the empty password is refused on the spot, the dialog stays open
    // and nothing is sent.
    QCOMPARE(toasts.texts().last(), u"请输入密码"_s);
    QVERIFY(overlayItem(u"confirmCancelButton"_s));
    QCOMPARE(m_rig.requestCount(AccountRepository::kDeletionCancelPath, since), 0);
    m_rig.typeInto(overlayItem(u"cancelPasswordField"_s), StandinServer::demoPassword());
    m_rig.click(overlayItem(u"confirmCancelButton"_s));
    QTRY_VERIFY(!vm->hasRequest());
    QCOMPARE(toasts.texts().last(), u"删除请求已成功取消"_s);
    QTRY_VERIFY(PageRig::visibleItem(page, u"deletionForm"_s));
    QVERIFY(!PageRig::visibleItems(page, u"warningLine"_s).isEmpty());
    // The pointer dates from before the request, so the form item must stay alive while the
    // pending view is shown.
    QCOMPARE(reasonField->property("text").toString(), reason); // the form keeps its entries
    QVERIFY(vm->acceptTerms());
    QVERIFY(!log.containsPart(StandinServer::demoPassword()));
    QVERIFY(!log.containsPart(wrong));
}

void TstEmailDeletionPages::deletionQueriesFail()
{
    // A failed status query: the form, and the preview is asked for.
    QVERIFY(m_rig.server.failNext(u"GET"_s, AccountRepository::kDeletionStatusPath, 500));
    qint64 since = m_rig.server.lastSequence();
    QQuickItem *page = openDeletion();
    QVERIFY(page);
    QVERIFY(PageRig::visibleItem(page, u"deletionForm"_s));
    QCOMPARE(m_rig.requestCount(AccountRepository::kDeletionPreviewPath, since), 1);
    QVERIFY(PageRig::visibleItem(page, u"warningsBox"_s));

    // A failed preview: no warning box.
    QVERIFY(m_rig.server.failNext(u"GET"_s, AccountRepository::kDeletionPreviewPath, 500));
    // A second opening, this time with a working status query and a failed preview: the form must
    // still be usable without its warnings.
    page = openDeletion();
    QVERIFY(page);
    QVERIFY(PageRig::visibleItem(page, u"deletionForm"_s));
    QVERIFY(!PageRig::visibleItem(page, u"warningsBox"_s));

    // No server to reach for the request itself.
    auto *vm = PageRig::child<AccountDeletionViewModel>(page);
    // The address is shared by the whole application, so until it is put back all requests of the
    // app go nowhere.
    AppNet::instance().setBaseUrl(u"http://127.0.0.1:1"_s);
    ToastSpy toasts;
    waitTask(vm->requestDeletion(StandinServer::demoPassword(), QString()));
    // Restored before the checks, because a failed check leaves the function at once and would
    // skip it.
    AppNet::instance().setBaseUrl(m_rig.server.baseUrl().toString());
    QCOMPARE(toasts.texts().last(), u"网络连接失败，请检查网络后重试"_s);
    QVERIFY(!vm->hasRequest());
}

// The bar belongs to the pending state alone. The cancel card needs pending and canCancel
// together: the processing row sends canCancel as true and still gets no card. An empty reason
// counts as none, which leaves two rows instead of three.
void TstEmailDeletionPages::statusStates_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("bar");
    QTest::addColumn<bool>("cancelCard");
    QTest::addColumn<int>("infoRows");
    QTest::addRow("pending") << QByteArray(R"({"id":"r","status":"pending","remainingDays":30,"canCancel":true,)"
                                           R"("requestedAt":"2026-01-02T10:00:00+08:00",)"
                                           R"("scheduledDeletionAt":"2026-04-02T10:00:00+08:00","deletionReason":"太忙了"})")
                             << u"删除请求已提交"_s << true << true << 3;
    QTest::addRow("pending without cancel flag") << QByteArray(R"({"id":"r","status":0})") << u"删除请求已提交"_s
                                                 << true << false << 2;
    QTest::addRow("processing") << QByteArray(R"({"id":"r","status":1,"canCancel":true,"deletionReason":""})")
                                << u"正在处理删除"_s << false << false << 2;
    QTest::addRow("completed") << QByteArray(R"({"id":"r","status":2,"statusDescription":"服务器的说明"})")
                               << u"账户已删除"_s << false << false << 2;
    QTest::addRow("cancelled") << QByteArray(R"({"id":"r","status":"cancelled"})") << u"删除请求已取消"_s << false
                               << false << 2;
    QTest::addRow("failed") << QByteArray(R"({"id":"r","status":4})") << u"删除失败"_s << false << false << 2;
}

void TstEmailDeletionPages::statusStates()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, title);
    QFETCH(bool, bar);
    QFETCH(bool, cancelCard);
    QFETCH(int, infoRows);
    QVERIFY(m_rig.server.canned(u"GET"_s, AccountRepository::kDeletionStatusPath, 200, json));
    QQuickItem *page = openDeletion();
    QVERIFY(page);
    QCOMPARE(visibleText(page, u"statusTitle"_s), title);
    // Both directions are checked: an item that should be hidden fails the row just like one that
    // is missing.
    QCOMPARE(PageRig::visibleItem(page, u"progressBar"_s) != nullptr, bar);
    QCOMPARE(PageRig::visibleItem(page, u"cancelCard"_s) != nullptr, cancelCard);
    QCOMPARE(PageRig::visibleItems(page, u"infoValue"_s).size(), infoRows);
    if (json.contains("statusDescription"))
        QCOMPARE(visibleText(page, u"statusDescription"_s), u"服务器的说明"_s);
    // The first info value is the request date; rows that do not send one must show the word for
    // unknown.
    if (json.contains("requestedAt"))
        QCOMPARE(PageRig::visibleItems(page, u"infoValue"_s).first()->property("text").toString(), u"2026-01-02"_s);
    else
        QCOMPARE(PageRig::visibleItems(page, u"infoValue"_s).first()->property("text").toString(), u"未知"_s);
    // The row name becomes part of the picture's name, with blanks replaced: "pending without
    // cancel flag" gives deletion_pending_without_cancel_flag_390.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
    // An earlier row's toast fades out before the grab.
    ToastHost::instance().dismiss();
    QTRY_VERIFY(!PageRig::visibleItem(m_rig.window()->contentItem(), u"toastBox"_s));
    QVERIFY(m_rig.grab(u"deletion_"_s + tag + u"_390"_s));
    QVERIFY(m_rig.grab(u"deletion_"_s + tag + u"_1280"_s, 1280, 800));
}

QTEST_MAIN(TstEmailDeletionPages)
#include "tst_email_deletion_pages.moc"
