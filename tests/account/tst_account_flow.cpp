/*
 * Drives the account calls from registration to a cancelled deletion and checks what comes back,
 * which toasts and login-page signals are raised, what the preferences hold and what the server
 * received. One server and one set of directories last for the whole run, while init() resets the
 * accounts and signs out before each test function and each data row. A call counts as signed in
 * only after the test has handed a token to AppNet, so the order of sign-in, token and query
 * matters. Time limits and day counts are passed by setting the server's clock, not by waiting.
 */
#include "../net/NetTestSupport.h"
#include "AccountTestSupport.h"

#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "bean/JsonReader.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "net/AppNet.h"
#include "repository/AccountRepository.h"
#include "support/AppSignIn.h"
#include "support/LogCapture.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"
#include "utils/AppUtils.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// AccountRepository against real accounts on the stand-in server.
class TstAccountFlow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // Qt Test runs these slots in the order declared. A slot ending in _data is not a test itself:
    // it supplies the rows for the slot of the same name.
    void registerToDeletionFlow();
    void signInFailures_data();
    void signInFailures();
    void changeEmailCodeTruthiness_data();
    void changeEmailCodeTruthiness();
    void changeEmailNeedsSucceed();
    void deletionRaises_data();
    void deletionRaises();
    void avatarIsStoredOnlyOnSuccess();
    void staleTokenAfterServerReset();

private:
    // Members are destroyed in reverse order, so the server goes before the directories.
    std::unique_ptr<TempAppDirs> m_dirs;
    std::unique_ptr<StandinServer> m_server;
    AccountRepository m_repo;
};

void TstAccountFlow::initTestCase()
{
    setupGlobalDebugPrint();
    // The directories are set up before the preferences store is first opened, and the base URL is
    // read only after the server has started. A failed start prints the server's own output.
    m_dirs = std::make_unique<TempAppDirs>();
    UserData::getInstance();
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->output()));
    AppNet::instance().setBaseUrl(m_server->baseUrl().toString());
}

void TstAccountFlow::init()
{
    // A failure here makes Qt Test skip the test function or row, so no test runs on leftovers of
    // the one before. The preferences are not cleared, so a test that depends on stored values has
    // to set them itself.
    QVERIFY(m_server->reset());
    signOutApp();
}

void TstAccountFlow::cleanupTestCase()
{
    // Unloads the store while the directories still exist; m_dirs goes only with the test object.
    UserData::instance().unloadForTesting();
}

void TstAccountFlow::registerToDeletionFlow()
{
    // Created first so that it covers each request of the flow up to the check of the log at the
    // end.
    LogCapture log;
    const QString name = u"flow user"_s;       // a blank inside: sent as typed
    const QString email = u"flow@example.com"_s;
    const QString password = u"first secret 1"_s;
    const QString newEmail = u"flow2@example.com"_s;
    const QString newPassword = u"second secret 2"_s;
    QDateTime clock = QDateTime::currentDateTime().addDays(3);
    QVERIFY(m_server->setClock(clock));
    // The clock is captured by reference, so the steps add up: 61 s after the first call, 122 s
    // after the second. The second one matters for newEmail, which is sent a code twice.
    const auto later = [&] {
        clock = clock.addSecs(61); // past the per-address send limit
        return m_server->setClock(clock);
    };

    // Register with a code from the outbox.
    QVERIFY(waitTask(m_repo.sendRegisterVerificationCodeToEmail(email)).succeed);
    QCOMPARE(waitTask(m_repo.checkUserAccountExist(name)).exist, false);
    // The code is read from the server only after the sending task has finished.
    const UserBean registered = waitTask(m_repo.registerAccount(name, email, password, m_server->latestCode(email)));
    QVERIFY(registered.hasUser());
    const QString firstToken = registered.accessTokenValue();
    QVERIFY(!firstToken.isEmpty());
    QCOMPARE(registered.podcastUser->nameValue(), name);
    QCOMPARE(waitTask(m_repo.checkUserAccountExist(name)).exist, true);
    // Saving fills the token and displayId preferences, and a fresh account has its name as
    // displayId. Handing the token to AppNet is a separate step, which the profile queries below
    // rely on.
    AppUtils::instance().saveUserDataToLocal(registered);
    AppNet::instance().addTokenToHead(firstToken);
    QCOMPARE(UserData::instance().getStringValue(PrefKeys::token), firstToken);
    QCOMPARE(UserData::instance().getStringValue(PrefKeys::displayId), name);

    // Profile and its edits.
    const UserInfoBean me = waitTask(m_repo.queryMeInfo());
    QCOMPARE(me.idValue(), registered.podcastUser->idValue());
    QCOMPARE(me.emailValue(), email);
    // Shows that the capture really sees network lines; without this the secrecy check at the end
    // could pass on an empty log.
    QVERIFY(log.containsPart(u"Response from /api/podcast-management/account/get-mine-info: "_s));
    QCOMPARE(waitTask(m_repo.changeUserGender({{u"gender"_s, 1}})).gender, 1);
    QCOMPARE(waitTask(m_repo.editUserAgeRange({{u"ageRange"_s, 4}})).ageRange, 4);

    // E-mail change with a code.
    QVERIFY(later());
    QVERIFY(waitTask(m_repo.sendVerificationCodeByChangeEmailAddress(newEmail)));
    QVERIFY(waitTask(m_repo.changeEmailAddress({{u"email"_s, newEmail}, {u"code"_s, m_server->latestCode(newEmail)}})));
    QCOMPARE(waitTask(m_repo.queryMeInfo()).emailValue(), newEmail);

    // Password reset with a code; the old sign-in ends.
    QVERIFY(later());
    QVERIFY(waitTask(m_repo.findPwdSendVerificationToEmail(name, newEmail)).succeed);
    QVERIFY(waitTask(m_repo.resetPwdForAccount(name, newEmail, m_server->latestCode(newEmail), newPassword)).succeed);
    // The spies start after the reset, so they count only what the stale query causes. The first
    // token is still in use here, and the query answers with an empty record instead of throwing.
    QSignalSpy loginPage(&AppNet::instance(), &AppNet::loginPageRequested);
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    const UserInfoBean stale = waitTask(m_repo.queryMeInfo());
    QVERIFY(!stale.id);
    QCOMPARE(loginPage.size(), 1);
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), u"登录已过期，请重新登录"_s);

    // The old password no longer works, the new one does.
    QVERIFY(!waitTask(m_repo.loginApp({{u"name"_s, name}, {u"password"_s, password}})).hasUser());
    const UserBean signedIn = waitTask(m_repo.loginApp({{u"name"_s, name}, {u"password"_s, newPassword}}));
    QVERIFY(signedIn.hasUser());
    const QString secondToken = signedIn.accessTokenValue();
    // The reset ended the first token, so the deletion calls need this one.
    AppNet::instance().addTokenToHead(secondToken);

    // Deletion: request, the day count on the server clock, cancel.
    QVERIFY(!waitTask(m_repo.getDeletionStatus()));
    const AccountDeletionRequestBean request = waitTask(m_repo.requestAccountDeletion(newPassword, u"不再使用"_s));
    QVERIFY(!request.idValue().isEmpty());
    QCOMPARE(request.status, std::optional(AccountDeletionStatus::pending));
    // A new request has 90 days left. The clock is then set to ten days after the server's own
    // requestedAt, not the local clock variable, so exactly 90 - 10 = 80 days remain.
    QCOMPARE(request.remainingDays, std::optional<qint64>(90));
    QVERIFY(request.requestedAt);
    QVERIFY(m_server->setClock(request.requestedAt->addDays(10)));
    const auto status = waitTask(m_repo.getDeletionStatus());
    QVERIFY(status);
    QCOMPARE(status->idValue(), request.idValue());
    QCOMPARE(status->remainingDays, std::optional<qint64>(80));
    const auto preview = waitTask(m_repo.getDeletionPreview());
    QVERIFY(preview && preview->deletionWarnings);
    const AccountDeletionRequestBean cancelled = waitTask(m_repo.cancelAccountDeletion(newPassword, u"还想用"_s));
    QCOMPARE(cancelled.status, std::optional(AccountDeletionStatus::cancelled));
    QCOMPARE(cancelled.canCancel, std::optional<bool>(false));
    // A cancelled request is no longer reported: the status is empty again, as before the request.
    QVERIFY(!waitTask(m_repo.getDeletionStatus()));

    // Nothing secret reached the log.
    for (const QString &line : log.lines()) {
        // Both passwords, both tokens and both addresses are looked for in each captured line; the
        // user name is not among them.
        for (const QString &secret : {password, newPassword, firstToken, secondToken, email, newEmail})
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }
}

void TstAccountFlow::signInFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("toast");
    // A wrong password and an unknown name get the same text. The last row uses the right
    // password, so the trailing blank alone causes the refusal, which shows that the name is not
    // trimmed on the way.
    QTest::addRow("wrong password") << u"demo"_s << u"wrong"_s << u"用户名或密码错误"_s;
    QTest::addRow("unknown name") << u"nobody"_s << StandinServer::demoPassword() << u"用户名或密码错误"_s;
    QTest::addRow("name with trailing blank") << u"demo "_s << StandinServer::demoPassword() << u"用户名或密码错误"_s;
}

void TstAccountFlow::signInFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, toast);
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    // Marks the place in the server's request log, so that requests(since) returns only what this
    // row sent.
    const qint64 since = m_server->lastSequence();
    const UserBean user = waitTask(m_repo.loginApp({{u"name"_s, name}, {u"password"_s, password}}));
    QCOMPARE(user, UserBean{});
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), toast);
    // The name travels exactly as typed.
    const QJsonArray log = m_server->requests(since);
    // Exactly one request: a refused sign-in is not tried again. The log keeps the body as text,
    // hence the second JSON parse.
    QCOMPARE(log.size(), 1);
    const QJsonObject body =
        QJsonDocument::fromJson(log.at(0).toObject().value(u"body"_s).toString().toUtf8()).object();
    QCOMPARE(body.value(u"name"_s).toString(), name);
}

void TstAccountFlow::changeEmailCodeTruthiness_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<bool>("expected");
    const QString json = u"application/json; charset=utf-8"_s;
    // Only an empty JSON string counts as failure. Even false, an object with succeed false and an
    // empty body count as sent, because the content is not interpreted any further.
    QTest::addRow("empty JSON text") << u"\"\""_s << json << false;
    QTest::addRow("boolean false") << u"false"_s << json << true;
    QTest::addRow("object") << u"{\"succeed\":false}"_s << json << true;
    QTest::addRow("empty body") << QString() << json << true;
    QTest::addRow("plain text") << u"sent"_s << u"text/plain"_s << true;
}

void TstAccountFlow::changeEmailCodeTruthiness()
{
    QFETCH(QString, body);
    QFETCH(QString, contentType);
    QFETCH(bool, expected);
    QVERIFY(m_server->canned(u"GET"_s, AccountRepository::kChangeEmailCodePath, 200, body.toUtf8(), contentType));
    QCOMPARE(waitTask(m_repo.sendVerificationCodeByChangeEmailAddress(u"x@example.com"_s)), expected);
}

void TstAccountFlow::changeEmailNeedsSucceed()
{
    // Unlike VerificationBean, which reads a missing succeed as false, this call raises a type
    // error for "{}". The canned answer has to be used up by the first call, or the second one
    // below would throw too.
    QVERIFY(m_server->canned(u"POST"_s, AccountRepository::kChangeEmailPath, 200, "{}"));
    QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                             waitTask(m_repo.changeEmailAddress({{u"email"_s, u"a@b.cn"_s}, {u"code"_s, u"1"_s}})));
    // A failed request is false, not an exception.
    QCOMPARE(waitTask(m_repo.changeEmailAddress({{u"email"_s, u"a@b.cn"_s}, {u"code"_s, u"1"_s}})), false);
}

void TstAccountFlow::deletionRaises_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("contains");
    // In the second row nothing is pending either, yet the password error comes back, so the
    // password is checked before the request is looked up. The third row needs the right password
    // to get that far.
    QTest::addRow("request, wrong password") << false << u"wrong"_s << u"密码验证失败"_s;
    QTest::addRow("cancel, wrong password") << true << u"wrong"_s << u"密码验证失败"_s;
    QTest::addRow("cancel, nothing to cancel") << true << StandinServer::demoPassword() << u"没有可取消的删除请求"_s;
}

void TstAccountFlow::deletionRaises()
{
    QFETCH(bool, cancel);
    QFETCH(QString, password);
    QFETCH(QString, contains);
    signInAs(*m_server, u"user/listener"_s);
    // Caught by hand because the text is checked as well: it has to carry both the server's reason
    // and the status 400.
    try {
        if (cancel)
            (void)waitTask(m_repo.cancelAccountDeletion(password, u"r"_s));
        else
            (void)waitTask(m_repo.requestAccountDeletion(password, u"r"_s));
        QFAIL("expected an exception");
    } catch (const AppError &e) {
        QVERIFY2(e.message().contains(contains), qPrintable(e.message()));
        QVERIFY2(e.message().contains(u"400"_s), qPrintable(e.message()));
    }
}

void TstAccountFlow::avatarIsStoredOnlyOnSuccess()
{
    UserData &store = UserData::instance();
    // Known values are stored first, so the checks can tell "left alone" from "overwritten".
    store.setStringValue(PrefKeys::avatar, u"old"_s);
    store.setStringValue(PrefKeys::id, u"kept-id"_s);
    signInAs(*m_server, u"user/newbie"_s);
    // Someone else's picture: refused, nothing stored.
    const QString foreign = insertResource(*m_server, StandinServer::seedId(u"user/demo"_s));
    QVERIFY(!waitTask(m_repo.editUserIcon({{u"avatarResourceId"_s, foreign}})).id);
    QCOMPARE(store.getStringValue(PrefKeys::avatar), u"old"_s);
    QCOMPARE(store.getStringValue(PrefKeys::id), u"kept-id"_s);

    const QString own = insertResource(*m_server, StandinServer::seedId(u"user/newbie"_s));
    const UserInfoBean updated = waitTask(m_repo.editUserIcon({{u"avatarResourceId"_s, own}}));
    // insertResource stores the file name as the id plus ".png", so the URL has to end in exactly
    // that.
    QVERIFY(updated.avatarFullUrlValue().endsWith(own + u".png"_s));
    QCOMPARE(store.getStringValue(PrefKeys::avatar), updated.avatarFullUrlValue());
    // A successful change stores the id and displayId along with the avatar, replacing "kept-id".
    QCOMPARE(store.getStringValue(PrefKeys::id), StandinServer::seedId(u"user/newbie"_s));
    QCOMPARE(store.getStringValue(PrefKeys::displayId), u"newbie"_s);
}

void TstAccountFlow::staleTokenAfterServerReset()
{
    const UserBean user = waitTask(m_repo.loginApp({{u"name"_s, u"demo"_s}, {u"password"_s, StandinServer::demoPassword()}}));
    QVERIFY(user.hasUser());
    AppNet::instance().addTokenToHead(user.accessTokenValue());
    QVERIFY(waitTask(m_repo.queryMeInfo()).id);
    // The reset makes the server forget the token while the client goes on sending it. The query
    // then gives a record without an id and asks for the login page once.
    QVERIFY(m_server->reset());
    QSignalSpy loginPage(&AppNet::instance(), &AppNet::loginPageRequested);
    QVERIFY(!waitTask(m_repo.queryMeInfo()).id);
    QCOMPARE(loginPage.size(), 1);
}

// The .moc include below is needed because a class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TstAccountFlow)
#include "tst_account_flow.moc"
