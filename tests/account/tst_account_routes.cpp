#include "AccountTestSupport.h"

#include "support/StandinServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

// The stand-in's account and deletion routes, spoken to directly.
class TstAccountRoutes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void signIn_data();
    void signIn();
    void registrationCodeRules_data();
    void registrationCodeRules();
    void sendLimitPerAddress();
    void resetDoesNotTellWhoExists();
    void resetRevokesSessions();
    void changeEmailNeedsOwnCode();
    void profileEdits_data();
    void profileEdits();
    void avatarOnlyFromOwnResource();
    void deletionRules();

private:
    using Reply = StandinServer::Reply;
    // With an empty token no Authorization header goes out at all; the 401 checks depend on that
    // default.
    Reply post(const QString &path, const QJsonObject &body, const QString &token = {});
    Reply get(const QString &pathAndQuery, const QString &token = {});
    // A reply without an error object gives an empty string here, because missing JSON members
    // read as undefined. A comparison then fails normally instead of crashing.
    static QString errorCode(const Reply &r) { return r.json()[u"error"_s][u"code"_s].toString(); }
    static QString errorMessage(const Reply &r) { return r.json()[u"error"_s][u"message"_s].toString(); }
    QString registerUser(const QString &name, const QString &email, const QString &password);

    // Shared by all cases and created in initTestCase, so nothing may use it earlier. It is
    // destroyed together with the test object.
    std::unique_ptr<StandinServer> m_server;
};

void TstAccountRoutes::initTestCase()
{
    m_server = std::make_unique<StandinServer>();
    // Qt Test skips all cases when this check fails, and the server's output is then the only hint
    // at the cause.
    QVERIFY2(m_server->start(), qPrintable(m_server->output()));
}

// Qt Test calls this before each data row too, not only once per function. Without it the second
// row of registrationCodeRules would start with the codes and accounts left by the first.
void TstAccountRoutes::init()
{
    QVERIFY(m_server->reset());
}

TstAccountRoutes::Reply TstAccountRoutes::post(const QString &path, const QJsonObject &body, const QString &token)
{
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!token.isEmpty())
        headers.append({"Authorization", "Bearer " + token.toUtf8()});
    return m_server->send("POST", u"/api/podcast-management/"_s + path,
                          QJsonDocument(body).toJson(QJsonDocument::Compact), headers);
}

// The query is appended as given and nothing is escaped here, so callers pass a finished query
// string.
TstAccountRoutes::Reply TstAccountRoutes::get(const QString &pathAndQuery, const QString &token)
{
    return m_server->get(u"/api/podcast-management/"_s + pathAndQuery, token);
}

QString TstAccountRoutes::registerUser(const QString &name, const QString &email, const QString &password)
{
    if (get(u"account/send-register-code?email="_s + email).status != 200)
        return {};
    const Reply r = post(u"account/register"_s, {{u"name"_s, name}, {u"email"_s, email}, {u"password"_s, password},
                                                  {u"code"_s, m_server->latestCode(email)}});
    return r.status == 200 ? r.json()[u"accessToken"_s].toString() : QString();
}

// Rows with InvalidCredentials must also share one message, which signIn checks. A wrong password,
// an unknown name and the support account therefore cannot be told apart by the answer.
void TstAccountRoutes::signIn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    const QString demo = StandinServer::demoPassword();
    QTest::addRow("demo") << u"demo"_s << demo << 200 << QString();
    QTest::addRow("wrong password") << u"demo"_s << u"nope"_s << 400 << u"InvalidCredentials"_s;
    QTest::addRow("unknown name") << u"nobody"_s << demo << 400 << u"InvalidCredentials"_s;
    QTest::addRow("support account") << u"heyin-support"_s << demo << 400 << u"InvalidCredentials"_s;
    // An empty password is refused as malformed input before it counts as wrong credentials, hence
    // the other code.
    QTest::addRow("empty password") << u"demo"_s << QString() << 400 << u"ValidationError"_s;
    // The password is right and "demo" exists, so this row would give 200 if the server trimmed
    // names.
    QTest::addRow("name with blank is another name") << u"demo "_s << demo << 400 << u"InvalidCredentials"_s;
}

void TstAccountRoutes::signIn()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, code);
    const Reply r = post(u"account/login-by-name"_s, {{u"name"_s, name}, {u"password"_s, password}});
    QCOMPARE(r.status, status);
    if (status == 200) {
        const QString token = r.json()[u"accessToken"_s].toString();
        QVERIFY(token.size() >= 32);
        QCOMPARE(r.json()[u"podcastUser"_s][u"name"_s].toString(), name);
        // Having a long token proves little, so it is used once for a call that needs a session.
        QCOMPARE(get(u"account/get-mine-info"_s, token).status, 200);
    } else {
        QCOMPARE(errorCode(r), code);
        if (code == u"InvalidCredentials"_s)
            QCOMPARE(errorMessage(r), u"用户名或密码错误"_s);
    }
}

// Each row is only a keyword that registrationCodeRules branches on. "purpose" has no branch of
// its own and takes the final else, so a new keyword without a branch would silently run that
// scenario.
void TstAccountRoutes::registrationCodeRules_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addRow("right code") << u"right"_s;
    QTest::addRow("wrong code") << u"wrong"_s;
    QTest::addRow("reused code") << u"reused"_s;
    QTest::addRow("expired code") << u"expired"_s;
    QTest::addRow("right code on the sixth attempt") << u"sixth"_s;
    QTest::addRow("code of another purpose") << u"purpose"_s;
}

void TstAccountRoutes::registrationCodeRules()
{
    QFETCH(QString, scenario);
    const QString email = u"rules@example.com"_s;
    // The start is kept so that the expired scenario can set the clock relative to the moment the
    // code was requested.
    const QDateTime start = QDateTime::currentDateTime().addDays(1);
    QVERIFY(m_server->setClock(start));
    QCOMPARE(get(u"account/send-register-code?email="_s + email).status, 200);
    const QString code = m_server->latestCode(email);
    QCOMPARE(code.size(), 6);
    QJsonObject body{{u"name"_s, u"rules"_s}, {u"email"_s, email}, {u"password"_s, u"pw 1"_s}, {u"code"_s, code}};
    // Works on the shared body by reference: it replaces the code, while changes a scenario makes
    // to name or email beforehand go out as well.
    auto attempt = [&](const QString &c) {
        body[u"code"_s] = c;
        return post(u"account/register"_s, body);
    };
    // The generated code could itself be 000000. In that case 111111 is used, so the wrong code
    // differs from the right one in each run.
    const QString wrong = code == u"000000"_s ? u"111111"_s : u"000000"_s;
    Reply last;
    if (scenario == u"right"_s) {
        last = attempt(code);
        QCOMPARE(last.status, 200);
        // The code is in no answer, only in the outbox.
        QVERIFY(!last.body.contains(code.toUtf8()));
        // Leaves early, because the checks at the end expect a refusal.
        return;
    }
    if (scenario == u"wrong"_s) {
        last = attempt(wrong);
    } else if (scenario == u"reused"_s) {
        QCOMPARE(attempt(code).status, 200);
        // A fresh name rules out the taken name as the reason for the second refusal; address and
        // code stay the same.
        body[u"name"_s] = u"rules2"_s;
        last = attempt(code);
        QCOMPARE(last.status, 400); // the address is taken now, or the code used
    } else if (scenario == u"expired"_s) {
        // 10 * 60 + 1 is 601 seconds, one second past a lifetime of ten minutes.
        QVERIFY(m_server->setClock(start.addSecs(10 * 60 + 1)));
        last = attempt(code);
    } else if (scenario == u"sixth"_s) {
        // Five wrong attempts use up the code. The sixth brings the right one and still has to get
        // InvalidCode, which is what stops guessing.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(attempt(wrong).status, 400);
        last = attempt(code);
    } else {
        // A change-e-mail code for a free address does not register it.
        const QString other = u"purpose@example.com"_s;
        // Sending this kind of code needs a signed-in user, so newbie asks for it on behalf of the
        // free address.
        QCOMPARE(get(u"account/send-change-email-code?email="_s + other, m_server->tokenFor(u"user/newbie"_s)).status,
                 200);
        // The address must match the one the code was sent to; otherwise the refusal would say
        // nothing about the purpose.
        body[u"email"_s] = other;
        last = attempt(m_server->latestCode(other));
    }
    QCOMPARE(last.status, 400);
    // The reused scenario is left out because two rules can refuse it, and which one answers first
    // is not fixed here.
    if (scenario != u"reused"_s) {
        QCOMPARE(errorCode(last), u"InvalidCode"_s);
        QCOMPARE(errorMessage(last), u"验证码错误或已过期"_s);
    }
}

// Walks the clock through the limit: the first request at 0 s passes, a repeat gets 429, and at 61
// s the same address passes again. Another address is served in between, so the limit counts per
// address and not for the whole server.
void TstAccountRoutes::sendLimitPerAddress()
{
    const QDateTime start = QDateTime::currentDateTime().addDays(2);
    QVERIFY(m_server->setClock(start));
    QCOMPARE(get(u"account/send-register-code?email=limit@example.com"_s).status, 200);
    const Reply again = get(u"account/send-register-code?email=limit@example.com"_s);
    QCOMPARE(again.status, 429);
    QCOMPARE(errorMessage(again), u"发送过于频繁，请稍后再试"_s);
    QCOMPARE(get(u"account/send-register-code?email=other@example.com"_s).status, 200);
    QVERIFY(m_server->setClock(start.addSecs(61)));
    QCOMPARE(get(u"account/send-register-code?email=limit@example.com"_s).status, 200);
    // Two mails for three requests: the one answered with 429 sent nothing.
    QCOMPARE(m_server->outbox(u"limit@example.com"_s).size(), 2);

    QCOMPARE(get(u"account/send-register-code?email=not-an-address"_s).status, 400);
    QCOMPARE(errorMessage(get(u"account/send-register-code?email=demo@heyin.local"_s)), u"该邮箱已注册"_s);
}

// Asks for a reset code with a matching pair, with two existing accounts that do not belong
// together, and with an unknown user. The answers must be identical in status and whole body; only
// the outbox shows that just the matching pair got a mail.
void TstAccountRoutes::resetDoesNotTellWhoExists()
{
    const Reply match = get(u"account/send-password-reset-code?name=demo&email=demo@heyin.local"_s);
    const Reply mismatch = get(u"account/send-password-reset-code?name=demo&email=listener@heyin.local"_s);
    const Reply nobody = get(u"account/send-password-reset-code?name=nobody&email=nobody@example.com"_s);
    QCOMPARE(match.status, 200);
    QCOMPARE(mismatch.status, 200);
    QCOMPARE(nobody.status, 200);
    QCOMPARE(match.json(), mismatch.json());
    QCOMPARE(match.json(), nobody.json());
    QCOMPARE(m_server->outbox(u"demo@heyin.local"_s).size(), 1);
    QCOMPARE(m_server->outbox(u"listener@heyin.local"_s).size(), 0);
    QCOMPARE(m_server->outbox(u"nobody@example.com"_s).size(), 0);
    // The limit holds for unknown addresses too.
    QCOMPARE(get(u"account/send-password-reset-code?name=nobody&email=nobody@example.com"_s).status, 429);
    // A guessed code for a mismatched pair never passes.
    const Reply guess = post(u"account/reset-password"_s, {{u"name"_s, u"demo"_s}, {u"email"_s, u"listener@heyin.local"_s},
                                                          {u"password"_s, u"x"_s}, {u"code"_s, u"123456"_s}});
    // The same code as for a mistyped one, so this route does not reveal the mismatch either.
    QCOMPARE(errorCode(guess), u"InvalidCode"_s);
}

void TstAccountRoutes::resetRevokesSessions()
{
    const QString token = m_server->tokenFor(u"user/demo"_s);
    // Shows that the token works before the reset. Without this step the later 401 could come from
    // a token that was bad from the start.
    QCOMPARE(get(u"account/get-mine-info"_s, token).status, 200);
    QCOMPARE(get(u"account/send-password-reset-code?name=demo&email=demo@heyin.local"_s).status, 200);
    const Reply reset = post(u"account/reset-password"_s,
                             {{u"name"_s, u"demo"_s}, {u"email"_s, u"demo@heyin.local"_s}, {u"password"_s, u"new pw"_s},
                              {u"code"_s, m_server->latestCode(u"demo@heyin.local"_s)}});
    QCOMPARE(reset.status, 200);
    QCOMPARE(reset.json()[u"succeed"_s].toBool(), true);
    const Reply stale = get(u"account/get-mine-info"_s, token);
    QCOMPARE(stale.status, 401);
    QCOMPARE(errorMessage(stale), u"登录已过期，请重新登录"_s);
    // Both sign-ins are needed: the old password must stop working and the new one must have been
    // stored.
    QCOMPARE(post(u"account/login-by-name"_s, {{u"name"_s, u"demo"_s}, {u"password"_s, StandinServer::demoPassword()}}).status, 400);
    QCOMPARE(post(u"account/login-by-name"_s, {{u"name"_s, u"demo"_s}, {u"password"_s, u"new pw"_s}}).status, 200);
}

// Covers the path in order: no session, an address already taken, then a code requested by demo
// and tried by two users.
void TstAccountRoutes::changeEmailNeedsOwnCode()
{
    const QString demo = m_server->tokenFor(u"user/demo"_s);
    const QString listener = m_server->tokenFor(u"user/listener"_s);
    QCOMPARE(get(u"account/send-change-email-code?email=new@example.com"_s).status, 401);
    QCOMPARE(errorMessage(get(u"account/send-change-email-code?email=listener@heyin.local"_s, demo)), u"该邮箱已被使用"_s);
    QCOMPARE(get(u"account/send-change-email-code?email=new@example.com"_s, demo).status, 200);
    const QString code = m_server->latestCode(u"new@example.com"_s);
    // Another user cannot use demo's code.
    QCOMPARE(errorCode(post(u"account/change-email"_s, {{u"email"_s, u"new@example.com"_s}, {u"code"_s, code}}, listener)),
             u"InvalidCode"_s);
    // The same code still works for demo, so the failed try by listener did not use it up.
    const Reply ok = post(u"account/change-email"_s, {{u"email"_s, u"new@example.com"_s}, {u"code"_s, code}}, demo);
    QCOMPARE(ok.status, 200);
    QCOMPARE(ok.json()[u"succeed"_s].toBool(), true);
    QCOMPARE(get(u"account/get-mine-info"_s, demo).json()[u"email"_s].toString(), u"new@example.com"_s);
}

void TstAccountRoutes::profileEdits_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("member");
    // A QJsonValue column keeps the JSON type, so a row can send the text "1" where a number is
    // expected and be refused for its type alone.
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("status");
    QTest::addRow("gender 2") << u"account/change-gender"_s << u"gender"_s << QJsonValue(2) << 200;
    QTest::addRow("gender 3") << u"account/change-gender"_s << u"gender"_s << QJsonValue(3) << 400;
    QTest::addRow("gender text") << u"account/change-gender"_s << u"gender"_s << QJsonValue(u"1"_s) << 400;
    QTest::addRow("age 10") << u"account/change-age-range"_s << u"ageRange"_s << QJsonValue(10) << 200;
    QTest::addRow("age -1") << u"account/change-age-range"_s << u"ageRange"_s << QJsonValue(-1) << 400;
}

void TstAccountRoutes::profileEdits()
{
    QFETCH(QString, path);
    QFETCH(QString, member);
    QFETCH(QJsonValue, value);
    QFETCH(int, status);
    const QString token = m_server->tokenFor(u"user/newbie"_s);
    const Reply r = post(path, {{member, value}}, token);
    QCOMPARE(r.status, status);
    if (status == 200)
        QCOMPARE(r.json()[member], value);
    // Repeated without a token for good and bad values alike: the session is checked before the
    // value, so even gender 3 gives 401 here and not 400.
    QCOMPARE(post(path, {{member, value}}).status, 401);
}

void TstAccountRoutes::avatarOnlyFromOwnResource()
{
    const QString token = m_server->tokenFor(u"user/newbie"_s);
    const QString own = insertResource(*m_server, StandinServer::seedId(u"user/newbie"_s));
    const QString foreign = insertResource(*m_server, StandinServer::seedId(u"user/demo"_s));
    // An empty id would be refused anyway, and the check on the foreign resource would then pass
    // for the wrong reason.
    QVERIFY(!own.isEmpty() && !foreign.isEmpty());
    const Reply theirs = post(u"account/change-avatar"_s, {{u"avatarResourceId"_s, foreign}}, token);
    QCOMPARE(theirs.status, 400);
    // The text says the resource does not exist, although it does; a user learns nothing about
    // files of others.
    QCOMPARE(errorMessage(theirs), u"资源不存在"_s);
    QCOMPARE(post(u"account/change-avatar"_s, {{u"avatarResourceId"_s, u"not-an-id"_s}}, token).status, 400);
    const Reply mine = post(u"account/change-avatar"_s, {{u"avatarResourceId"_s, own}}, token);
    QCOMPARE(mine.status, 200);
    // The id followed by .png must end the address, which ties the answer to the posted resource.
    // The body is printed on failure.
    QVERIFY2(mine.json()[u"avatarFullUrl"_s].toString().endsWith(own + u".png"_s), mine.body.constData());
}

// One account goes through a whole request, and the order matters: refusals come first while
// nothing is pending, then the request, its duplicate, the preview and the withdrawal.
void TstAccountRoutes::deletionRules()
{
    const QString token = m_server->tokenFor(u"user/listener"_s);
    const QString password = StandinServer::demoPassword();
    // acceptTerms stays true, so a refusal with confirm set to false comes from that flag alone.
    const auto request = [&](const QString &pw, bool confirm) {
        return post(u"account-deletion/request"_s, {{u"passwordConfirmation"_s, pw}, {u"deletionReason"_s, u"r"_s},
                                                    {u"confirmDeletion"_s, confirm}, {u"acceptTerms"_s, true}}, token);
    };
    QCOMPARE(get(u"account-deletion/status"_s, token).status, 200);
    // No request is reported as 200 with an empty body, not as 404 or an empty object. Clients
    // must handle a body that does not parse.
    QVERIFY(get(u"account-deletion/status"_s, token).body.isEmpty());
    QCOMPARE(errorMessage(request(password, false)), u"请确认删除操作并同意相关条款"_s);
    const Reply wrong = request(u"wrong"_s, true);
    QCOMPARE(wrong.status, 400);
    QCOMPARE(errorCode(wrong), u"PasswordVerificationFailed"_s);
    QCOMPARE(errorMessage(wrong), u"密码验证失败"_s);
    // The password is right, so the refusal can only be about the missing request.
    QCOMPARE(errorMessage(post(u"account-deletion/cancel"_s, {{u"passwordConfirmation"_s, password}}, token)),
             u"没有可取消的删除请求"_s);

    const Reply made = request(password, true);
    QCOMPARE(made.status, 200);
    QCOMPARE(made.json()[u"status"_s].toString(), u"pending"_s);
    QCOMPARE(made.json()[u"remainingDays"_s].toInt(), 90);
    QCOMPARE(made.json()[u"canCancel"_s].toBool(), true);
    QCOMPARE(request(password, true).status, 409);
    // The refused duplicate left the first request in place: the status still carries its id.
    QCOMPARE(get(u"account-deletion/status"_s, token).json()[u"id"_s], made.json()[u"id"_s]);

    const Reply preview = get(u"account-deletion/preview"_s, token);
    QCOMPARE(preview.status, 200);
    QVERIFY(preview.json()[u"deletionWarnings"_s].isArray());
    QCOMPARE(preview.json()[u"userData"_s][u"username"_s].toString(), u"listener"_s);

    const Reply cancelled = post(u"account-deletion/cancel"_s,
                                 {{u"passwordConfirmation"_s, password}, {u"cancellationReason"_s, u"留下"_s}}, token);
    QCOMPARE(cancelled.status, 200);
    QCOMPARE(cancelled.json()[u"status"_s].toString(), u"cancelled"_s);
    // The answer describes the withdrawn request once more. Afterwards the status is empty again,
    // just as before any request.
    QCOMPARE(cancelled.json()[u"canCancel"_s].toBool(), false);
    QCOMPARE(cancelled.json()[u"cancellationReason"_s].toString(), u"留下"_s);
    QVERIFY(get(u"account-deletion/status"_s, token).body.isEmpty());
    QCOMPARE(get(u"account-deletion/status"_s).status, 401);
}

QTEST_MAIN(TstAccountRoutes)
#include "tst_account_routes.moc"
