// The settings page (cache clearing, logout), the service and question pages
// and the "/web" hand-off, in the app window with a sandboxed HOME.
#include "support/PageRig.h"

#include "base/AppPaths.h"
#include "base/CacheManager.h"
#include "base/EventBus.h"
#include "bean/MediaItem.h"
#include "db/DatabaseHelper.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/Navigator.h"
#include "service/download/DownloadHelper.h"
#include "service/download/DownloadManagerService.h"
#include "support/AppSignIn.h"
#include "support/FakeUrlLauncher.h"
#include "support/Recorders.h"
#include "support/TaskWait.h"
#include "vm/mine/QuestionViewModel.h"
#include "vm/mine/SettingViewModel.h"
#include "vm/mine/WebPageViewModel.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSettings>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Creates missing parent folders first, since QFile does not. An existing file is truncated and
// replaced; without a second argument the content is a single byte, enough for tests that only ask
// whether the file exists.
void writeFile(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

// Drives the running app window through PageRig, with a test server behind it and a fake launcher
// for web addresses. The app starts once; init() signs out and returns home before each test
// function and each data row. Tests open a page by its route, act on items found by name, then
// check the navigator, the toasts, files on disk or the requests the server saw. Preferences,
// downloads and the launcher are shared by all tests, so a test that changes them has to put them
// back.
class TstSettingsPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void clearingDeletesOnlyAppFiles();
    void clearingGuard_data();
    void clearingGuard();
    void logoutKeepsDeviceAndAgreement_data();
    void logoutKeepsDeviceAndAgreement();
    void settingRowsFollowSignIn();
    void cancelledClearingDeletesNothing();
    void clearingThroughTheDialogForgetsDownloads();
    void webPageOpensAndCloses_data();
    void webPageOpensAndCloses();
    void serviceRowsPassStoredAddresses();
    void questionsToggleIndependently();

private:
    QQuickItem *currentPage() const { return m_rig.currentPage(); }
    void open(const QString &location, const QVariant &argument = {});
    void click(QQuickItem *item);
    void grab(const QString &name);
    // Tests also use a null result as proof that a row or answer is not shown.
    static QQuickItem *findNamed(QQuickItem *root, const QString &name) { return PageRig::visibleItem(root, name); }
    QQuickItem *dialogButton(const QString &name) const;
    // What the downloads page lists: {running and waiting rows, finished rows}.
    QPair<int, int> downloadsPageCounts();

    PageRig m_rig;
    // A plain pointer to the launcher created in initTestCase, kept so that tests can read its
    // launches and choose whether opening succeeds.
    FakeUrlLauncher *m_launcher = nullptr;
};

void TstSettingsPages::initTestCase()
{
    auto launcher = std::make_shared<FakeUrlLauncher>();
    m_launcher = launcher.get();
    // Installed before the app starts, so pages find the fake launcher from their first use.
    UrlLauncherUtils::setLauncher(launcher);
    QVERIFY2(m_rig.startServer(), qPrintable(m_rig.server.output()));
    UserData::getInstance();
    QVERIFY(m_rig.startApp());
}

void TstSettingsPages::init()
{
    // Signing out comes first, so that the home page is reached in the signed-out state. QtTest
    // calls init() for each data row as well, so rows do not inherit a sign-in.
    signOutApp();
    QVERIFY(m_rig.home());
}

void TstSettingsPages::cleanupTestCase()
{
    // The app goes down before its preferences are unloaded, because its pages and view models
    // read them.
    m_rig.stop();
    UserData::instance().unloadForTesting();
}

void TstSettingsPages::open(const QString &location, const QVariant &argument)
{
    // QVERIFY returns only from this helper. A failed open marks the test as failed, but the
    // calling test continues with its next line.
    QVERIFY(m_rig.open(location, argument));
}

void TstSettingsPages::click(QQuickItem *item)
{
    // Lets callers pass the result of findNamed() straight in; a missing item is reported as a
    // failure and never clicked.
    QVERIFY(item);
    m_rig.click(item);
}

// The page at the phone size and at the desktop size.
void TstSettingsPages::grab(const QString &name)
{
    QVERIFY(m_rig.grab(name + u"_390"_s));
    QVERIFY(m_rig.grab(name + u"_1280"_s, 1280, 800));
    // The page has its narrow layout again before the next click.
    QTRY_COMPARE(currentPage()->width(), 390.0);
}

// Returns null until the top overlay reports itself opened, so callers poll it and do not click a
// button in a dialog that is still appearing.
QQuickItem *TstSettingsPages::dialogButton(const QString &name) const
{
    QObject *frame = m_rig.topOverlayFrame();
    if (!frame || !frame->property("opened").toBool())
        return nullptr;
    return findNamed(frame->property("contentItem").value<QQuickItem *>(), name);
}

QPair<int, int> TstSettingsPages::downloadsPageCounts()
{
    // -1 means the page could not be read, which keeps a failure apart from a real {0, 0}.
    QPair<int, int> counts{-1, -1};
    QQuickItem *page = m_rig.open(u"/mine/downloadManager"_s);
    if (!page)
        return counts;
    QQuickItem *tasks = nullptr;
    // The condition assigns as it tests, so tasks holds the list once the wait succeeds.
    if (!QTest::qWaitFor([&] { return (tasks = findNamed(page, u"taskList"_s)) != nullptr; }))
        return counts;
    QQuickItem *finishedTab = findNamed(page, u"tab1"_s);
    if (!finishedTab)
        return counts;
    // Taken before the tab click, while the task list is still the one on show.
    counts.first = tasks->property("count").toInt();
    m_rig.click(finishedTab);
    QQuickItem *finished = nullptr;
    if (!QTest::qWaitFor([&] { return (finished = findNamed(page, u"completedList"_s)) != nullptr; }))
        return counts;
    // The finished rows are read from the table when the tab shows.
    (void)QTest::qWaitFor([&] { return finished->property("count").toInt() > 0; }, 1000);
    counts.second = finished->property("count").toInt();
    NavigateUtils::instance().pop();
    // Waits until the page has really gone, so that the caller's next open starts from a settled
    // navigator. If it stays, both counts are withdrawn.
    if (!QTest::qWaitFor([&] { return m_rig.settled() && m_rig.currentRoute()->location() != u"/mine/downloadManager"_s; }))
        counts = {-1, -1};
    return counts;
}

void TstSettingsPages::clearingDeletesOnlyAppFiles()
{
    const QString documents = AppPaths::documentsDir();
    const QString temporary = AppPaths::temporaryDir();
    const QString home = QDir::homePath();
    const QStringList appFiles{documents + u"/audio/a.mp3"_s, documents + u"/video/v.mp4"_s,
                               documents + u"/nested/deep/x.bin"_s, temporary + u"/preview.png"_s};
    for (const QString &path : appFiles)
        writeFile(path);
    const QString outside = home + u"/outside-target.txt"_s;
    writeFile(outside);
    // A link inside a folder that gets cleared, pointing at a file outside it. Clearing must
    // neither follow it to the target nor remove the link itself.
    QVERIFY(QFile::link(outside, documents + u"/link-out"_s));
    // Near misses that must survive: a Documents folder directly under HOME, a neighbour of the
    // temporary folder, a cached image and the link's target.
    const QStringList kept{home + u"/Documents/decoy.txt"_s, QFileInfo(temporary).absolutePath() + u"/decoy.txt"_s,
                           AppPaths::cacheDir() + u"/mivo_image/p.jpg"_s, outside};
    for (const QString &path : kept)
        writeFile(path);
    DatabaseHelper::instance().fetchCompletedTasks(); // the database file exists
    // Stores a preference so that the check on storeFilePath() below has a file to find.
    UserData::instance().setStringValue(PrefKeys::myDefId, u"device"_s);

    SettingViewModel vm;
    // Zero pauses leave only the deletion itself to wait for.
    vm.setPauses(0ms, 0ms, 0ms);
    waitTask(vm.cleanCacheFile());
    for (const QString &path : appFiles)
        QVERIFY2(!QFile::exists(path), qPrintable(path));
    for (const QString &path : kept)
        QVERIFY2(QFile::exists(path), qPrintable(path));
    // isSymLink() looks at the link itself. QFile::exists() would follow it and prove only that
    // the target is still there.
    QVERIFY(QFileInfo(documents + u"/link-out"_s).isSymLink());
    QVERIFY(QFileInfo(documents + u"/nested/deep"_s).isDir()); // folders stay
    QVERIFY(QFile::exists(UserData::storeFilePath()));
    QVERIFY(!QDir(AppPaths::dataDir()).entryList({u"*.db"_s}, QDir::Files).isEmpty());
}

void TstSettingsPages::clearingGuard_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("clearable");
    QTest::addRow("empty") << QString() << false;
    QTest::addRow("root") << u"/"_s << false;
    QTest::addRow("home") << QDir::homePath() << false;
    QTest::addRow("outside the app") << QDir::homePath() + u"/Documents"_s << false;
    // This folder holds the database files, as the clearing test above checks, so accepting it
    // would put them within reach of the clearing.
    QTest::addRow("the data folder itself") << AppPaths::dataDir() << false;
    QTest::addRow("documents") << AppPaths::documentsDir() << true;
    QTest::addRow("temporary") << AppPaths::temporaryDir() << true;
}

void TstSettingsPages::clearingGuard()
{
    QFETCH(QString, folder);
    QFETCH(bool, clearable);
    // Asks the guard directly; nothing is deleted here, so even the root and home rows touch no
    // files.
    QCOMPARE(CacheManager::isAppFolder(folder), clearable);
}

void TstSettingsPages::logoutKeepsDeviceAndAgreement_data()
{
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<QVariant>("agreement");
    QTest::addRow("device and agreement") << u"device-1"_s << QVariant(u"false"_s);
    // An invalid QVariant means the key is not stored at all, and logout is then expected to leave
    // "true". The row above stores "false", so a logout that simply wrote "true" every time would
    // fail there.
    QTest::addRow("no device, agreement never stored") << QString() << QVariant();
}

void TstSettingsPages::logoutKeepsDeviceAndAgreement()
{
    QFETCH(QString, deviceId);
    QFETCH(QVariant, agreement);
    UserData &prefs = UserData::instance();
    // Starts from an empty store, so the key list compared at the end holds only what this row and
    // the logout left.
    prefs.removerPreferencesAllKey();
    signInAs(m_rig.server);
    prefs.setStringValue(PrefKeys::token, m_rig.server.tokenFor());
    // The id and email are stored to be lost: neither is among the keys expected after logout.
    prefs.setStringValue(PrefKeys::id, u"u1"_s);
    prefs.setStringValue(PrefKeys::email, u"a@b.cn"_s);
    if (!deviceId.isEmpty())
        prefs.setStringValue(PrefKeys::myDefId, deviceId);
    if (agreement.isValid())
        prefs.setStringValue(u"agreeProtocol", agreement.toString());

    QList<qint64> events;
    QElapsedTimer clock;
    // One clock stamps both the events and the toasts, so their times can be subtracted from each
    // other.
    clock.start();
    QObject receiver; // the listener ends with this row
    EventBus::instance().on<LogoutEvent>(&receiver, [&](const LogoutEvent &) { events << clock.elapsed(); });
    // When each toast is asked for: the first event is published right after
    // "已退出登录", in the same turn.
    QHash<QString, qint64> toastAt;
    QObject::connect(&ToastHost::instance(), &ToastHost::toastRequested, &receiver,
                     [&](const QString &text) { toastAt.insert(text, clock.elapsed()); });
    ToastRecorder toasts;
    open(u"/mine/setting"_s);
    // Uses the page's own view model, whose pauses this test leaves alone, because their length is
    // part of what is checked.
    SettingViewModel *vm = currentPage()->findChild<SettingViewModel *>();
    QVERIFY(vm);
    QVERIFY(vm->loggedIn());
    waitTask(vm->logoutFlow());
    QTRY_COMPARE(events.size(), 2);
    // Two pauses of 500 ms: before "已退出登录" (and the first event), and
    // from the return home to the second event. The first event's delivery
    // can come late on a loaded machine, so the second pause is measured from
    // the toast published with the first event. A coarse timer may fire up to
    // 5 % early.
    QVERIFY(toastAt.contains(u"正在退出登录..."_s) && toastAt.contains(u"已退出登录"_s));
    const qint64 firstPause = toastAt.value(u"已退出登录"_s) - toastAt.value(u"正在退出登录..."_s);
    const qint64 secondPause = events.at(1) - toastAt.value(u"已退出登录"_s);
    // 475 ms is 500 ms less the 5 % a coarse timer may be early.
    QVERIFY2(firstPause >= 475, qPrintable(u"first pause %1 ms"_s.arg(firstPause)));
    QVERIFY2(secondPause >= 475, qPrintable(u"second pause %1 ms"_s.arg(secondPause)));
    QVERIFY(events.at(0) >= toastAt.value(u"已退出登录"_s));
    // Only the first two toasts and their order matter; later ones are ignored.
    QCOMPARE(toasts.texts.mid(0, 2), (QStringList{u"正在退出登录..."_s, u"已退出登录"_s}));
    QCOMPARE(NavigateUtils::instance().navigator()->depth(), 1);
    QCOMPARE(NavigateUtils::instance().navigator()->current()->location(), u"/"_s);

    // Reads the ini file itself and not UserData, so the test sees what reached the disk.
    QSettings file(UserData::storeFilePath(), QSettings::IniFormat);
    // Logout keeps the token key and empties its value. With a device id the full list is
    // agreeProtocol, myDefId and token.
    QStringList expected{u"agreeProtocol"_s, u"token"_s};
    if (!deviceId.isEmpty())
        expected << u"myDefId"_s;
    // The home frame may store the server's web addresses again once it shows.
    QStringList keys;
    for (const QString &key : file.allKeys())
        if (!key.endsWith(u"Url"_s))
            keys << key;
    keys.sort();
    expected.sort();
    QCOMPARE(keys, expected);
    // A missing key would read as an empty string too; the key comparison above is what shows that
    // it is present.
    QCOMPARE(file.value(u"token"_s).toString(), QString());
    QCOMPARE(file.value(u"agreeProtocol"_s).toString(), agreement.isValid() ? agreement.toString() : u"true"_s);

    // The next request goes out without a bearer token.
    const qint64 since = m_rig.server.lastSequence();
    open(u"/home/me"_s);
    // At least one request must arrive, or the loop below would pass without checking anything.
    QTRY_VERIFY(!m_rig.server.requests(since).isEmpty());
    for (const QJsonValue &request : m_rig.server.requests(since))
        QCOMPARE(request.toObject().value(u"authorization"_s).toString(), u"absent"_s);
}

void TstSettingsPages::settingRowsFollowSignIn()
{
    UserData::instance().setStringValue(PrefKeys::token, QString());
    open(u"/mine/setting"_s);
    QVERIFY(findNamed(currentPage(), u"cleanRow"_s));
    QVERIFY(!findNamed(currentPage(), u"logoutRow"_s));
    QVERIFY(!findNamed(currentPage(), u"deleteAccountRow"_s));
    grab(u"setting_signed_out"_s);
    NavigateUtils::instance().pop();
    // The page is closed and opened again around this change, so the second visit is built with
    // the token in place. Any non-empty text will do; the rows do not need a token the server
    // knows.
    UserData::instance().setStringValue(PrefKeys::token, u"token"_s);
    open(u"/mine/setting"_s);
    QVERIFY(findNamed(currentPage(), u"logoutRow"_s));
    QVERIFY(findNamed(currentPage(), u"deleteAccountRow"_s));
    // Labels, action texts and colours of the rows; dividers 1 high.
    const struct
    {
        const char16_t *row, *label, *action, *colour;
    } rows[] = {{u"cleanRow", u"清空缓存", u"清空", u"#f95555"},
                {u"deleteAccountRow", u"删除账户", u"删除", u"#f95555"},
                {u"logoutRow", u"退出登录", u"退出", u"#aaaaaa"}};
    for (const auto &expected : rows) {
        QQuickItem *row = findNamed(currentPage(), QString::fromUtf16(expected.row));
        QVERIFY(row);
        // Searches inside the row, because the item names rowLabel and actionText repeat in all
        // three.
        QCOMPARE(findNamed(row, u"rowLabel"_s)->property("text").toString(), QString::fromUtf16(expected.label));
        QQuickItem *action = findNamed(row, u"actionText"_s);
        QVERIFY(action);
        QCOMPARE(action->property("text").toString(), QString::fromUtf16(expected.action));
        // QColor::name() returns lower-case #rrggbb, so the colours in the table must be written
        // that way.
        QCOMPARE(action->property("color").value<QColor>().name(), QString::fromUtf16(expected.colour));
    }
    const QList<QQuickItem *> dividers = PageRig::visibleItems(currentPage(), u"settingDivider"_s);
    // Three rows have two dividers, one fewer than the rows.
    QCOMPARE(dividers.size(), 2);
    for (QQuickItem *divider : dividers)
        QCOMPARE(divider->height(), 1.0);
    grab(u"setting_signed_in"_s);
    UserData::instance().setStringValue(PrefKeys::token, QString());
}

void TstSettingsPages::cancelledClearingDeletesNothing()
{
    const QString file = AppPaths::documentsDir() + u"/audio/keep.mp3"_s;
    writeFile(file);
    open(u"/mine/setting"_s);
    QQuickItem *row = findNamed(currentPage(), u"cleanRow"_s);
    // The label does not react; only "清空" does.
    click(findNamed(row, u"rowLabel"_s));
    // Passes only if no overlay appears for the whole 200 ms, so a successful run always spends
    // that time.
    QVERIFY(!QTest::qWaitFor([] { return !NavigateUtils::instance().navigator()->overlays().isEmpty(); }, 200));
    click(findNamed(row, u"rowAction"_s));
    QTRY_COMPARE(NavigateUtils::instance().navigator()->overlays().size(), 1);
    // The overlay is listed before it has finished opening; the screenshot waits for the open
    // state.
    QTRY_VERIFY(m_rig.topOverlayOpen());
    grab(u"setting_clean_dialog"_s);
    // Dismissed through the navigator and not by a button, so this covers closing the dialog
    // without an answer.
    NavigateUtils::instance().navigator()->dismissOverlay(NavigateUtils::instance().navigator()->topOverlay());
    QTRY_VERIFY(NavigateUtils::instance().navigator()->overlays().isEmpty());
    QVERIFY(QFile::exists(file));
}

void TstSettingsPages::webPageOpensAndCloses_data()
{
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<bool>("opens"); // whether some application takes the address
    QTest::addColumn<QStringList>("launched");
    QTest::addColumn<QStringList>("toasts");
    const QVariant faq(QVariantMap{{u"webTitle"_s, u"帮助"_s}, {u"webUrl"_s, u"https://example.com/faq"_s}});
    // The launched column lists addresses without repeats. The toasts column is compared exactly,
    // so an empty list means that the page must close silently.
    QTest::addRow("address") << faq << true << QStringList{u"https://example.com/faq"_s} << QStringList{};
    QTest::addRow("no application opens it")
        << faq << false << QStringList{u"https://example.com/faq"_s} << QStringList{u"无法打开链接"_s};
    QTest::addRow("empty address") << QVariant(QVariantMap{{u"webTitle"_s, u"帮助"_s}, {u"webUrl"_s, QString()}})
                                   << true << QStringList{} << QStringList{};
    QTest::addRow("no map") << QVariant() << true << QStringList{} << QStringList{};
    // The launcher would accept anything in this row, yet no launch is expected: a file address is
    // refused before it gets that far, with the same toast as a failed launch.
    QTest::addRow("not a web address") << QVariant(QVariantMap{{u"webUrl"_s, u"file:///etc/passwd"_s}}) << true
                                       << QStringList{} << QStringList{u"无法打开链接"_s};
}

void TstSettingsPages::webPageOpensAndCloses()
{
    QFETCH(QVariant, argument);
    QFETCH(bool, opens);
    QFETCH(QStringList, launched);
    QFETCH(QStringList, toasts);
    m_launcher->launches.clear();
    m_launcher->opens = opens;
    // The launcher is shared with the other tests, and a failing check returns early, so a scope
    // guard puts the default back on every path.
    const auto restore = qScopeGuard([this] { m_launcher->opens = true; });
    ToastRecorder shown;
    // Pushed directly and not through open(), because "/web" closes itself; the test then waits
    // for the depth to fall back to 1 and never pops.
    NavigateUtils::instance().navigator()->push(u"/web"_s, argument);
    QTRY_COMPARE(NavigateUtils::instance().navigator()->depth(), 1);
    QStringList addresses;
    // Each mode the launcher tries counts once; the address is what matters.
    for (const auto &launch : std::as_const(m_launcher->launches))
        if (!addresses.contains(launch.first.toString()))
            addresses << launch.first.toString();
    QCOMPARE(addresses, launched);
    QCOMPARE(shown.texts, toasts);
}

void TstSettingsPages::serviceRowsPassStoredAddresses()
{
    // The home frame stores the server's addresses once its settings answer is
    // in; that answer must not land on top of the row's own addresses.
    auto *me = PageRig::child<QQuickItem>(currentPage(), u"slot4"_s);
    QVERIFY(me);
    // A filled aboutUsUrl is the sign that the settings answer has arrived.
    QTRY_VERIFY(!me->property("viewModel").value<QObject *>()->property("aboutUsUrl").toString().isEmpty());
    // One address is filled and one empty. The second shows that a row with nothing stored still
    // opens "/web" and passes an empty webUrl.
    UserData::instance().setStringValue(PrefKeys::userAgreementUrl, u"https://example.com/agreement"_s);
    UserData::instance().setStringValue(PrefKeys::privacyPolicyUrl, QString());
    // The pause is static and outlives this test, so the last line sets it to 100 ms.
    WebPageViewModel::setClosePause(3000ms); // keep "/web" on screen to read its map
    PushRecorder pushes;
    open(u"/mine/service"_s);
    grab(u"service"_s);
    click(findNamed(currentPage(), u"agreementRow"_s));
    // The recorder exists before the service page opens, so that push is the first and "/web" the
    // second. The privacy row below makes the third.
    QTRY_COMPARE(pushes.pushes.size(), 2);
    QCOMPARE(pushes.pushes.last().location, u"/web"_s);
    QCOMPARE(pushes.pushes.last().argument.toMap(),
             (QVariantMap{{u"webTitle"_s, u"用户协议"_s}, {u"webUrl"_s, u"https://example.com/agreement"_s}}));
    QTRY_VERIFY(m_rig.settled());
    grab(u"web"_s);
    // Closed by hand well before the 3 s pause would do it.
    NavigateUtils::instance().pop();
    QTRY_VERIFY(m_rig.settled());
    click(findNamed(currentPage(), u"privacyRow"_s));
    QTRY_COMPARE(pushes.pushes.size(), 3);
    QCOMPARE(pushes.pushes.last().argument.toMap(),
             (QVariantMap{{u"webTitle"_s, u"隐私协议"_s}, {u"webUrl"_s, QString()}}));
    WebPageViewModel::setClosePause(100ms);
}

void TstSettingsPages::questionsToggleIndependently()
{
    QuestionViewModel vm;
    // The first question starts expanded. addIndexToList() toggles: the first call with 0 removes
    // it, the second puts it back, and 3 then joins it without closing 0.
    QCOMPARE(vm.expanded(), QList<int>{0});
    vm.addIndexToList(0);
    QVERIFY(vm.expanded().isEmpty());
    vm.addIndexToList(0);
    vm.addIndexToList(3);
    QVERIFY(vm.isExpanded(0) && vm.isExpanded(3) && !vm.isExpanded(1));

    // The page has a view model of its own, so it shows the initial state, with only answer 0
    // open, whatever was done to vm above.
    open(u"/mine/question"_s);
    QVERIFY(findNamed(currentPage(), u"answer0"_s));
    QVERIFY(!findNamed(currentPage(), u"answer1"_s));
    click(findNamed(currentPage(), u"questionRow1"_s));
    QTRY_VERIFY(findNamed(currentPage(), u"answer1"_s));
    // Opening the second question must leave the first one open.
    QVERIFY(findNamed(currentPage(), u"answer0"_s));
    grab(u"question"_s);
    click(findNamed(currentPage(), u"questionRow0"_s));
    QTRY_VERIFY(!findNamed(currentPage(), u"answer0"_s));
}

// A finished download, a running one and one waiting behind it; "清空" and
// "确认" in the dialog. Afterwards the table, the manager, the downloads page
// and the player's download button all say "not downloaded", and the episode
// downloads again from byte 0.
void TstSettingsPages::clearingThroughTheDialogForgetsDownloads()
{
    auto &manager = DownloadManagerService::instance();
    auto &db = DatabaseHelper::instance();
    auto &helper = DownloadHelper::instance();
    // Waits for the manager to finish restoring, so that the downloads counted below are the ones
    // started here.
    QTRY_VERIFY(manager.isRestored());
    // Builds the map a player item would carry: the media address as its id and the episode id in
    // the extras. The checks below look tasks up by episode id, not by address.
    const auto item = [this](const QString &slug) {
        const QString id = StandinServer::seedId(slug);
        return QVariantMap{{u"id"_s, m_rig.server.url(u"/media/audio/"_s + id + u".mp3"_s).toString()},
                           {u"title"_s, slug},
                           {u"artist"_s, u"节目"_s},
                           {u"extras"_s, QVariantMap{{MediaItemKeys::playingEpisodeId, id}}}};
    };
    const QString finished = StandinServer::seedId(u"episode/1/1"_s);
    const QString running = StandinServer::seedId(u"episode/1/2"_s);
    const QString waiting = StandinServer::seedId(u"episode/1/3"_s);
    const QStringList all{finished, running, waiting};
    // Also runs when a check returns early. It lifts the throttle and deletes all three tasks, so
    // no download goes on into the next test.
    const auto cleanup = qScopeGuard([&] {
        m_rig.server.setThrottle(0);
        for (const QString &id : all)
            waitTask(manager.deleteTask(id));
    });

    helper.downloadFromMediaItem(item(u"episode/1/1"_s));
    // The first download runs unthrottled to completion; the throttle is set only afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(db.fetchCompletedTasks().size() == 1, 15000);
    const QString finishedFile = db.fetchCompletedTasks().constFirst().filePath.value_or(QString());
    QVERIFY(QFile::exists(finishedFile));
    // Slows the transfers, so that the second episode is still running and the third still waiting
    // while the checks below run.
    QVERIFY(m_rig.server.setThrottle(8000));
    helper.downloadFromMediaItem(item(u"episode/1/2"_s));
    helper.downloadFromMediaItem(item(u"episode/1/3"_s));
    QTRY_VERIFY(manager.task(running) && manager.task(waiting));
    // The path is copied now, because clearing removes the task that holds it.
    const QString partial = manager.task(running)->filePath.value_or(QString());
    // Some bytes must be on disk first, or the later check that the partial file is gone would
    // prove nothing.
    QTRY_VERIFY(QFileInfo(partial).size() > 0);
    QCOMPARE(manager.currentTask(), manager.task(running));
    // Two unfinished rows, the running and the waiting one, and one finished row.
    QCOMPARE(downloadsPageCounts(), qMakePair(2, 1));

    ToastRecorder toasts;
    open(u"/mine/setting"_s);
    click(findNamed(findNamed(currentPage(), u"cleanRow"_s), u"rowAction"_s));
    QQuickItem *confirm = nullptr;
    // Polls until the dialog is open, keeping the button found by the successful try.
    QTRY_VERIFY((confirm = dialogButton(u"confirmButton"_s)));
    click(confirm);
    // The loading dialog, then the toast once it has gone.
    QTRY_VERIFY_WITH_TIMEOUT(toasts.texts.contains(u"缓存清理成功"_s), 10000);
    QTRY_VERIFY(NavigateUtils::instance().navigator()->overlays().isEmpty());
    QCOMPARE(NavigateUtils::instance().navigator()->current()->location(), u"/mine/setting"_s);

    QVERIFY(!QFile::exists(finishedFile));
    QVERIFY(!QFile::exists(partial));
    QVERIFY(db.fetchCompletedTasks().isEmpty());
    QVERIFY(db.fetchIncompleteTasks().isEmpty());
    QVERIFY(manager.tasks().isEmpty());
    QVERIFY(!manager.currentTask());
    // Table, manager and files are checked one by one, as each keeps its own record of a download
    // and could be left behind alone.
    QVERIFY(manager.downloadedEpisodeIds().isEmpty());
    // The stopped transfer writes nothing more.
    QTest::qWait(300);
    QVERIFY(!QFile::exists(partial));
    QCOMPARE(downloadsPageCounts(), qMakePair(0, 0));
    // The finished, the interrupted and the never started episode must all show the same plain
    // download icon again.
    for (const QString &id : all)
        QCOMPARE(helper.getPlayerDownloadIconPath(id), u"images/support/ic_playing_download.webp"_s);

    // The player's download button again: accepted, and the file starts from zero.
    toasts.texts.clear();
    helper.downloadFromMediaItem(item(u"episode/1/2"_s));
    QCOMPARE(toasts.texts, QStringList{u"已加入下载列表"_s});
    // The throttle is still on, so the new transfer lasts long enough to be seen as the current
    // task.
    QTRY_VERIFY(manager.task(running) && manager.currentTask() == manager.task(running));
    // The restarted download is expected at the same path as before, so bytes there can only come
    // from the new transfer.
    QTRY_VERIFY(QFileInfo(partial).size() > 0);
    QCOMPARE(helper.getPlayerDownloadIconPath(running), u"images/recommend/ic_download_checked.webp"_s);
}

QTEST_MAIN(TstSettingsPages)
#include "tst_settings_pages.moc"
