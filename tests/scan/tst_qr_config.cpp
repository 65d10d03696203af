/*
 * Exercises a scanned configuration code from its text to its effects: decoding, the result
 * dialog, the new server address and the stored sign-in. Codes come from mintBytes() and
 * mintConfig(), and qrencode draws them when a picture is needed. They enter through
 * decodeQrResult(), handleScanResult(), the picture picker or a camera frame. The tests then look
 * at the navigator's overlays, the toasts, the preferences and what two local servers received.
 * Base URL, preferences, language and current permission are process-wide, so init() must reset
 * the first two and install a new permission before each data row, while tests that change the
 * language or the token restore them through scope guards.
 */
#include "ConfigCodes.h"
#include "base/AppError.h"
#include "base/EasyAES.h"
#include "base/EventBus.h"
#include "base/intl/S.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/AppRouter.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "nav/RouteEntry.h"
#include "net/AppNet.h"
#include "repository/PodcastRepository.h"
#include "support/LogCapture.h"
#include "support/LoopGaps.h"
#include "support/QmlHarness.h"
#include "support/Recorders.h"
#include "support/StandinServer.h"
#include "support/TaskWait.h"
#include "support/TempAppDirs.h"
#include "ui/QrImageDecoder.h"
#include "ui/SnackBarHost.h"
#include "vm/scan/ImproveNetworkStabilityViewModel.h"
#include "vm/scan/QRScannerViewModel.h"
#include "vm/scan/QrFrameDecoder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Shown when the text cannot be turned back into UTF-8 plain text: bad Base64, a wrong length,
// wrong padding or bytes that are not UTF-8.
const QString kDecryptFailed = u"解密失败"_s;
// Shown when deciphering worked but the content is refused: no JSON object, a wrong marker, no
// text under "mivo", or later an address the app does not accept.
const QString kInvalid = u"二维码内容无效或密钥不匹配"_s;
// Comes from handleScanResult() alone. decodeQrResult() reports an empty address as a success
// without a message, and the handling step then refuses it.
const QString kEmptyUrl = u"解密失败、二维码内容无效，或密钥不匹配"_s;

// A camera permission whose answers the test decides.
class FakePermission : public CameraPermission
{
public:
    // What status() reports, and it keeps reporting this after a request: request() hands back
    // answer without changing initial. A test must set both before scannerOn(), because the view
    // model asks about the permission from there on.
    Status initial = Status::Granted;
    Status answer = Status::Granted;
    int requests = 0;
    Status status() override { return initial; }
    QCoro::Task<Status> request() override
    {
        ++requests;
        co_return answer;
    }
};

// The path is taken by value because a coroutine's frame keeps its own copy, while a reference
// could outlive the picker lambda that passed it. An empty path stands for a user who chose
// nothing.
QCoro::Task<std::optional<QString>> givePath(QString path)
{
    co_return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

// The co_return can't be reached, but it makes this function a coroutine. The exception is
// therefore kept in the task and thrown where the task is awaited; without that line it would fly
// out of the picker call itself.
QCoro::Task<std::optional<QString>> failPick()
{
    throw AppError(u"相册不可用"_s);
    co_return std::nullopt;
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, not just around each test, so rows
// don't inherit the navigator or permission of the row before. The servers, the directories and
// m_files live for the whole run.
class TstQrConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void decodeTable_data();
    void decodeTable();
    void sameAsOpensslEnc();
    void refusedAddresses_data();
    void refusedAddresses();
    void configurationFlow();
    void invalidCodeChangesNothing();
    void signInStaysWithItsServer_data();
    void signInStaysWithItsServer();
    void pictures_data();
    void pictures();
    void pickerOutcomes();
    void permission_data();
    void permission();
    void cameraPath();
    void pageSnapshots();

private:
    QString qrPicture(const QString &text, const QString &name);
    QImage qrImage(const QString &text);
    RouteEntry *pushScanner();
    std::unique_ptr<QRScannerViewModel> scannerOn(RouteEntry *route);

    // Declared first and so destroyed last, after the servers, the navigator and the picture
    // directory.
    std::unique_ptr<TempAppDirs> m_dirs;
    // The address in force at the start of each row. m_second is the one that codes usually name,
    // so a change of base URL shows both in the address and in which server receives the next
    // request.
    StandinServer m_first;
    StandinServer m_second;
    std::unique_ptr<Navigator> m_navigator;
    // Shared with CameraPermission, so that a test can still change the answers and read the
    // request count after init() has installed the object.
    std::shared_ptr<FakePermission> m_permission;
    QTemporaryDir m_files;
};

void TstQrConfig::initTestCase()
{
    m_dirs = std::make_unique<TempAppDirs>();
    QVERIFY2(m_first.start(), qPrintable(m_first.output()));
    QVERIFY2(m_second.start(), qPrintable(m_second.output()));
    AppRouter::initialize();
    // qrPicture() depends on this program. When a check in initTestCase() fails, Qt Test runs none
    // of the tests, which gives one clear failure in place of many null pictures.
    QVERIFY(!QStandardPaths::findExecutable(u"qrencode"_s).isEmpty());
}

void TstQrConfig::init()
{
    // An earlier row may have left the second server in force and stored. Both the running and the
    // stored address are put back, since several tests compare them with m_first or with an empty
    // string.
    AppNet::instance().setBaseUrl(m_first.baseUrl().toString());
    UserData::getInstance().setStringValue(PrefKeys::apiBaseUrl, QString());
    m_navigator = std::make_unique<Navigator>();
    m_navigator->attach();
    m_navigator->start();
    // A new object per row starts with Granted for both answers and a request count of zero.
    m_permission = std::make_shared<FakePermission>();
    CameraPermission::setCurrent(m_permission);
}

void TstQrConfig::cleanup()
{
    CameraPermission::setCurrent(nullptr);
    // Detached while the object still exists; resetting the pointer destroys it.
    m_navigator->detach();
    m_navigator.reset();
}

QImage TstQrConfig::qrImage(const QString &text)
{
    // The file name is fixed, so each call overwrites code.png. Images returned earlier stay valid
    // because their pixels are already loaded. If the encoder failed the path is empty and the
    // image is null.
    return QImage(qrPicture(text, u"code"_s));
}

// A PNG of the text made by qrencode, an encoder independent of the app.
QString TstQrConfig::qrPicture(const QString &text, const QString &name)
{
    const QString path = m_files.filePath(name + u".png"_s);
    QProcess encoder;
    // Six pixels per module and a quiet margin of four modules. The smallest code has 21 modules,
    // giving (21 + 2 * 4) * 6 = 174 pixels a side; longer text needs more modules and a larger
    // picture.
    encoder.start(u"qrencode"_s, {u"-o"_s, path, u"-s"_s, u"6"_s, u"-m"_s, u"4"_s, text});
    // A program that can't start, runs over 30 seconds or reports an error gives an empty path, so
    // callers have to check the result or the image loaded from it.
    if (!encoder.waitForFinished(30000) || encoder.exitCode() != 0)
        return {};
    return path;
}

RouteEntry *TstQrConfig::pushScanner()
{
    return m_navigator->pushPage(u"QRScannerPage"_s);
}

std::unique_ptr<QRScannerViewModel> TstQrConfig::scannerOn(RouteEntry *route)
{
    // Plays the part of the scanner page, whose QML is not loaded here: it creates the view model
    // and binds it to the pushed entry. With the permission granted the camera counts as active as
    // soon as this returns, and several tests check that without waiting.
    auto vm = std::make_unique<QRScannerViewModel>();
    vm->setRoute(route);
    return vm;
}

// ---- the code ----

void TstQrConfig::decodeTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("message");

    const QString marker = AppConfig::qrMarkerKey();
    const QString value = AppConfig::qrMarkerValue();
    // Mints a code from any object. mintConfig() adds the right marker each time, so rows with a
    // missing or altered marker need this one.
    auto object = [&](const QJsonObject &o) { return mintBytes(QJsonDocument(o).toJson(QJsonDocument::Compact)); };

    QTest::addRow("valid") << mintConfig(u"https://api.example.org/v1"_s) << true << u"https://api.example.org/v1"_s
                           << QString();
    // An empty "mivo" is accepted here, unlike a missing one in the last row. The refusal comes
    // later, in handleScanResult().
    QTest::addRow("empty address is a success without one") << mintConfig(u""_s) << true << QString() << QString();
    QTest::addRow("extra entries ignored")
        << object({{marker, value}, {u"mivo"_s, u"https://a.example/"_s}, {u"x"_s, 5}}) << true
        << u"https://a.example/"_s << QString();
    QTest::addRow("plain web address") << u"https://example.com/"_s << false << QString() << kDecryptFailed;
    // A fixed sequence that starts 11, 84, 157, 230, 47, so the row gives the same result on each
    // run. Its 48 bytes are three whole cipher blocks, which means the length cannot be the reason
    // for the refusal.
    QByteArray random;
    for (int i = 0; i < 48; ++i)
        random.append(char((i * 73 + 11) % 256));
    QTest::addRow("Base64 of random bytes") << QString::fromLatin1(random.toBase64()) << false << QString()
                                            << kDecryptFailed;
    const QByteArray json = QJsonDocument(QJsonObject{{marker, value}, {u"mivo"_s, u"https://x.example/"_s}})
                                .toJson(QJsonDocument::Compact);
    QTest::addRow("wrong key") << mintBytes(json, u"another-phrase"_s) << false << QString() << kDecryptFailed;
    const QByteArray cipher = QByteArray::fromBase64(mintBytes(json).toLatin1());
    // Removing the last 16 bytes leaves whole blocks but takes the padding away. The text now ends
    // in a JSON character, 0x20 or higher, while a valid padding byte lies between 1 and 16.
    QTest::addRow("truncated cipher text") << QString::fromLatin1(cipher.left(cipher.size() - 16).toBase64())
                                           << false << QString() << kDecryptFailed;
    // 20 bytes are one block of 16 and four bytes over, which CBC with padding cannot decipher.
    QTest::addRow("cut inside a block") << QString::fromLatin1(cipher.left(20).toBase64()) << false << QString()
                                        << kDecryptFailed;
    // Encrypted with the right key and padding, so only the check for UTF-8 can refuse it: the
    // bytes 0xFF and 0xFE never occur in UTF-8.
    QTest::addRow("not UTF-8") << mintBytes(QByteArray("\xff\xfe\xfd{\"c\":\"1\"}")) << false << QString()
                               << kDecryptFailed;
    // QByteArray::fromBase64() skips foreign characters by default and would read this code as if
    // the line break were not there. The row holds the decoder to strict Base64.
    const QString valid = mintConfig(u"https://api.example.org/"_s);
    QTest::addRow("line break inside") << valid.left(8) + u"\n"_s + valid.mid(8) << false << QString()
                                       << kDecryptFailed;
    QTest::addRow("empty text") << QString() << false << QString() << kDecryptFailed;
    // Padding turns empty input into one full block of sixteen 0x10 bytes, so this code deciphers
    // correctly to nothing. The message is therefore the one about content, unlike the row above
    // with no text at all.
    QTest::addRow("empty plain text") << mintBytes(QByteArray()) << false << QString() << kInvalid;
    QTest::addRow("JSON array") << mintBytes(QByteArray("[\"c\",\"1\"]")) << false << QString() << kInvalid;
    QTest::addRow("plain text") << mintBytes(QByteArray("hello")) << false << QString() << kInvalid;
    QTest::addRow("no marker") << object({{u"mivo"_s, u"https://a.example/"_s}}) << false << QString() << kInvalid;
    // The marker is compared as a whole; a value that merely begins with the right one is refused.
    QTest::addRow("another marker value")
        << object({{marker, QString(value + u"x"_s)}, {u"mivo"_s, u"https://a.example/"_s}}) << false << QString() << kInvalid;
    // The marker has to be a JSON string, so a number is refused whatever text the settings hold.
    QTest::addRow("marker value a number") << object({{marker, 1}, {u"mivo"_s, u"https://a.example/"_s}}) << false
                                           << QString() << kInvalid;
    QTest::addRow("mivo a number") << object({{marker, value}, {u"mivo"_s, 42}}) << false << QString() << kInvalid;
    QTest::addRow("mivo missing") << object({{marker, value}}) << false << QString() << kInvalid;
}

void TstQrConfig::decodeTable()
{
    QFETCH(QString, text);
    QFETCH(bool, success);
    QFETCH(QString, url);
    QFETCH(QString, message);
    // Set up before decoding, so that it sees what the decoder logs.
    LogCapture log;
    const DecodeResult result = QRScannerViewModel::decodeQrResult(text);
    QCOMPARE(result.success, success);
    QCOMPARE(result.baseUrl, url);
    QCOMPARE(result.errorMessage, message);
    // Neither the pass phrases nor the deciphered text reach the log.
    QVERIFY(!log.containsPart(AppConfig::qrKeyPhrase()));
    QVERIFY(!log.containsPart(AppConfig::qrIvPhrase()));
    // The address is deciphered text too. Rows without one have nothing to search for.
    if (!url.isEmpty())
        QVERIFY(!log.containsPart(url));
}

// Checks the code format against the openssl program. Its output has to equal what mintBytes()
// makes, and both EasyAES and the scanner have to read it, so an error shared by the test's
// encoder and the app's decoder would show.
void TstQrConfig::sameAsOpensslEnc()
{
    const QByteArray plain = QJsonDocument(QJsonObject{{AppConfig::qrMarkerKey(), AppConfig::qrMarkerValue()},
                                                       {u"mivo"_s, u"https://api.example.org/"_s}})
                                 .toJson(QJsonDocument::Compact);
    QProcess openssl;
    // With -K and -iv openssl takes key and IV as given, 32 hex digits each for the 16-byte
    // digests, and derives nothing from a password. -A keeps the Base64 on one line. The default
    // phrases are used here while mintBytes() takes the configured ones, so the comparison holds
    // only while the settings keep the defaults.
    openssl.start(u"openssl"_s, {u"enc"_s, u"-aes-128-cbc"_s, u"-K"_s,
                                 QString::fromLatin1(md5Hash(AppConfig::kDefaultQrKeyPhrase).toHex()), u"-iv"_s,
                                 QString::fromLatin1(md5Hash(AppConfig::kDefaultQrIvPhrase).toHex()), u"-base64"_s,
                                 u"-A"_s});
    QVERIFY(openssl.waitForStarted());
    openssl.write(plain);
    // openssl writes the final padded block when its input ends. With the channel left open it
    // would go on reading and the wait below would run out.
    openssl.closeWriteChannel();
    QVERIFY(openssl.waitForFinished(30000));
    QCOMPARE(openssl.exitCode(), 0);
    const QString code = QString::fromLatin1(openssl.readAllStandardOutput()).trimmed();
    QCOMPARE(code, mintBytes(plain));
    QCOMPARE(EasyAES::decryptString(code), QString::fromUtf8(plain));
    QCOMPARE(QRScannerViewModel::decodeQrResult(code).baseUrl, u"https://api.example.org/"_s);
}

// ---- handling ----

void TstQrConfig::refusedAddresses_data()
{
    // Each of these codes deciphers and carries the right marker, so what is refused is the
    // address inside it.
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("message");
    // The dialog's title is the catalogue's text for the app's language.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addRow("empty") << QString() << kEmptyUrl << u"zh"_s << u"扫描结果"_s;
    QTest::addRow("no host") << u"abc"_s << kInvalid << u"zh"_s << u"扫描结果"_s;
    QTest::addRow("another scheme") << u"ftp://files.example.org/"_s << kInvalid << u"zh"_s << u"扫描结果"_s;
    QTest::addRow("plain http off loopback") << u"http://api.example.org/"_s << kInvalid << u"zh"_s << u"扫描结果"_s;
    QTest::addRow("user information") << u"https://me:pw@api.example.org/"_s << kInvalid << u"zh"_s << u"扫描结果"_s;
    QTest::addRow("no host, in English") << u"abc"_s << kInvalid << u"en"_s << u"Scan Result"_s;
}

void TstQrConfig::refusedAddresses()
{
    QFETCH(QString, url);
    QFETCH(QString, message);
    QFETCH(QString, language);
    QFETCH(QString, title);
    S::load(AppLocale{language, {}, {}});
    // Later tests compare Chinese texts. The guard restores the language even when a failed check
    // returns early from the function.
    const auto chinese = qScopeGuard([] { S::load(AppLocale{u"zh"_s, {}, {}}); });
    RouteEntry *route = pushScanner();
    auto vm = scannerOn(route);
    QVERIFY(vm->cameraActive());
    const QUrl before = AppNet::instance().baseUrl();
    // Started but not waited for, because the dialog it opens is answered further down.
    auto handled = collect(TaskWaitDetail::completion(vm->handleScanResult(mintConfig(url))));
    // Checked before the dialog is waited for: the camera stops when a code is taken, not when its
    // result is shown.
    QVERIFY(!vm->cameraActive());
    QTRY_VERIFY(m_navigator->topOverlay());
    QCOMPARE(m_navigator->topOverlay()->qmlFile(), QRScannerViewModel::kResultDialogQml);
    QCOMPARE(m_navigator->topOverlay()->argument().toMap().value(u"content"_s).toString(), message);
    QCOMPARE(m_navigator->topOverlay()->argument().toMap().value(u"title"_s).toString(), title);
    // A refused address must leave no trace in the address in use, in the preferences or in the
    // view model.
    QCOMPARE(AppNet::instance().baseUrl(), before);
    QCOMPARE(UserData::getInstance().apiBaseUrl(), QString());
    QCOMPARE(vm->appliedBaseUrl(), QString());
    NavigateUtils::instance().pop(); // "OK" closes the dialog only
    QTRY_VERIFY(!m_navigator->topOverlay());
    QCOMPARE(m_navigator->current(), route);
    QVERIFY(!vm->cameraActive()); // the camera never starts again
}

void TstQrConfig::configurationFlow()
{
    // The network page opens the scanner by name and waits for it.
    QSignalSpy snack(&SnackBarHost::instance(), &SnackBarHost::snackBarRequested);
    ImproveNetworkStabilityViewModel network;
    // This task stays open until the scanner page closes, so it's kept and looked at again at the
    // end of the test.
    auto opened = collect(TaskWaitDetail::completion(network.openScanner()));
    QTRY_VERIFY(m_navigator->current() && m_navigator->current()->pageName() == u"QRScannerPage"_s);
    auto vm = scannerOn(m_navigator->current());
    // The spy has to exist before the code is handled, since the signal is expected by the time
    // control comes back.
    QSignalSpy applied(vm.get(), &QRScannerViewModel::apiBaseUrlChanged);

    const QString second = m_second.baseUrl().toString();
    LogCapture log;
    auto handled = collect(TaskWaitDetail::completion(vm->handleScanResult(mintConfig(second))));
    QCOMPARE(applied.size(), 1);
    QCOMPARE(vm->appliedBaseUrl(), second);
    QCOMPARE(AppNet::instance().baseUrl(), QUrl(second));
    QTRY_VERIFY(m_navigator->topOverlay());
    const QVariantMap dialog = m_navigator->topOverlay()->argument().toMap();
    QCOMPARE(dialog.value(u"title"_s).toString(), u"扫描结果"_s);
    QCOMPARE(dialog.value(u"content"_s).toString(), u"配置成功"_s);
    QVERIFY(!log.containsPart(AppConfig::qrKeyPhrase()));

    // The next request reaches the second server.
    const qint64 firstBefore = m_first.lastSequence();
    // The sequence numbers mark a starting point, so the counts below cover only requests made
    // after the address changed.
    const qint64 secondBefore = m_second.lastSequence();
    const auto programme = waitTask(PodcastRepository().podcastDetailsData(StandinServer::seedId(u"podcast/1"_s), false));
    QVERIFY(programme);
    QCOMPARE(m_second.requests(secondBefore).size(), 1);
    QCOMPARE(m_first.requests(firstBefore).size(), 0);

    // Stored in the preferences file; a fresh start applies it.
    QCOMPARE(QSettings(UserData::storeFilePath(), QSettings::IniFormat).value(u"apiBaseUrl"_s).toString(), second);
    AppNet::instance().setBaseUrl(m_first.baseUrl().toString());
    // Drops the values held in memory, so that the address applied next has to come from the file.
    // The first server is put back just before; otherwise the final comparison would pass without
    // anything being applied.
    UserData::instance().unloadForTesting();
    QVERIFY(AppNet::instance().applyStoredBaseUrl(UserData::getInstance().apiBaseUrl()));
    QCOMPARE(AppNet::instance().baseUrl(), QUrl(second));

    // "OK" closes the dialog, then the scanner with true; the network page confirms.
    NavigateUtils::instance().pop();
    // A single pop is enough: it answers the dialog, and the view model then closes the scanner
    // itself, which brings the depth back to 1.
    QTRY_VERIFY(opened->done());
    QCOMPARE(m_navigator->depth(), 1);
    QCOMPARE(snack.size(), 1);
    QCOMPARE(snack.first().first().toString(), u"配置成功"_s);
}

void TstQrConfig::invalidCodeChangesNothing()
{
    QSignalSpy snack(&SnackBarHost::instance(), &SnackBarHost::snackBarRequested);
    ImproveNetworkStabilityViewModel network;
    auto opened = collect(TaskWaitDetail::completion(network.openScanner()));
    QTRY_VERIFY(m_navigator->current() && m_navigator->current()->pageName() == u"QRScannerPage"_s);
    RouteEntry *route = m_navigator->current();
    auto vm = scannerOn(route);
    const QUrl before = AppNet::instance().baseUrl();
    auto handled = collect(TaskWaitDetail::completion(vm->handleScanResult(u"https://example.com/"_s)));
    QTRY_VERIFY(m_navigator->topOverlay());
    QCOMPARE(m_navigator->topOverlay()->argument().toMap().value(u"content"_s).toString(), kDecryptFailed);
    NavigateUtils::instance().pop();
    QTRY_VERIFY(!m_navigator->topOverlay());
    // After a failure the scanner stays open below the dialog, whereas a success closes both.
    QCOMPARE(m_navigator->current(), route);
    QCOMPARE(AppNet::instance().baseUrl(), before);
    QCOMPARE(UserData::getInstance().apiBaseUrl(), QString());
    // The back arrow closes the scanner without a result: no confirmation.
    NavigateUtils::instance().pop();
    QTRY_VERIFY(opened->done());
    QCOMPARE(snack.size(), 0);
}

// A code names another server: the stored sign-in is not sent there. The
// listener is signed out (toast "已退出登录", the sign-out announced) before
// the first request to the new address; a code for the same server keeps it.
void TstQrConfig::signInStaysWithItsServer_data()
{
    QTest::addColumn<bool>("otherServer");
    QTest::addRow("another server: signed out") << true;
    QTest::addRow("the same server: still signed in") << false;
}

void TstQrConfig::signInStaysWithItsServer()
{
    QFETCH(bool, otherServer);
    const QString token = m_first.tokenFor(u"user/demo"_s);
    // The token belongs to the first server and is placed in the preferences and in the request
    // header, the two places from which a change of server has to remove it.
    QVERIFY(!token.isEmpty());
    UserData::instance().setStringValue(PrefKeys::token, token);
    UserData::instance().setStringValue(PrefKeys::id, StandinServer::seedId(u"user/demo"_s));
    AppNet::instance().addTokenToHead(token);
    // Runs on an early return as well, so that later tests don't start signed in.
    const auto restore = qScopeGuard([] {
        UserData::instance().setStringValue(PrefKeys::token, QString());
        AppNet::instance().addTokenToHead(QString());
    });
    QObject listener;
    int logouts = 0;
    EventBus::instance().on<LogoutEvent>(&listener, [&logouts](const LogoutEvent &) { ++logouts; });
    ToastRecorder toasts;

    RouteEntry *route = pushScanner();
    auto vm = scannerOn(route);
    StandinServer &target = otherServer ? m_second : m_first;
    const QString address = target.baseUrl().toString();
    // Taken before the code is handled, so requests sent during the switch itself are examined
    // too, not just the one made below.
    const qint64 since = target.lastSequence();
    auto handled = collect(TaskWaitDetail::completion(vm->handleScanResult(mintConfig(address))));
    QTRY_VERIFY(m_navigator->topOverlay());
    QCOMPARE(m_navigator->topOverlay()->argument().toMap().value(u"content"_s).toString(), u"配置成功"_s);
    QCOMPARE(AppNet::instance().baseUrl(), QUrl(address));

    // What the app asks next, signed in or not, goes to the configured server.
    const auto programme = waitTask(PodcastRepository().podcastDetailsData(StandinServer::seedId(u"podcast/1"_s), false));
    QVERIFY(programme);
    const QJsonArray requests = target.requests(since);
    // Without this check an empty list would let the loop pass with nothing examined.
    QVERIFY(!requests.isEmpty());
    for (const QJsonValue &request : requests) {
        // The server records a description of the header, such as "bearer(valid)". For another
        // server any description starting with "bearer" fails, whether the token would be valid
        // there or not.
        const QString authorization = request.toObject().value(u"authorization"_s).toString();
        if (otherServer)
            QVERIFY2(!authorization.startsWith(u"bearer"_s), qPrintable(authorization));
        else
            QCOMPARE(authorization, u"bearer(valid)"_s);
    }
    const QSettings file(UserData::storeFilePath(), QSettings::IniFormat);
    if (otherServer) {
        QCOMPARE(UserData::instance().getStringValue(PrefKeys::token), QString());
        QVERIFY(file.value(u"token"_s).toString().isEmpty());
        // The sign-out may be announced a little later, so it is waited for. In the other branch
        // the test has to watch for 200 ms, since a single look could come before a wrong event.
        QTRY_COMPARE(logouts, 1);
        QCOMPARE(toasts.texts.count(u"已退出登录"_s), 1);
    } else {
        QCOMPARE(UserData::instance().getStringValue(PrefKeys::token), token);
        QCOMPARE(file.value(u"token"_s).toString(), token);
        QVERIFY(!QTest::qWaitFor([&logouts] { return logouts > 0; }, 200));
        QCOMPARE(toasts.texts.count(u"已退出登录"_s), 0);
    }
    // The address is stored either way.
    QCOMPARE(file.value(u"apiBaseUrl"_s).toString(), address);
    NavigateUtils::instance().pop();
    QTRY_VERIFY(!m_navigator->topOverlay());
}

// ---- pictures ----

void TstQrConfig::pictures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("applied");
    QTest::addRow("rgba-decodable") << u"plain"_s << QString() << true;
    QTest::addRow("argb order only") << u"argb"_s << QString() << true;
    QTest::addRow("2000x500, resized to 512x512") << u"wide"_s << QString() << true;
    // Read off the window's thread: its event loop keeps turning meanwhile.
    QTest::addRow("5600x5600") << u"huge"_s << QString() << true;
    // This picture loads but holds no code, while the next two rows can't be read as pictures,
    // hence the different messages.
    QTest::addRow("no QR code") << u"blank"_s << u"未识别到二维码"_s << false;
    QTest::addRow("not a picture") << u"text"_s << u"无法解析图片"_s << false;
    // Raster pictures only: an SVG drawing a code picture of this machine is no picture.
    QTest::addRow("SVG named .png drawing a code") << u"svg"_s << u"无法解析图片"_s << false;
    QTest::addRow("missing file") << u"missing"_s << u"选择图片失败: 图片文件无法打开"_s << false;
}

void TstQrConfig::pictures()
{
    QFETCH(QString, kind);
    QFETCH(QString, toast);
    QFETCH(bool, applied);
    const QString second = m_second.baseUrl().toString();
    const QImage code = qrImage(mintConfig(second));
    QVERIFY(!code.isNull());
    QString path = m_files.filePath(kind + u".png"_s);
    if (kind == u"plain"_s) {
        QVERIFY(code.save(path));
    } else if (kind == u"argb"_s) {
        // Dark modules R=0,G=127, light ones R=255,G=0 (B=0, A=255): read as
        // rgba or bgra every pixel has luminance 63; only argb tells them apart.
        QImage recoloured(code.size(), QImage::Format_ARGB32);
        // With luminance (R + 2G + B) / 4, dark gives 254 / 4 = 63 and light gives 255 / 4 = 63.
        // Swapping red and blue leaves both sums the same, so the rgba and bgra readings see one
        // flat grey.
        for (int y = 0; y < code.height(); ++y)
            for (int x = 0; x < code.width(); ++x)
                recoloured.setPixel(x, y, qGray(code.pixel(x, y)) < 128 ? qRgba(0, 127, 0, 255) : qRgba(255, 0, 0, 255));
        QVERIFY(recoloured.save(path));
    } else if (kind == u"wide"_s) {
        // Stretches the square code so that its modules are wider than high; resizing to a square
        // undoes this. Fast scaling copies the nearest pixel and keeps the edges hard.
        QVERIFY(code.scaled(2000, 500, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(path));
    } else if (kind == u"huge"_s) {
        // In RGB32 this comes to 5600 * 5600 * 4 = 125,440,000 bytes of pixels, enough work to
        // show up as a pause if it ran on the window's thread.
        QVERIFY(code.convertToFormat(QImage::Format_RGB32)
                    .scaled(5600, 5600, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .save(path));
    } else if (kind == u"svg"_s) {
        // The picture the SVG points to really exists, so a renderer would draw a readable code.
        // The refusal must come from the file's format, not from a missing image.
        const QString drawn = m_files.filePath(u"drawn-code.png"_s);
        QVERIFY(code.save(drawn));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                   "width=\"600\" height=\"600\"><rect width=\"600\" height=\"600\" fill=\"white\"/>"
                   "<image x=\"50\" y=\"50\" width=\"500\" height=\"500\" xlink:href=\""
                   + QFile::encodeName(drawn) + "\"/></svg>");
    } else if (kind == u"missing"_s) {
        path = m_files.filePath(u"gone.png"_s);
    } else if (kind == u"blank"_s) {
        QImage blank(600, 600, QImage::Format_RGB32);
        blank.fill(Qt::white);
        // A black bar gives the picture contrast without the corner patterns of a QR code. The
        // temporary painter ends with the statement, before the image is saved.
        QPainter(&blank).fillRect(100, 100, 200, 50, Qt::black);
        QVERIFY(blank.save(path));
    } else {
        path = m_files.filePath(u"notes.png"_s);
        // Leaving this block closes the file and writes out its buffer before the scan opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("这不是图片，只是一段文字。");
    }

    RouteEntry *route = pushScanner();
    auto vm = scannerOn(route);
    // Replaces the page's file dialog. The path is captured by value, so the picker doesn't depend
    // on this function's variable.
    vm->setPicker([path] { return givePath(path); });
    ToastRecorder toasts;
    LogCapture log;
    LoopGaps gaps;
    gaps.start();
    auto picked = collect(TaskWaitDetail::completion(vm->pickAndScanImage()));
    if (applied) {
        QTRY_VERIFY_WITH_TIMEOUT(m_navigator->topOverlay(), 30000);
        if (kind == u"huge"_s) {
            // Measured from before the pick until the dialog appears, so loading, decoding and
            // applying all fall within it. The limit applies to this row only.
            const qint64 longest = gaps.stop();
            QVERIFY2(longest <= 50, qPrintable(u"the event loop stood %1 ms"_s.arg(longest)));
        }
        QCOMPARE(m_navigator->topOverlay()->argument().toMap().value(u"content"_s).toString(), u"配置成功"_s);
        QCOMPARE(AppNet::instance().baseUrl(), QUrl(second));
        QVERIFY(toasts.texts.isEmpty());
        if (kind == u"argb"_s) {
            // The two other orders came first and found nothing.
            QVERIFY(log.containsPart(u"channel order rgba"_s));
            QVERIFY(log.containsPart(u"channel order bgra"_s));
        }
        NavigateUtils::instance().pop();
        QTRY_COMPARE(m_navigator->depth(), 1);
    } else {
        // On failure the task ends by itself, as no dialog waits for an answer. The scanner is
        // still open, so the pop at the end of this branch closes the page and not a dialog.
        QTRY_VERIFY(picked->done());
        QCOMPARE(toasts.texts, QStringList{toast});
        QVERIFY(!m_navigator->topOverlay());
        QCOMPARE(AppNet::instance().baseUrl(), m_first.baseUrl());
        NavigateUtils::instance().pop();
    }
}

void TstQrConfig::pickerOutcomes()
{
    RouteEntry *route = pushScanner();
    auto vm = scannerOn(route);
    ToastRecorder toasts;

    // Nothing chosen: no message.
    vm->setPicker([] { return givePath(QString()); });
    // Can be waited for directly, because the task ends once the picker has answered and nothing
    // was chosen.
    waitTask(vm->pickAndScanImage());
    QVERIFY(toasts.texts.isEmpty());
    QVERIFY(!vm->picking());

    // The picker fails.
    vm->setPicker([] { return failPick(); });
    waitTask(vm->pickAndScanImage());
    // The fixed prefix is followed by the text of the AppError that failPick() throws.
    QCOMPARE(toasts.texts, QStringList{u"选择图片失败: 相册不可用"_s});

    // No answer in time: the timeout message, and the late answer is ignored.
    toasts.texts.clear();
    QSignalSpy cancel(vm.get(), &QRScannerViewModel::pickCancelRequested);
    // With an empty picker the view model turns to the page's own dialog. No page is loaded here,
    // so no answer comes and the 20 ms limit runs out.
    vm->setPicker({});
    vm->setPickTimeoutMs(20);
    waitTask(vm->pickAndScanImage()); // the page's dialog would open now
    QTRY_COMPARE(toasts.texts, QStringList{u"选择图片超时，请重试"_s});
    QCOMPARE(cancel.size(), 1);
    QVERIFY(!vm->picking());
    // The late answer is a readable code for the second server. If it were accepted, the address
    // would change and a dialog would open; an unreadable picture would prove less.
    vm->pickAnswered(QUrl::fromLocalFile(qrPicture(mintConfig(m_second.baseUrl().toString()), u"late"_s)));
    QCoreApplication::processEvents();
    QVERIFY(!m_navigator->topOverlay());
    QCOMPARE(AppNet::instance().baseUrl(), m_first.baseUrl());
    QCOMPARE(toasts.texts.size(), 1);
}

// ---- permission and camera ----

void TstQrConfig::permission_data()
{
    // Statuses travel through the table as int and are cast back in permission(). An invalid
    // dialogAnswer means that the dialog is closed without data.
    QTest::addColumn<int>("initial");
    QTest::addColumn<QVariant>("dialogAnswer");
    QTest::addColumn<int>("requestAnswer");
    QTest::addColumn<QString>("outcome"); // ready, closed, dismissed
    using S = CameraPermission::Status;
    QTest::addRow("granted") << int(S::Granted) << QVariant() << int(S::Granted) << u"ready"_s;
    QTest::addRow("limited starts too") << int(S::Limited) << QVariant() << int(S::Granted) << u"ready"_s;
    QTest::addRow("denied, agreed, granted")
        << int(S::Denied) << QVariant(QVariantMap{{u"cameraBackData"_s, true}}) << int(S::Granted) << u"ready"_s;
    QTest::addRow("denied, agreed, refused")
        << int(S::Denied) << QVariant(QVariantMap{{u"cameraBackData"_s, true}}) << int(S::PermanentlyDenied)
        << u"closed"_s;
    // The request would be granted here, so a scanner that is not ready, with a request count of
    // zero, shows that the system was never asked.
    QTest::addRow("denied, dialog dismissed") << int(S::Denied) << QVariant() << int(S::Granted) << u"dismissed"_s;
}

void TstQrConfig::permission()
{
    QFETCH(int, initial);
    QFETCH(QVariant, dialogAnswer);
    QFETCH(int, requestAnswer);
    QFETCH(QString, outcome);
    // Set before scannerOn(), because binding the route already reads the status.
    m_permission->initial = CameraPermission::Status(initial);
    m_permission->answer = CameraPermission::Status(requestAnswer);
    RouteEntry *route = pushScanner();
    auto vm = scannerOn(route);
    // Only a denied status brings up the explaining dialog. The value given to pop() is its
    // result, and a map with "cameraBackData" set to true means that the user agreed.
    if (CameraPermission::Status(initial) == CameraPermission::Status::Denied) {
        QVERIFY(!vm->scannerReady());
        QTRY_VERIFY(m_navigator->topOverlay());
        QCOMPARE(m_navigator->topOverlay()->qmlFile(), u"dialog/PermissionTipsDialog.qml"_s);
        NavigateUtils::instance().pop(dialogAnswer);
    }
    if (outcome == u"ready"_s) {
        QTRY_VERIFY(vm->scannerReady());
        QVERIFY(vm->cameraActive());
        QCOMPARE(m_navigator->current(), route);
    } else if (outcome == u"closed"_s) {
        // Agreeing leads to one system request, and its refusal makes the view model close the
        // scanner page.
        QTRY_COMPARE(m_navigator->depth(), 1);
        QVERIFY(!vm->scannerReady());
        QCOMPARE(m_permission->requests, 1);
    } else {
        // Dismissing the dialog leaves the page open without a camera, unlike a refused request,
        // which closes it.
        QTRY_VERIFY(vm->permissionDismissed());
        QVERIFY(!vm->scannerReady());
        QCOMPARE(m_permission->requests, 0);
        QCOMPARE(m_navigator->current(), route);
    }
    // In the "closed" outcome the page has already gone and depth is 1, so another pop would have
    // no scanner to close.
    if (m_navigator->depth() > 1)
        NavigateUtils::instance().pop();
}

void TstQrConfig::cameraPath()
{
    RouteEntry *route = pushScanner();
    auto vm = scannerOn(route);
    QVERIFY(vm->cameraActive());
    QrFrameDecoder detector;
    detector.setActive(true);
    // Joins the frame decoder to the view model, so the code travels from picture to signal to
    // handling without a real camera.
    connect(&detector, &QrFrameDecoder::detected, vm.get(), &QRScannerViewModel::detected);
    QSignalSpy detections(&detector, &QrFrameDecoder::detected);
    // A camera frame: the code somewhere in a larger picture.
    QImage frame(1280, 720, QImage::Format_RGB32);
    frame.fill(QColor(200, 200, 200));
    // From (700, 200) there is room for 580 by 520 pixels. At six pixels per module that is 86
    // modules in height, 78 without the margin, so a much longer address would be cut off at the
    // bottom.
    QPainter(&frame).drawImage(700, 200, qrImage(mintConfig(m_second.baseUrl().toString())));
    detector.handleImage(frame);
    QCOMPARE(detections.size(), 1);
    QTRY_VERIFY(m_navigator->topOverlay());
    QCOMPARE(m_navigator->topOverlay()->argument().toMap().value(u"content"_s).toString(), u"配置成功"_s);
    QVERIFY(!vm->cameraActive());
    // A later detection changes nothing: the camera has stopped.
    vm->detected(mintConfig(u"https://other.example.org/"_s));
    QCoreApplication::processEvents();
    // The second code is well formed and names an acceptable address, so handling it would have
    // added another dialog or changed the base URL.
    QCOMPARE(m_navigator->overlays().size(), 1);
    QCOMPARE(AppNet::instance().baseUrl(), m_second.baseUrl());
    NavigateUtils::instance().pop();
    QTRY_COMPARE(m_navigator->depth(), 1);
}

void TstQrConfig::pageSnapshots()
{
    QmlHarness qml;
    for (const auto &[route, file] : {std::pair{u"/scan/improve_network_stability"_s, u"ImproveNetworkStabilityPage"_s},
                                      std::pair{u"/scan/qr"_s, u"QRScannerPage"_s}}) {
        for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
            // The entry is matched without being pushed, and the page gets a bare pointer to it.
            // Locals are destroyed in reverse order, so the window goes first, then the page, then
            // the entry the page refers to.
            auto entry = std::make_unique<RouteEntry>(AppRouter::match(route, QVariant()));
            std::unique_ptr<QObject> object =
                qml.create(QUrl(u"qrc:/qt/qml/Heyin/qml/screen/scan/"_s + file + u".qml"_s),
                           {{u"route"_s, QVariant::fromValue(entry.get())}});
            QVERIFY2(object, qPrintable(qml.warningText()));
            QQuickWindow window;
            window.resize(size);
            auto *page = qobject_cast<QQuickItem *>(object.get());
            // Sets the visual parent only. The page stays owned by the unique_ptr above, not by
            // the window.
            page->setParentItem(window.contentItem());
            page->setSize(size);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // Expects the text for a missing camera, so this part needs a machine on which no
            // camera is found.
            if (file == u"QRScannerPage"_s) {
                auto *placeholder = page->findChild<QQuickItem *>(u"cameraPlaceholder"_s);
                QVERIFY(placeholder);
                QTRY_VERIFY(placeholder->isVisible());
                QCOMPARE(placeholder->property("text").toString(), u"未检测到摄像头"_s);
                QVERIFY(page->findChild<QQuickItem *>(u"albumButton"_s)->isVisible());
                QVERIFY(page->findChild<QQuickItem *>(u"scanWindow"_s)->isVisible());
            }
            QCoreApplication::processEvents();
            // Two pages in two sizes give four pictures in the working directory, for example
            // QRScannerPage-390x844.png.
            QVERIFY(window.grabWindow().save(u"%1-%2x%3.png"_s.arg(file).arg(size.width()).arg(size.height())));
        }
    }
    // Checked once after the loops, so a QML warning from any page or size fails the test after
    // the pictures have been written.
    QVERIFY2(qml.warnings().isEmpty(), qPrintable(qml.warningText()));
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TstQrConfig)
#include "tst_qr_config.moc"
