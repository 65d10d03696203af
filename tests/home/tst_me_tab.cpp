// The me tab: its view model and page state against the stand-in server with
// preferences in a temporary file, and the page itself in the app window.
#include "base/EventBus.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/DeepLinkUtils.h"
#include "nav/NavigateUtils.h"
#include "net/AppNet.h"
#include "support/FailOnWarnings.h"
#include "support/LogCapture.h"
#include "support/PageRig.h"
#include "support/Recorders.h"
#include "support/TaskWait.h"
#include "ui/AppSdkInitialize.h"
#include "ui/UpdateDialog.h"
#include "vm/home/HomeMeViewModel.h"
#include "vm/home/StateHomeMePage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QString kMeTabInfoPath = u"/api/podcast-management/account/get-mine-info"_s;
const QString kSettingsPath = u"/api/podcast-management/flutter-setting/get"_s;
const QString kMeTabDevicePath = u"/api/podcast-management/device"_s;
const QString kVersionPath = u"/api/podcast-management/flutter-home/get-latest-version"_s;
const QString kMeTabMinePath = u"/api/subscription/flutter/mine"_s;
const QString kUnreadCountPath = u"/api/podcast-management/flutter-home/get-comment-new-notifications-count"_s;
const QString kNewEpisodesCountPath = u"/api/podcast-management/flutter-home/get-subscription-new-episodes-count"_s;
const QByteArray kExpiredBody = R"({"error":{"code":"Unauthorized","message":"登录已过期，请重新登录"}})";

QCoro::Task<bool> meTabFinished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

void meTabRun(QCoro::Task<> task)
{
    QVERIFY(waitTask(meTabFinished(std::move(task))));
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The preferences as the file holds them.
QString fromFile(QStringView key)
{
    QSettings file(UserData::storeFilePath(), QSettings::IniFormat);
    return file.value(key.toString()).toString();
}
} // namespace

class TstMeTab : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void initialisation_data();
    void initialisation();
    void failedProfileStoresNothing();
    void settings_data();
    void settings();
    void deviceId();
    void manualVersion_data();
    void manualVersion();
    void versionRowTap_data();
    void versionRowTap();
    void events();

    void pageInTheWindow();
    void expiredSignInAtStart_data();
    void expiredSignInAtStart();

private:
    QStringList requestsSince(qint64 since);
    int answeredCount(const QString &path, qint64 since);
    void signIn(bool withId);

    // The app is started by the one row that needs the window.
    PageRig m_rig;
};

void TstMeTab::initTestCase()
{
    QVERIFY2(m_rig.startServer(), qPrintable(m_rig.server.output()));
}

void TstMeTab::init()
{
    QVERIFY(m_rig.server.reset());
    UserData::instance().unloadForTesting();
    QFile::remove(UserData::storeFilePath());
    UserData::getInstance();
    AppNet::instance().addTokenToHead(QString());
    // The running version is looked up once and kept; each row looks again.
    AppSdkInitialize::appVersion.clear();
    UpdateDialog::setVersionLookup([] { return std::optional<QString>(u"1.4.4"_s); });
}

void TstMeTab::cleanupTestCase()
{
    UpdateDialog::setVersionLookup({});
    UserData::instance().unloadForTesting();
    m_rig.stop();
}

int TstMeTab::answeredCount(const QString &path, qint64 since)
{
    int n = 0;
    for (const QJsonValue &value : m_rig.server.requests(since)) {
        const QJsonObject request = value.toObject();
        n += request.value(u"path"_s).toString() == path && request.value(u"status"_s).toInt() != 0 ? 1 : 0;
    }
    return n;
}

QStringList TstMeTab::requestsSince(qint64 since)
{
    QStringList lines;
    for (const QJsonValue &value : m_rig.server.requests(since)) {
        const QJsonObject request = value.toObject();
        lines.append(request.value(u"method"_s).toString() + u' ' + request.value(u"path"_s).toString());
    }
    return lines;
}

void TstMeTab::signIn(bool withId)
{
    const QString token = m_rig.server.tokenFor(u"user/demo"_s);
    UserData::instance().setStringValue(PrefKeys::token, token);
    UserData::instance().setStringValue(PrefKeys::id, withId ? StandinServer::seedId(u"user/demo"_s) : QString());
    AppNet::instance().addTokenToHead(token);
}

// ---- 1 ----

void TstMeTab::initialisation_data()
{
    QTest::addColumn<bool>("token");
    QTest::addColumn<bool>("id");
    QTest::addColumn<QStringList>("requests"); // sorted by path: the four start together
    QTest::addColumn<QString>("userName");

    const QString profile = u"GET "_s + kMeTabInfoPath, settings = u"GET "_s + kSettingsPath,
                  version = u"GET "_s + kVersionPath;
    QTest::addRow("signed in with id") << true << true << QStringList{profile, version, settings} << u"demo"_s;
    QTest::addRow("signed in without id") << true << false << QStringList{version, settings} << u""_s;
    QTest::addRow("signed out") << false << false << QStringList{version, settings} << u""_s;
}

void TstMeTab::initialisation()
{
    QFETCH(bool, token);
    QFETCH(bool, id);
    QFETCH(QStringList, requests);
    QFETCH(QString, userName);

    if (token)
        signIn(id);
    HomeMeViewModel vm;
    // Left from an earlier sign-in: cleared quietly when signed out.
    vm.setUserId(u"old"_s);
    StateHomeMePage state;
    state.setViewModel(&vm);
    const qint64 since = m_rig.server.lastSequence();
    state.componentComplete();
    if (!token)
        QTRY_COMPARE(vm.userId(), QString());

    QTRY_COMPARE(vm.appVersionName(), u"1.4.4"_s);
    QTRY_VERIFY(!vm.aboutUsUrl().isEmpty());
    QTRY_COMPARE(vm.userName(), userName);
    QStringList sent = requestsSince(since);
    QTRY_COMPARE((sent = requestsSince(since), sent.sort(), sent), requests);
    if (token && id) {
        const QString userId = StandinServer::seedId(u"user/demo"_s);
        QCOMPARE(vm.userId(), userId);
        QCOMPARE(fromFile(PrefKeys::id), userId);
        QCOMPARE(fromFile(PrefKeys::displayId), u"demo"_s);
        QVERIFY(!fromFile(PrefKeys::avatar).isEmpty());
        QCOMPARE(vm.userAvatar(), fromFile(PrefKeys::avatar));
    }
}

void TstMeTab::failedProfileStoresNothing()
{
    signIn(true);
    UserData::instance().setStringValue(PrefKeys::displayId, u"kept"_s);
    QVERIFY(m_rig.server.failNext(u"GET"_s, kMeTabInfoPath, 500));
    HomeMeViewModel vm;
    vm.setUserId(u"x"_s);
    QSignalSpy notified(&vm, &HomeMeViewModel::changed);
    meTabRun(vm.queryUserInfo());
    // Still signed in: the stored name with the error.
    QCOMPARE(vm.userId(), u"x"_s);
    QCOMPARE(vm.userName(), u"kept"_s);
    QVERIFY(vm.profileFailed());
    QCOMPARE(notified.size(), 1);
    QCOMPARE(fromFile(PrefKeys::displayId), u"kept"_s);
    QVERIFY(!fromFile(PrefKeys::token).isEmpty());
}

// ---- 2 ----

void TstMeTab::settings_data()
{
    QTest::addColumn<QByteArray>("answer"); // "" = the seeded answer; "500" = a failure
    QTest::addColumn<QVariantMap>("stored"); // preference → value ("*" any non-empty)

    QTest::addRow("full answer") << QByteArray()
                                 << QVariantMap{{u"userAgreementUrl"_s, u"*"_s}, {u"privacyPolicyUrl"_s, u"*"_s},
                                                {u"aboutUsUrl"_s, u"*"_s}, {u"faqUrl"_s, u"*"_s},
                                                {u"qrCodeUrl"_s, u"*"_s}, {u"shareAppUrl"_s, u"*"_s},
                                                {u"webAppUrl"_s, u"*"_s}};
    // The web site's root (a reserved placeholder name), not the share
    // links' built-in origin (DeepLinkUtils::kBuiltInWebAppUrl).
    QTest::addRow("without webAppUrl")
        << json({{u"aboutUsUrl"_s, u"https://a/about"_s}, {u"faqUrl"_s, u"https://a/faq"_s}})
        << QVariantMap{{u"webAppUrl"_s, u"https://www.example.com"_s},
                       {u"aboutUsUrl"_s, u"https://a/about"_s}, {u"shareAppUrl"_s, u""_s}};
    QTest::addRow("without faqUrl") << json({{u"aboutUsUrl"_s, u"https://a/about"_s}, {u"webAppUrl"_s, u"https://w"_s}})
                                    << QVariantMap{{u"faqUrl"_s, u""_s}, {u"webAppUrl"_s, u"https://w"_s}};
    QTest::addRow("500 keeps everything") << QByteArray("500")
                                          << QVariantMap{{u"aboutUsUrl"_s, u"https://before/about"_s},
                                                         {u"webAppUrl"_s, u"https://before/web"_s}};
}

void TstMeTab::settings()
{
    QFETCH(QByteArray, answer);
    QFETCH(QVariantMap, stored);

    UserData::instance().setStringValue(PrefKeys::aboutUsUrl, u"https://before/about"_s);
    UserData::instance().setStringValue(PrefKeys::webAppUrl, u"https://before/web"_s);
    if (answer == "500")
        QVERIFY(m_rig.server.failNext(u"GET"_s, kSettingsPath, 500));
    else if (!answer.isEmpty())
        QVERIFY(m_rig.server.canned(u"GET"_s, kSettingsPath, 200, answer));
    HomeMeViewModel vm;
    QSignalSpy notified(&vm, &HomeMeViewModel::changed);
    meTabRun(vm.querySettingWebUrlData());

    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const QString value = fromFile(it.key());
        if (it.value().toString() == u"*")
            QVERIFY2(!value.isEmpty(), qPrintable(it.key()));
        else
            QCOMPARE(value, it.value().toString());
    }
    if (answer == "500") {
        QCOMPARE(notified.size(), 0);
        QCOMPARE(vm.aboutUsUrl(), QString());
    } else {
        QCOMPARE(notified.size(), 1);
        QCOMPARE(vm.aboutUsUrl(), fromFile(PrefKeys::aboutUsUrl));
        QCOMPARE(vm.faqUrl(), fromFile(PrefKeys::faqUrl));
    }
}

// ---- 3 ----

void TstMeTab::deviceId()
{
    const QString post = u"POST "_s + kMeTabDevicePath;
    HomeMeViewModel vm;
    QSignalSpy notified(&vm, &HomeMeViewModel::changed);

    // An answer without id: nothing stored, and the next choice asks again.
    QVERIFY(m_rig.server.canned(u"POST"_s, kMeTabDevicePath, 200, R"({"creationTime":"2024-01-01T00:00:00"})"));
    qint64 since = m_rig.server.lastSequence();
    meTabRun(vm.createDefUserId());
    QCOMPARE(fromFile(PrefKeys::myDefId), QString());
    QVERIFY(m_rig.server.canned(u"POST"_s, kMeTabDevicePath, 200, R"({"id":""})"));
    meTabRun(vm.createDefUserId());
    QCOMPARE(fromFile(PrefKeys::myDefId), QString());
    QCOMPARE(requestsSince(since), (QStringList{post, post}));

    // An id: stored.
    meTabRun(vm.createDefUserId());
    const QString stored = fromFile(PrefKeys::myDefId);
    QVERIFY(!stored.isEmpty());

    // Stored: no request.
    since = m_rig.server.lastSequence();
    meTabRun(vm.createDefUserId());
    QCOMPARE(requestsSince(since), QStringList());
    QCOMPARE(fromFile(PrefKeys::myDefId), stored);
    QCOMPARE(notified.size(), 0);
}

// ---- 4 ----

void TstMeTab::manualVersion_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QByteArray>("answer"); // "500": a failure
    QTest::addColumn<bool>("hasNew");

    const auto version = [](int code, const QString &number = u"1.4.5"_s, bool force = false) {
        return json({{u"versionNumber"_s, number}, {u"versionCode"_s, code}, {u"forceUpdate"_s, force}});
    };
    QTest::addRow("1.4.4 / 145") << u"1.4.4"_s << version(145) << true;
    QTest::addRow("1.4.4 / 144") << u"1.4.4"_s << version(144) << false;
    QTest::addRow("2 / 999") << u"2"_s << version(999) << false;
    QTest::addRow("1.4.4-beta / 1") << u"1.4.4-beta"_s << version(1) << true;
    QTest::addRow("1.4.4 / 0") << u"1.4.4"_s << version(0) << false;
    QTest::addRow("1.4.4 / missing code") << u"1.4.4"_s << json({{u"versionNumber"_s, u"1.4.5"_s}}) << false;
    QTest::addRow("1.4.4 / 500") << u"1.4.4"_s << QByteArray("500") << false;
    QTest::addRow("ignored 1.4.5, forced 146") << u"1.4.4"_s << version(146, u"1.4.5"_s, true) << true;
}

void TstMeTab::manualVersion()
{
    QFETCH(QString, installed);
    QFETCH(QByteArray, answer);
    QFETCH(bool, hasNew);

    AppSdkInitialize::appVersion.clear();
    UpdateDialog::setVersionLookup([installed] { return std::optional<QString>(installed); });
    UserData::instance().setStringValue(PrefKeys::ignoredUpdateVersion, u"1.4.5"_s);
    if (answer == "500")
        QVERIFY(m_rig.server.failNext(u"GET"_s, kVersionPath, 500));
    else
        QVERIFY(m_rig.server.canned(u"GET"_s, kVersionPath, 200, answer));
    HomeMeViewModel vm;
    QSignalSpy notified(&vm, &HomeMeViewModel::changed);
    LogCapture log;
    meTabRun(vm.queryNewAppVersion());
    QCOMPARE(vm.hasNewAppVersion(), hasNew);
    QCOMPARE(notified.size(), 1);
    QVERIFY(log.containsPart(u"🔧 queryNewAppVersion called in HomeMeViewModel"_s));
    QVERIFY(log.containsPart(u"HomeMeViewModel: Current version from PackageInfo="_s + installed));
    if (installed == u"2"_s)
        QVERIFY(log.containsPart(u"HomeMeViewModel: Could not parse current version"_s));
}

void TstMeTab::versionRowTap_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QStringList>("toasts");
    QTest::addRow("newer: the dialog, no toast") << 145 << true << QStringList{};
    QTest::addRow("same: checking, then up to date") << 144 << false
                                                     << QStringList{u"正在检查更新..."_s, u"已是最新版本"_s};
    QTest::addRow("failed check: up to date") << -1 << false << QStringList{u"正在检查更新..."_s, u"已是最新版本"_s};
}

void TstMeTab::versionRowTap()
{
    QFETCH(int, code);
    QFETCH(bool, dialog);
    QFETCH(QStringList, toasts);

    // The dialog needs the app's navigator.
    const qint64 started = m_rig.server.lastSequence();
    auto app = std::make_unique<MivoApp>();
    QVERIFY(app->run());
    Navigator *navigator = NavigateUtils::instance().navigator();
    QVERIFY(navigator);
    // The app checks the version itself, from the me slot and from the
    // recommend tab once its first load is in: both have their answer before
    // the row's answers are set, or a slow start would take one of them.
    QTRY_VERIFY_WITH_TIMEOUT(answeredCount(kVersionPath, started) >= 2, 30000);

    const QByteArray answer =
        json({{u"versionNumber"_s, u"1.4.5"_s}, {u"versionCode"_s, code}, {u"releaseNotes"_s, u"修复"_s}});
    if (code < 0)
        QVERIFY(m_rig.server.failNext(u"GET"_s, kVersionPath, 500, 2));
    else
        QVERIFY(m_rig.server.canned(u"GET"_s, kVersionPath, 200, answer, u"application/json; charset=utf-8"_s, 2));
    HomeMeViewModel vm;
    meTabRun(vm.queryNewAppVersion());
    StateHomeMePage state;
    state.setViewModel(&vm);
    ToastRecorder toasts_;
    state.tapVersionRow();
    if (dialog) {
        QTRY_VERIFY(navigator->topOverlay());
        QCOMPARE(navigator->topOverlay()->qmlFile(), UpdateDialog::kDialogQml);
        QCOMPARE(toasts_.texts, QStringList());
        NavigateUtils::instance().pop();
    } else {
        // The REST client's own failure toast may come between the two.
        QTRY_COMPARE(toasts_.texts.isEmpty() ? QString() : toasts_.texts.constLast(), toasts.constLast());
        QCOMPARE(toasts_.texts.constFirst(), toasts.constFirst());
        QVERIFY(toasts_.texts.size() <= toasts.size() + 1);
        QVERIFY(!navigator->topOverlay());
    }
    app.reset();
}

// ---- 5 ----

void TstMeTab::events()
{
    signIn(true);
    HomeMeViewModel vm;
    StateHomeMePage state;
    state.setViewModel(&vm);
    state.componentComplete();
    QTRY_COMPARE(vm.userName(), u"demo"_s);
    QTRY_VERIFY(!vm.aboutUsUrl().isEmpty());

    // Logout: the head clears, and the settings and version are asked again.
    UserData::instance().setStringValue(PrefKeys::token, QString());
    AppNet::instance().addTokenToHead(QString());
    qint64 since = m_rig.server.lastSequence();
    EventBus::instance().publish(LogoutEvent{});
    QTRY_COMPARE(vm.userId(), QString());
    QCOMPARE(vm.userName(), QString());
    // Only the tab's own paths: a late request of an earlier row's app may land here.
    const QRegularExpression tabPaths(u" ("_s + QRegularExpression::escape(kVersionPath) + u'|'
                                      + QRegularExpression::escape(kSettingsPath) + u'|'
                                      + QRegularExpression::escape(kMeTabInfoPath) + u")$"_s);
    QStringList sent;
    const QStringList again{u"GET "_s + kVersionPath, u"GET "_s + kSettingsPath};
    QTRY_COMPARE((sent = requestsSince(since).filter(tabPaths), sent.sort(), sent), again);

    // Sign-in: the profile again.
    signIn(true);
    since = m_rig.server.lastSequence();
    EventBus::instance().publish(LoginStateChangedEvent{true});
    QTRY_COMPARE(vm.userName(), u"demo"_s);
    QTRY_COMPARE(requestsSince(since).filter(kMeTabInfoPath).size(), 1);
}

// ---- The page ----

namespace {
QString labelText(QQuickItem *root, const QString &name)
{
    auto *label = root->findChild<QQuickItem *>(name);
    return label ? label->property("text").toString() : QString();
}
} // namespace

void TstMeTab::pageInTheWindow()
{
    // A newer version is known: the red dot.
    QVERIFY(m_rig.server.canned(u"GET"_s, kVersionPath, 200,
                                json({{u"versionNumber"_s, u"1.4.5"_s}, {u"versionCode"_s, 145}}),
                                u"application/json; charset=utf-8"_s, 10));
    QVERIFY(m_rig.startApp());
    QQuickWindow *window = m_rig.window();
    failOnAnyWarning();
    QQuickItem *frame = nullptr;
    QTRY_VERIFY((frame = m_rig.currentPage()) && frame->objectName() == u"HomeParentPage"_s);
    auto *me = frame->findChild<QQuickItem *>(u"slot4"_s);
    QVERIFY(me);
    PushRecorder pushes;
    // A signed-out start asks nothing that needs a sign-in and opens no
    // sign-in page (our own question is logged after anything the app sent
    // before it).
    QQuickItem *stack = m_rig.stack();
    auto *strip = frame->findChild<QQuickItem *>(u"slot1"_s)->property("viewModel").value<QObject *>();
    QVERIFY(strip);
    QTRY_VERIFY(!m_rig.queriesTo(kSettingsPath).isEmpty());
    QVERIFY(m_rig.server.get(kSettingsPath).status == 200);
    QVERIFY(m_rig.queriesTo(kMeTabMinePath).isEmpty());
    QVERIFY(!strip->property("isLoading").toBool());
    QCOMPARE(pushes.locations(), QStringList{});
    QTRY_VERIFY(!stack->property("busy").toBool() && stack->property("depth").toInt() == 1);

    // Signed out: the head asks to sign in; feedback opens the gate's choice.
    m_rig.click(frame->findChild<QQuickItem *>(u"tabMe"_s));
    QTRY_VERIFY(me->isVisible());
    QCOMPARE(labelText(me, u"headTitle"_s), u"立即登录"_s);
    QCOMPARE(labelText(me, u"headSubtitle"_s), u"登录后体验更多功能"_s);
    auto *versionRow = me->findChild<QQuickItem *>(u"rowVersion"_s);
    QVERIFY(versionRow);
    auto *dot = versionRow->findChild<QQuickItem *>(u"newVersionDot"_s);
    QVERIFY(dot);
    QTRY_VERIFY(dot->isVisible());
    QCOMPARE(labelText(versionRow, u"trailingText"_s), u"1.4.4"_s);
    QVERIFY(m_rig.grab(u"me_signed_out_portrait"_s));
    QVERIFY(m_rig.grab(u"me_signed_out_landscape"_s, 1280, 800));
    QTRY_COMPARE(me->width(), 390.0);

    auto *scroller = me->findChild<QQuickItem *>(u"meScroller"_s);
    scroller->setProperty("contentY", scroller->property("contentHeight").toReal() - scroller->height());
    m_rig.click(me->findChild<QQuickItem *>(u"rowFeedback"_s));
    Navigator *navigator = NavigateUtils::instance().navigator();
    QTRY_VERIFY(navigator->topOverlay());
    QCOMPARE(navigator->topOverlay()->qmlFile(), u"dialog/FeedbackChoiceDialog.qml"_s);
    QCOMPARE(pushes.pushes.size(), 0);
    QVERIFY(m_rig.grab(u"me_feedback_gate"_s));
    NavigateUtils::instance().pop();
    QTRY_VERIFY(!navigator->topOverlay());
    scroller->setProperty("contentY", 0);

    // Signed in (the sign-in event): the name and the picture.
    const QString token = m_rig.server.tokenFor(u"user/demo"_s);
    UserData::instance().setStringValue(PrefKeys::token, token);
    UserData::instance().setStringValue(PrefKeys::id, StandinServer::seedId(u"user/demo"_s));
    AppNet::instance().addTokenToHead(token);
    EventBus::instance().publish(LoginStateChangedEvent{true});
    QTRY_COMPARE(labelText(me, u"headTitle"_s), u"demo"_s);
    QCOMPARE(labelText(me, u"headSubtitle"_s), u"查看并编辑个人资料"_s);
    QTRY_VERIFY(!window->findChild<QQuickItem *>(u"FeedbackChoiceDialog"_s)
                || !window->findChild<QQuickItem *>(u"FeedbackChoiceDialog"_s)->isVisible());
    QVERIFY(m_rig.grab(u"me_signed_in_portrait"_s));
    QVERIFY(m_rig.grab(u"me_signed_in_landscape"_s, 1280, 800));

    // "/home/me" through the facade: a page with its own view model; the FAQ
    // row before the settings answer opens "/web" with an empty address.
    QVERIFY(m_rig.server.delayNext(u"GET"_s, kSettingsPath, 3000));
    NavigateUtils::instance().pushNamed(u"/homeMe"_s);
    QQuickItem *page = nullptr;
    QTRY_VERIFY((page = m_rig.currentPage()) && page->objectName() == u"HomeMePage"_s);
    QVERIFY(page != me);
    QTRY_VERIFY(!stack->property("busy").toBool());
    QTRY_VERIFY(!page->property("vm").value<QObject *>()->property("userName").toString().isEmpty());
    auto *own = page->findChild<QQuickItem *>(u"meScroller"_s);
    own->setProperty("contentY", own->property("contentHeight").toReal() - own->height());
    pushes.pushes.clear();
    m_rig.click(page->findChild<QQuickItem *>(u"rowFaq"_s));
    QTRY_COMPARE(pushes.locations(), QStringList{u"/web"_s});
    const QVariantMap web{{u"webTitle"_s, u"常见问题"_s}, {u"webUrl"_s, u""_s}};
    QCOMPARE(pushes.pushes.first().argument.toMap(), web);

    // A pushed page has a way back: its back control returns to the frame.
    QTRY_VERIFY(m_rig.currentPage() == page && !stack->property("busy").toBool());
    own->setProperty("contentY", 0);
    auto *back = page->findChild<QQuickItem *>(u"backButton"_s);
    QVERIFY(back);
    QVERIFY(back->isVisible());
    QVERIFY(!me->findChild<QQuickItem *>(u"backButton"_s)->isVisible()); // the tab has none
    QVERIFY(m_rig.grab(u"me_pushed_page"_s));
    QVERIFY(m_rig.grab(u"me_pushed_page_landscape"_s, 1280, 800));
    m_rig.click(back);
    QTRY_VERIFY(m_rig.currentPage() == frame && !stack->property("busy").toBool());
    QCOMPARE(stack->property("depth").toInt(), 1);
    m_rig.stopApp();
}

// ---- A stored sign-in the server no longer takes ----

void TstMeTab::expiredSignInAtStart_data()
{
    QTest::addColumn<QString>("path");        // the request the app makes by itself at start, answered 401
    QTest::addColumn<bool>("signedOutHead");  // the me tab then shows its signed-out head
    QTest::addRow("the me tab's profile") << kMeTabInfoPath << true;
    QTest::addRow("the me tab's web addresses") << kSettingsPath << false;
    QTest::addRow("unread messages count") << kUnreadCountPath << false;
    QTest::addRow("new episodes count") << kNewEpisodesCountPath << false;
}

// Started with a stored sign-in: a request the app makes by itself at start
// meets a 401. Nobody asked for it, so no sign-in page opens over the home;
// a tap of the listener's that meets a 401 still opens it.
void TstMeTab::expiredSignInAtStart()
{
    QFETCH(QString, path);
    QFETCH(bool, signedOutHead);

    signIn(true);
    const qint64 since = m_rig.server.lastSequence();
    QVERIFY(m_rig.server.failNext(u"GET"_s, path, 401, 1, kExpiredBody));
    QSignalSpy loginAsked(&AppNet::instance(), &AppNet::loginPageRequested);
    LogCapture log;
    QVERIFY(m_rig.startApp());
    const auto stopApp = qScopeGuard([this] { m_rig.stopApp(); });
    QQuickItem *frame = nullptr;
    QTRY_VERIFY((frame = m_rig.currentPage()) && frame->objectName() == u"HomeParentPage"_s);
    auto *me = frame->findChild<QQuickItem *>(u"slot4"_s);
    QVERIFY(me);
    QQuickItem *stack = m_rig.stack();

    // The client has the 401 in hand (the REST client logs it before it
    // decides on the sign-in page).
    QTRY_VERIFY_WITH_TIMEOUT(log.containsPart(u"NETWORK: GET "_s + path + u" failed"_s), 15000);
    // Each row starts the app again in this process: its style is set once.
    QVERIFY(!log.containsPart(u"QQuickStyle::setStyle()"_s));
    bool answered401 = false;
    for (const QJsonValue &value : m_rig.server.requests(since)) {
        const QJsonObject request = value.toObject();
        answered401 = answered401
                      || (request.value(u"path"_s).toString() == path && request.value(u"status"_s).toInt() == 401);
    }
    QVERIFY(answered401);
    QTRY_VERIFY(!stack->property("busy").toBool());
    QCOMPARE(loginAsked.size(), 0);
    QCOMPARE(stack->property("depth").toInt(), 1);
    QCOMPARE(m_rig.currentRoute()->location(), u"/"_s);
    // The me tab asks the profile once by itself at start. Its answer is in
    // before the tap's 401 below is set: set earlier, that 401 could meet the
    // start's request, which opens nothing, and the tap would be answered.
    QTRY_VERIFY_WITH_TIMEOUT(answeredCount(kMeTabInfoPath, since) >= 1, 15000);

    QObject *homeState = frame->property("homeState").value<QObject *>();
    QVERIFY(homeState);
    if (signedOutHead) {
        // The me tab as it stands after the start, without the tab's own tap
        // (which asks the profile again).
        QMetaObject::invokeMethod(homeState, "selectSlot", Q_ARG(int, 4));
        QTRY_VERIFY(me->isVisible());
        QTRY_COMPARE(labelText(me, u"headTitle"_s), u"立即登录"_s);
        QCOMPARE(labelText(me, u"headSubtitle"_s), u"登录后体验更多功能"_s);
        QVERIFY(m_rig.grab(u"me_expired_sign_in"_s));
        QMetaObject::invokeMethod(homeState, "selectSlot", Q_ARG(int, 0));
        QTRY_VERIFY(!me->isVisible());
    }

    // The listener taps "我的": the tab asks the profile, and its 401 opens
    // the sign-in page.
    QVERIFY(m_rig.server.failNext(u"GET"_s, kMeTabInfoPath, 401, 1, kExpiredBody));
    PushRecorder pushes;
    m_rig.click(frame->findChild<QQuickItem *>(u"tabMe"_s));
    QTRY_COMPARE(pushes.locations(), QStringList{u"/login/main"_s});
    QCOMPARE(loginAsked.size(), 1);
    QTRY_VERIFY(!stack->property("busy").toBool() && m_rig.currentRoute()->location() == u"/login/main"_s);
    NavigateUtils::instance().pop();
    QTRY_VERIFY(!stack->property("busy").toBool() && stack->property("depth").toInt() == 1);
}

QTEST_MAIN(TstMeTab)
#include "tst_me_tab.moc"
