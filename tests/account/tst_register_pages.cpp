// Registration and the two onboarding pages in the app window against the
// stand-in server.
#include "AccountPageRig.h"

#include "base/EventBus.h"
#include "base/UrlLauncherUtils.h"
#include "bean/PodcastBean.h"
#include "bean/RecommendHotTagBean.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/Navigator.h"
#include "repository/AccountRepository.h"
#include "support/AppSignIn.h"
#include "support/FailOnWarnings.h"
#include "support/FakeUrlLauncher.h"
#include "support/LogCapture.h"
#include "support/TaskWait.h"
#include "vm/login/FavoriteTagsViewModel.h"
#include "vm/login/RecSubProgramViewModel.h"
#include "vm/login/RegisterViewModel.h"

#include <QJsonDocument>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

// Receives the chosen interest tags as a tagIds array; the tag cases count requests to this path
// and compare that array.
const QString kTagsPath = u"/api/podcast-management/flutter-home/create-podcast-user-tags"_s;
// Completed with a programme id and "/subscribe" to name the one request that subscribePills()
// makes fail.
const QString kSubscribeStem = u"/api/podcast-management/podcast/"_s;

// The bodies of the logged requests to `path`, parsed.
QList<QJsonValue> bodiesTo(StandinServer &server, const QString &path, qint64 since)
{
    // One element is added per matching request, so size() doubles as a request count. A body that
    // is not JSON, or has no tagIds, still adds an Undefined value, which is not equal to an empty
    // array.
    QList<QJsonValue> out;
    for (const QJsonValue &value : server.requests(since)) {
        const QJsonObject entry = value.toObject();
        if (entry.value(u"path"_s).toString() != path)
            continue;
        const QByteArray body = entry.value(u"body"_s).toString().toUtf8();
        out << QJsonDocument::fromJson(body).object().value(u"tagIds"_s);
    }
    return out;
}

// A file that cannot be opened reads as empty bytes. The "-wal" file beside the database need not
// exist, and its check then has nothing to search.
QByteArray registerFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Cases share one rig (app window plus server) and one fake launcher for the whole run, while
// init() resets the rig between them. A typical case opens a page, takes the view model from it,
// notes the server's last sequence number, acts by click or by direct call, and then compares
// toasts, route stack, stored preferences and the requests logged after that number. The note must
// come before the action, or the request under test falls outside the count.
class TstRegisterPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void checkOrder_data();
    void checkOrder();
    void codeButton_data();
    void codeButton();
    void registerThroughOnboarding();
    void refusedRegistration_data();
    void refusedRegistration();
    void agreementLinks();
    void tagChoices();
    void subscribePills();
    void grabs();

private:
    RegisterViewModel *openRegister();
    void fill(RegisterViewModel *vm, const QString &name, const QString &email, const QString &code,
              const QString &password, const QString &confirmation, bool accept);
    // The route stack from bottom to top, so a page pushed last is the last element.
    QStringList locations() const { return NavigateUtils::instance().navigator()->locations(); }

    AccountPageRig m_rig;
    // Shared with UrlLauncherUtils; kept here as well so that agreementLinks() can clear and read
    // the recorded launches.
    std::shared_ptr<FakeUrlLauncher> m_launcher;
};

void TstRegisterPages::initTestCase()
{
    // The fake goes in before the rig starts, so links opened by the app during the run are
    // recorded here instead of reaching the desktop's browser.
    m_launcher = std::make_shared<FakeUrlLauncher>();
    UrlLauncherUtils::setLauncher(m_launcher);
    QVERIFY2(m_rig.start(), qPrintable(m_rig.server.output()));
}

void TstRegisterPages::init()
{
    // Qt Test calls init() before every data row, not just once per test function, so each row of
    // a table starts with the warning guard set and the rig reset.
    failOnAnyWarning();
    QVERIFY(m_rig.reset());
}

void TstRegisterPages::cleanupTestCase()
{
    // The reverse of the start order: the rig stops while the fake launcher is still installed,
    // and only then is the launcher taken away.
    m_rig.stop();
    UrlLauncherUtils::setLauncher(nullptr);
}

RegisterViewModel *TstRegisterPages::openRegister()
{
    // The sign-in page is opened first so that the stack becomes "/", "/login/main",
    // "/login/register". The refusal cases depend on it, since a registration without a token has
    // to fall back to sign-in. Failure is reported as nullptr because QVERIFY cannot be used in a
    // function that returns a value; callers verify the result.
    if (!m_rig.open(u"/login/main"_s))
        return nullptr;
    QQuickItem *page = m_rig.open(u"/login/register"_s);
    return PageRig::child<RegisterViewModel>(page);
}

void TstRegisterPages::fill(RegisterViewModel *vm, const QString &name, const QString &email, const QString &code,
                            const QString &password, const QString &confirmation, bool accept)
{
    // Goes through the view model's setters and not the text fields, which keeps the tables
    // independent of focus and typing. registerThroughOnboarding() covers the typed path.
    vm->setUserName(name);
    vm->setEmail(email);
    vm->setCode(code);
    vm->setPassword(password);
    vm->setConfirmPassword(confirmation);
    // Acceptance can only be toggled, so it is flipped just when it differs from the wanted state.
    // An unconditional call would turn an accepted form back to unaccepted.
    if (vm->accepted() != accept)
        vm->changeAcceptValue();
}

void TstRegisterPages::checkOrder_data()
{
    // Rows hold several faults at once and expect a single toast, which pins the order of the
    // checks and not just their presence. With all five fields empty, for instance, only the name
    // is reported.
    QTest::addColumn<QStringList>("fields"); // name, email, code, password, confirmation
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("toast");
    const QString mail = u"new@example.com"_s;
    QTest::addRow("nothing") << QStringList{{}, {}, {}, {}, {}} << true << u"用户名不能为空"_s;
    // The name is not trimmed: two spaces count as filled in, so the complaint moves on to the
    // email.
    QTest::addRow("a name of blanks counts") << QStringList{u"  "_s, {}, {}, {}, {}} << true << u"邮箱不能为空"_s;
    QTest::addRow("no code") << QStringList{u"n"_s, mail, {}, {}, {}} << true << u"验证码不能为空"_s;
    QTest::addRow("no password") << QStringList{u"n"_s, mail, u"123456"_s, {}, {}} << true << u"密码不能为空"_s;
    QTest::addRow("no confirmation") << QStringList{u"n"_s, mail, u"123456"_s, u"a"_s, {}} << true
                                     << u"确认密码不能为空"_s;
    // Three faults here: the address, a two-character code and differing passwords "a" and "b".
    // Only the address is reported, so its format is checked before the code's length and the
    // password match.
    QTest::addRow("one letter after the dot") << QStringList{u"n"_s, u"a@b.c"_s, u"12"_s, u"a"_s, u"b"_s} << true
                                              << u"邮箱不匹配"_s;
    // The address is valid now, and the passwords still differ. The toast is about the code, which
    // places the length check ahead of the password comparison.
    QTest::addRow("five-digit code") << QStringList{u"n"_s, mail, u"12345"_s, u"a"_s, u"b"_s} << true
                                     << u"不是6位验证码"_s;
    // "abcdef" passes as a code, so the check looks at the length of six and not at digits. That
    // lets the row reach the comparison, which treats "Secret" and "secret" as different.
    QTest::addRow("letter case differs") << QStringList{u"n"_s, mail, u"abcdef"_s, u"Secret"_s, u"secret"_s} << true
                                         << u"两次密码不一致"_s;
    // Every field is valid, which leaves the missing acceptance as the sole reason to refuse.
    QTest::addRow("not accepted") << QStringList{u"n"_s, mail, u"123456"_s, u"a"_s, u"a"_s} << false
                                  << u"未同意用户协议"_s;
}

void TstRegisterPages::checkOrder()
{
    QFETCH(QStringList, fields);
    QFETCH(bool, accept);
    QFETCH(QString, toast);
    RegisterViewModel *vm = openRegister();
    QVERIFY(vm);
    fill(vm, fields[0], fields[1], fields[2], fields[3], fields[4], accept);
    ToastSpy toasts;
    // Requests up to this number belong to opening the page; the two counts below look only at
    // what registering sends.
    const qint64 since = m_rig.server.lastSequence();
    waitTask(vm->registerAccountToApp());
    QCOMPARE(toasts.texts(), QStringList{toast});
    // A form refused locally must not reach the server at all, not even for the name check that
    // comes before registration.
    QCOMPARE(m_rig.requestCount(AccountRepository::kCheckNamePath, since), 0);
    QCOMPARE(m_rig.requestCount(AccountRepository::kRegisterPath, since), 0);
    QCOMPARE(m_rig.currentRoute()->location(), u"/login/register"_s);
}

void TstRegisterPages::codeButton_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("serverFails");
    QTest::addColumn<QStringList>("toasts");
    // Whether the countdown should be running after the tap. Only a code that was really sent
    // starts it, so a failed attempt can be repeated at once.
    QTest::addColumn<bool>("counting");
    QTest::addRow("empty") << QString() << false << QStringList{u"邮箱不能为空"_s} << false;
    QTest::addRow("no at sign") << u"new.example.com"_s << false << QStringList{u"邮箱不匹配"_s} << false;
    // A failed request gives two toasts, the first from the REST client and the second from the
    // page. codeButton() checks their number and the text of the last.
    QTest::addRow("server error") << u"new@example.com"_s << true
                                  << QStringList{u"服务器内部错误"_s, u"验证码发送失败，请尝试更换邮箱"_s} << false;
    QTest::addRow("sent") << u"new@example.com"_s << false
                          << QStringList{u"验证码已发送至邮箱，如未收到请检查垃圾箱"_s} << true;
}

void TstRegisterPages::codeButton()
{
    QFETCH(QString, email);
    QFETCH(bool, serverFails);
    QFETCH(QStringList, toasts);
    QFETCH(bool, counting);
    RegisterViewModel *vm = openRegister();
    QVERIFY(vm);
    // The fault has to be armed before the tap, because it applies to a request that the tap
    // itself sends.
    if (serverFails)
        QVERIFY(m_rig.server.failNext(u"GET"_s, AccountRepository::kRegisterCodePath, 500));
    vm->setEmail(email);
    ToastSpy shown;
    const qint64 since = m_rig.server.lastSequence();
    QQuickItem *button = PageRig::visibleItem(m_rig.currentPage(), u"codeButton"_s);
    QVERIFY(button);
    m_rig.click(button);
    // The answer arrives through the event loop, so the toast count is waited for. Once it
    // matches, the countdown state and the request count can be read directly.
    QTRY_COMPARE(shown.texts().size(), toasts.size());
    if (!serverFails)
        QCOMPARE(shown.texts(), toasts);
    else
        QCOMPARE(shown.texts().last(), toasts.last()); // after the REST client's own toast
    QCOMPARE(vm->countdown()->counting(), counting);
    // This holds for the sent row too: the countdown is already running but keeps the idle label
    // until its first tick, which turns it into "59s重新获取".
    QCOMPARE(vm->countdown()->label(), u"获取验证码"_s);
    const int sent = m_rig.requestCount(AccountRepository::kRegisterCodePath, since);
    // An empty address or one without "@" is stopped before sending. The server error row still
    // expects 1, since a request answered with 500 is logged like any other.
    QCOMPARE(sent, email.isEmpty() || !email.contains(u'@') ? 0 : 1);
    if (!counting)
        return;
    // The code went to the outbox, never into the answer.
    QCOMPARE(m_rig.server.outbox(email).size(), 1);
    QVERIFY(!m_rig.server.latestCode(email).isEmpty());
    for (const QJsonValue &request : m_rig.server.requests(since))
        QVERIFY(!request.toObject().value(u"responseBody"_s).toString().contains(m_rig.server.latestCode(email)));
    // A tap during the countdown, its first second included, sends nothing.
    m_rig.click(button);
    QTRY_COMPARE(vm->countdown()->label(), u"59s重新获取"_s);
    // The tap above fell in the first second, while the label still looked idle; this one comes
    // after the tick. Events are processed before counting so that a request wrongly started by
    // either tap has a chance to show.
    m_rig.click(button);
    QCoreApplication::processEvents();
    QCOMPARE(m_rig.requestCount(AccountRepository::kRegisterCodePath, since), 1);
    QCOMPARE(shown.texts().size(), 1);
}

void TstRegisterPages::registerThroughOnboarding()
{
    LogCapture log;
    int events = 0;
    QObject listener; // the subscription ends with this case
    EventBus::instance().on<LoginStateChangedEvent>(&listener, [&](const LoginStateChangedEvent &) { ++events; });
    const QString name = u"newcomer"_s;
    const QString email = u"newcomer@example.com"_s;
    const QString password = u"pass-Word 1"_s;

    // From the sign-in page's "立即注册".
    QQuickItem *login = m_rig.open(u"/login/main"_s);
    QVERIFY(login);
    m_rig.click(PageRig::visibleItem(login, u"registerNow"_s));
    QTRY_VERIFY(m_rig.settled() && m_rig.currentRoute()->location() == u"/login/register"_s);
    QQuickItem *page = m_rig.currentPage();
    auto *vm = PageRig::child<RegisterViewModel>(page);
    QVERIFY(vm);
    QVERIFY(!vm->accepted());
    QVERIFY(vm->newPasswordHidden() && vm->confirmPasswordHidden());

    ToastSpy toasts;
    m_rig.typeInto(PageRig::visibleItem(page, u"userNameField"_s), name);
    m_rig.typeInto(PageRig::visibleItem(page, u"emailField"_s), email);
    m_rig.click(PageRig::visibleItem(page, u"codeButton"_s));
    QTRY_COMPARE(toasts.texts(), QStringList{u"验证码已发送至邮箱，如未收到请检查垃圾箱"_s});
    // Read from the server's outbox, as a user would read it from the mail. Its six characters
    // match the length that the form insists on.
    const QString code = m_rig.server.latestCode(email);
    QCOMPARE(code.size(), 6);
    m_rig.typeInto(PageRig::visibleItem(page, u"codeField"_s), code);
    m_rig.typeInto(PageRig::visibleItem(page, u"passwordField"_s), password);
    m_rig.typeInto(PageRig::visibleItem(page, u"confirmPasswordField"_s), password);
    QCOMPARE(vm->confirmPassword(), password);
    // Only the tick picture flips the acceptance; the text beside it does not.
    m_rig.click(PageRig::visibleItem(page, u"acceptTick"_s));
    QVERIFY(vm->accepted());
    // Taken just before the tap, so the single hot-tags query expected below is the one made by
    // the onboarding page after sign-in.
    const qint64 since = m_rig.server.lastSequence();
    m_rig.click(PageRig::visibleItem(page, u"registerButton"_s));
    QTRY_VERIFY(m_rig.settled() && m_rig.currentRoute()->location() == u"/login/favoriteTags"_s);
    QCOMPARE(locations(), (QStringList{u"/"_s, u"/login/main"_s, u"/login/register"_s, u"/login/favoriteTags"_s}));
    QCOMPARE(toasts.texts().size(), 1); // no toast of its own

    // Signed in: the nine keys, the header, and no announcement.
    UserData &prefs = UserData::instance();
    const QString token = prefs.getStringValue(PrefKeys::token);
    QVERIFY(!token.isEmpty());
    QCOMPARE(prefs.getStringValue(PrefKeys::displayId), name);
    QCOMPARE(prefs.getStringValue(PrefKeys::email), email);
    QVERIFY(prefs.getStringValue(PrefKeys::nickName).startsWith(u"HY"_s));
    // Reads the preferences file itself and not the in-memory store. contains() asks for presence,
    // so a key saved with an empty value passes as well.
    const QSettings file(UserData::storeFilePath(), QSettings::IniFormat);
    for (const QStringView key : {PrefKeys::token, PrefKeys::avatar, PrefKeys::displayId, PrefKeys::nickName,
                                  PrefKeys::identityUserId, PrefKeys::id, PrefKeys::gender, PrefKeys::email,
                                  PrefKeys::ageRange})
        QVERIFY2(file.contains(key.toString()), qPrintable(key.toString()));
    bool header = false;
    for (const auto &[key, value] : AppNet::instance().headers())
        header = header || (key == "Authorization" && value == "Bearer " + token.toUtf8());
    QVERIFY(header);
    QCOMPARE(m_rig.queriesTo(u"/api/podcast-management/flutter-home/get-hot-tags"_s, since).size(), 1);
    bool bearer = false;
    // Exactly one such query was confirmed above, so the assignment is not overwritten by a later
    // match. The header check before it covers what the client would send; this one covers what
    // the server received and accepted.
    for (const QJsonValue &request : m_rig.server.requests(since))
        if (request.toObject().value(u"path"_s).toString().endsWith(u"get-hot-tags"_s))
            bearer = request.toObject().value(u"authorization"_s).toString() == u"bearer(valid)"_s;
    QVERIFY(bearer);

    // The store keeps a salted hash, never the password.
    const QString hash = m_rig.server.storeValue(u"SELECT password_hash FROM users WHERE name = ?"_s, {name}).toString();
    QVERIFY(!hash.isEmpty());
    QVERIFY(!hash.contains(password));
    QCOMPARE(m_rig.server.execSql(u"SELECT COUNT(*) FROM users WHERE password_hash = ? OR password_salt = ?"_s,
                                  {password, password}),
             0);
    // Raw bytes are searched because a query sees only the columns it names. The "-wal" file is
    // SQLite's write-ahead log, where recent commits can sit before they reach the main database
    // file.
    QVERIFY(!registerFileBytes(m_rig.server.databasePath()).contains(password.toUtf8()));
    QVERIFY(!registerFileBytes(m_rig.server.databasePath() + u"-wal"_s).contains(password.toUtf8()));
    QVERIFY(!registerFileBytes(UserData::storeFilePath()).contains(password.toUtf8()));
    QVERIFY(!log.containsPart(password));
    QVERIFY(!log.containsPart(code));

    // Interest tags: three chosen, the middle one taken back.
    auto *tagsVm = PageRig::child<FavoriteTagsViewModel>(m_rig.currentPage());
    // Two separate waits: the model has to receive its rows, and the page then has to create
    // visible items for them. Indexing tags[2] needs the second.
    QTRY_VERIFY(tagsVm->tags()->count() >= 3);
    QTRY_VERIFY(PageRig::visibleItems(m_rig.currentPage(), u"tagItem"_s).size() >= 3);
    const QList<QQuickItem *> tags = PageRig::visibleItems(m_rig.currentPage(), u"tagItem"_s);
    const QStringList ids = {tags[0]->property("key").toString(), tags[1]->property("key").toString(),
                             tags[2]->property("key").toString()};
    m_rig.click(tags[0]);
    m_rig.click(tags[1]);
    m_rig.click(tags[2]);
    // The ids are kept in the order of the taps. Taking back the middle one leaves the first and
    // third, and that same list is expected in the request body below.
    QCOMPARE(tagsVm->checkedIds(), ids);
    QVERIFY(tags[1]->property("chosen").toBool());
    m_rig.click(tags[1]);
    QCOMPARE(tagsVm->checkedIds(), (QStringList{ids[0], ids[2]}));
    QVERIFY(!tags[1]->property("chosen").toBool());
    const qint64 beforeNext = m_rig.server.lastSequence();
    m_rig.click(PageRig::visibleItem(m_rig.currentPage(), u"nextButton"_s));
    QTRY_VERIFY(m_rig.settled() && m_rig.currentRoute()->location() == u"/login/recSubProgram"_s);
    // Waited for separately from the route change, so the check does not depend on whether the
    // page moves on before or after the tags are saved.
    QTRY_COMPARE(bodiesTo(m_rig.server, kTagsPath, beforeNext).size(), 1);
    QCOMPARE(bodiesTo(m_rig.server, kTagsPath, beforeNext).first(), QJsonValue(QJsonArray{ids[0], ids[2]}));
    // The count has no user filter, so it relies on the reset having left no tags from other
    // cases.
    QCOMPARE(m_rig.server.execSql(u"SELECT COUNT(*) FROM user_tags"_s), 2);

    // Programmes: a pill fills once the server has subscribed.
    auto *programmesVm = PageRig::child<RecSubProgramViewModel>(m_rig.currentPage());
    QTRY_VERIFY(programmesVm->programmes()->count() > 0);
    QTRY_VERIFY(!PageRig::visibleItems(m_rig.currentPage(), u"subscribePill"_s).isEmpty());
    // The first model row and the first visible pill are taken to be the same programme; the id
    // compared below would differ if the page showed another order.
    const QString first = programmesVm->programmes()->recordAt(0).value<PodcastBean>().idValue();
    m_rig.click(PageRig::visibleItems(m_rig.currentPage(), u"subscribePill"_s).first());
    QTRY_COMPARE(programmesVm->subscribedIds(), QStringList{first});

    // "进入首页": the home frame alone; back stays there.
    m_rig.click(PageRig::visibleItem(m_rig.currentPage(), u"homeButton"_s));
    QTRY_VERIFY(m_rig.settled() && locations() == QStringList{u"/"_s});
    NavigateUtils::instance().pop();
    QTRY_VERIFY(m_rig.settled());
    QCOMPARE(locations(), QStringList{u"/"_s});
    // Lets any queued event be delivered before the counter is read; a zero taken too early would
    // prove nothing about the whole sign-in.
    QCoreApplication::processEvents();
    QCOMPARE(events, 0);
}

void TstRegisterPages::refusedRegistration_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("toasts");
    // How many registration requests must reach the server: 0 when the name check already refuses,
    // 1 when the refusal or the odd answer comes from registration itself.
    QTest::addColumn<int>("registrations");
    QTest::addRow("name taken") << QString() << u"demo"_s << QStringList{u"用户名已存在"_s} << 0;
    QTest::addRow("wrong code") << QString() << u"someone"_s << QStringList{u"验证码错误或已过期"_s} << 1;
    // A name check that fails with 500 does not stop the form. Registration is still sent, and the
    // server's own refusal of "demo" gives the second toast after the REST client's.
    QTest::addRow("failed name check: the server refuses the name")
        << u"checkFails"_s << u"demo"_s << QStringList{u"服务器内部错误"_s, u"用户名已存在"_s} << 1;
    QTest::addRow("profile without a token") << u"noToken"_s << u"someone"_s << QStringList{u"注册成功，请登录"_s} << 1;
}

void TstRegisterPages::refusedRegistration()
{
    QFETCH(QString, fault);
    QFETCH(QString, name);
    QFETCH(QStringList, toasts);
    QFETCH(int, registrations);
    RegisterViewModel *vm = openRegister();
    QVERIFY(vm);
    if (fault == u"checkFails"_s)
        QVERIFY(m_rig.server.failNext(u"GET"_s, AccountRepository::kCheckNamePath, 500));
    // The status is 200 and a user is present, but the token is empty. The app has to treat this
    // as registered and not signed in, hence no stored token or displayId.
    if (fault == u"noToken"_s)
        QVERIFY(m_rig.server.canned(u"POST"_s, AccountRepository::kRegisterPath, 200,
                                    R"({"accessToken":"","podcastUser":{"name":"someone","id":"u1"}})"));
    // "000000" has the right length, so it passes the local checks and only the server can refuse
    // it. No code was requested for this address.
    fill(vm, name, u"someone@example.com"_s, u"000000"_s, u"secret"_s, u"secret"_s, true);
    ToastSpy shown;
    const qint64 since = m_rig.server.lastSequence();
    // Becomes null if the view model is destroyed along with its page. The refused rows verify it
    // before reading vm again, and the noToken row returns earlier because its page is popped.
    QPointer<RegisterViewModel> guard(vm);
    waitTask(vm->registerAccountToApp());
    QCOMPARE(shown.texts(), toasts);
    QCOMPARE(m_rig.requestCount(AccountRepository::kRegisterPath, since), registrations);
    QCOMPARE(UserData::instance().getStringValue(PrefKeys::token), QString());
    QCOMPARE(UserData::instance().getStringValue(PrefKeys::displayId), QString());
    if (fault == u"noToken"_s) {
        // Back on the sign-in page below, to sign in with the new account.
        QTRY_VERIFY(m_rig.settled() && locations() == (QStringList{u"/"_s, u"/login/main"_s}));
        return;
    }
    QVERIFY(guard);
    QCOMPARE(locations(), (QStringList{u"/"_s, u"/login/main"_s, u"/login/register"_s}));
    // A refusal keeps the form as typed and clears the busy state, so the user can correct one
    // field and try again.
    QCOMPARE(vm->userName(), name);
    QCOMPARE(vm->code(), u"000000"_s);
    QVERIFY(!vm->busy());
}

void TstRegisterPages::agreementLinks()
{
    // The me tab stores the server's addresses; one of them goes missing here.
    UserData &prefs = UserData::instance();
    QTRY_VERIFY(!prefs.getStringValue(PrefKeys::userAgreementUrl).isEmpty());
    const QString agreement = prefs.getStringValue(PrefKeys::userAgreementUrl);
    QVERIFY(agreement.startsWith(u"http"_s));
    // Emptied before the page opens, so that the view model finds one address present and one
    // missing.
    prefs.setStringValue(PrefKeys::privacyPolicyUrl, QString());
    RegisterViewModel *vm = openRegister();
    QVERIFY(vm);
    QCOMPARE(vm->userAgreementUrl(), agreement);
    QCOMPARE(vm->privacyPolicyUrl(), QString());
    QList<QVariantMap> opened;
    Navigator *navigator = NavigateUtils::instance().navigator();
    QObject context; // the connection ends with this case
    // The "/web" route does not stay: by the time the window settles, the register page is on top
    // again. Its title and address are therefore captured at the moment of the push.
    connect(navigator, &Navigator::pushed, &context, [&](RouteEntry *entry) {
        if (entry->location() == u"/web"_s)
            opened << entry->argument().toMap();
    });
    // The launcher lives for the whole run, so launches recorded by earlier cases are dropped
    // before counting.
    m_launcher->launches.clear();
    QQuickItem *page = m_rig.currentPage();
    m_rig.click(PageRig::visibleItem(page, u"userAgreementLink"_s));
    QTRY_COMPARE(opened.size(), 1);
    QTRY_VERIFY(m_rig.settled() && m_rig.currentRoute()->location() == u"/login/register"_s);
    m_rig.click(PageRig::visibleItem(page, u"privacyPolicyLink"_s));
    QTRY_COMPARE(opened.size(), 2);
    QTRY_VERIFY(m_rig.settled() && m_rig.currentRoute()->location() == u"/login/register"_s);
    QCOMPARE(opened[0], (QVariantMap{{u"webTitle"_s, u"《用户协议 》"_s}, {u"webUrl"_s, agreement}}));
    QCOMPARE(opened[1], (QVariantMap{{u"webTitle"_s, u"《隐私权保护声明 》"_s}, {u"webUrl"_s, QString()}}));
    // Two "/web" pushes but one launch: the route is entered even with an empty address, and
    // nothing is then handed to the launcher.
    QCOMPARE(m_launcher->launches.size(), 1);
    QCOMPARE(m_launcher->launches.first().first, QUrl(agreement));
    QVERIFY(!vm->accepted()); // the links do not accept
}

void TstRegisterPages::tagChoices()
{
    signInAs(m_rig.server);
    QQuickItem *page = m_rig.open(u"/login/favoriteTags"_s);
    auto *vm = PageRig::child<FavoriteTagsViewModel>(page);
    QVERIFY(vm);
    // Watches the model for the rest of the case and fails the test if its signals, indexes or row
    // counts contradict each other.
    QAbstractItemModelTester tester(vm->tags(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTRY_VERIFY(vm->tags()->count() > 0);
    // Read after the rows have arrived, so at least one query is in the log and constLast() has an
    // element to return.
    const QUrlQuery asked = m_rig.queriesTo(u"/api/podcast-management/flutter-home/get-hot-tags"_s).constLast();
    QCOMPARE(asked.queryItemValue(u"SkipCount"_s), u"0"_s);
    QCOMPARE(asked.queryItemValue(u"MaxResultCount"_s), u"100"_s);

    // A tag without an id toggles "".
    vm->addCheckedToList(QString());
    QCOMPARE(vm->checkedIds(), QStringList{QString()});
    vm->addCheckedToList(QString());
    QVERIFY(vm->checkedIds().isEmpty());

    // "跳过" sends nothing.
    qint64 since = m_rig.server.lastSequence();
    m_rig.click(PageRig::visibleItem(page, u"skipButton"_s));
    QTRY_VERIFY(m_rig.settled() && m_rig.currentRoute()->location() == u"/login/recSubProgram"_s);
    QCOMPARE(m_rig.requestCount(kTagsPath, since), 0);

    // Back, then "下一步" with nothing chosen: an empty list is sent.
    m_rig.click(PageRig::visibleItem(m_rig.currentPage(), u"backButton"_s));
    QTRY_VERIFY(m_rig.settled() && m_rig.currentRoute()->location() == u"/login/favoriteTags"_s);
    // Taken afresh so that the count covers only this pass through the page and not the skipped
    // one.
    since = m_rig.server.lastSequence();
    m_rig.click(PageRig::visibleItem(m_rig.currentPage(), u"nextButton"_s));
    QTRY_VERIFY(m_rig.settled() && m_rig.currentRoute()->location() == u"/login/recSubProgram"_s);
    QTRY_COMPARE(bodiesTo(m_rig.server, kTagsPath, since).size(), 1);
    // The key has to be sent with an empty array; a body without tagIds would give Undefined and
    // not match.
    QCOMPARE(bodiesTo(m_rig.server, kTagsPath, since).first(), QJsonValue(QJsonArray{}));

    // A failed tag query leaves the cloud empty.
    QVERIFY(m_rig.server.failNext(u"GET"_s, u"/api/podcast-management/flutter-home/get-hot-tags"_s, 500));
    ToastSpy toasts;
    QQuickItem *again = m_rig.open(u"/login/favoriteTags"_s);
    // The toast marks the moment the failed answer has arrived. Without this wait, a count of 0
    // could just mean that the tags were still loading.
    QTRY_COMPARE(toasts.texts().size(), 1);
    QCOMPARE(PageRig::child<FavoriteTagsViewModel>(again)->tags()->count(), 0);
}

void TstRegisterPages::subscribePills()
{
    signInAs(m_rig.server, u"user/newbie"_s);
    QQuickItem *page = m_rig.open(u"/login/recSubProgram"_s);
    auto *vm = PageRig::child<RecSubProgramViewModel>(page);
    QVERIFY(vm);
    QAbstractItemModelTester tester(vm->programmes(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTRY_VERIFY(vm->programmes()->count() > 1);
    // The second programme is used, which is why more than one row is awaited. The pill at index 1
    // further down has to be the same one.
    const QString id = vm->programmes()->recordAt(1).value<PodcastBean>().idValue();
    const QString path = kSubscribeStem + id + u"/subscribe"_s;
    // Asks the server's own table, so the view model's list is checked against what was really
    // stored. Rows marked as unsubscribed are left out.
    const auto subscribed = [&] {
        return m_rig.server.execSql(u"SELECT COUNT(*) FROM subscriptions s JOIN users u ON u.id = s.user_id "
                                    "WHERE u.name = 'newbie' AND s.podcast_id = ? AND s.unsubscribed = 0"_s,
                                    {id});
    };

    // A refusal leaves the pill as it was; the next tap tries again.
    QVERIFY(m_rig.server.failNext(u"POST"_s, path, 500));
    waitTask(vm->addOrCancelPodcast(id));
    QVERIFY(vm->subscribedIds().isEmpty());
    QCOMPARE(subscribed(), 0);

    // Two quick taps: both subscribe, the id is kept once, one unsubscribe empties the pill.
    auto firstTap = collect(TaskWaitDetail::completion(vm->addOrCancelPodcast(id)));
    auto secondTap = collect(TaskWaitDetail::completion(vm->addOrCancelPodcast(id)));
    QTRY_VERIFY(firstTap->done() && secondTap->done());
    QCOMPARE(vm->subscribedIds(), QStringList{id});
    QCOMPARE(subscribed(), 1);
    QQuickItem *pill = PageRig::visibleItems(page, u"subscribePill"_s).at(1);
    QTRY_VERIFY(pill->property("checked").toBool());
    m_rig.click(pill);
    QTRY_VERIFY(vm->subscribedIds().isEmpty());
    QCOMPARE(subscribed(), 0);

    // "跳过" also ends on the home frame alone.
    m_rig.click(PageRig::visibleItem(page, u"skipButton"_s));
    QTRY_VERIFY(m_rig.settled() && locations() == QStringList{u"/"_s});
}

void TstRegisterPages::grabs()
{
    RegisterViewModel *vm = openRegister();
    QVERIFY(vm);
    // Toasts are dismissed before the pictures are taken, so a message left from an earlier step
    // does not cover the page.
    ToastHost::instance().dismiss();
    QVERIFY(m_rig.grab(u"register_empty_390"_s));
    QVERIFY(m_rig.grab(u"register_empty_1280"_s, 1280, 800));
    fill(vm, u"新听众"_s, u"grab@example.com"_s, QString(), u"secret"_s, u"secret"_s, true);
    // Both password fields start hidden; flipping just the confirmation puts both looks in one
    // picture.
    vm->changeConfirmPasswordHideValue();
    waitTask(vm->startTimer());
    // The countdown keeps its idle label for the first second, so the wait makes sure the picture
    // shows it running.
    QTRY_COMPARE(vm->countdown()->label(), u"59s重新获取"_s);
    ToastHost::instance().dismiss();
    QVERIFY(m_rig.grab(u"register_filled_390"_s));
    QVERIFY(m_rig.grab(u"register_filled_1280"_s, 1280, 800));

    signInAs(m_rig.server);
    QQuickItem *tags = m_rig.open(u"/login/favoriteTags"_s);
    auto *tagsVm = PageRig::child<FavoriteTagsViewModel>(tags);
    // Rows 1 and 4 are chosen below, so at least five have to be loaded.
    QTRY_VERIFY(tagsVm->tags()->count() > 4);
    tagsVm->addCheckedToList(tagsVm->tags()->recordAt(1).value<RecommendHotTagBean>().idValue());
    tagsVm->addCheckedToList(tagsVm->tags()->recordAt(4).value<RecommendHotTagBean>().idValue());
    ToastHost::instance().dismiss();
    QVERIFY(m_rig.grab(u"favorite_tags_390"_s));
    QVERIFY(m_rig.grab(u"favorite_tags_1280"_s, 1280, 800));

    QQuickItem *programmes = m_rig.open(u"/login/recSubProgram"_s);
    auto *programmesVm = PageRig::child<RecSubProgramViewModel>(programmes);
    QTRY_VERIFY(programmesVm->programmes()->count() > 0);
    waitTask(programmesVm->addOrCancelPodcast(programmesVm->programmes()->recordAt(0).value<PodcastBean>().idValue()));
    // Either outcome will do: a logo that cannot be loaded must not block the case, but the
    // picture must not be taken while one is still pending.
    for (QQuickItem *logo : PageRig::visibleItems(m_rig.currentPage(), u"programmeLogo"_s))
        QTRY_VERIFY(logo->property("loaded").toBool() || logo->property("failed").toBool());
    ToastHost::instance().dismiss();
    QVERIFY(m_rig.grab(u"rec_programmes_390"_s));
    QVERIFY(m_rig.grab(u"rec_programmes_1280"_s, 1280, 800));
}

// The class with Q_OBJECT is declared in this .cpp, so the generated .moc has to be included at
// the end, after the declaration it refers to.
QTEST_MAIN(TstRegisterPages)
#include "tst_register_pages.moc"
