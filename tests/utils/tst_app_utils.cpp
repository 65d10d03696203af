/*
 * Feeds fixed inputs to the app's helpers for error texts, size and time formatting, picture
 * compression and cache clearing, and compares what they return, log, show as a toast or leave on
 * disk. Pure conversions are table tests, where a data slot lists the rows and its partner checks
 * one row per run. Toasts are watched through a signal spy on the one shared ToastHost, so a spy
 * has to exist before the action that raises the toast. Tests that touch files create a
 * TempAppDirs first and only then ask AppPaths for folders or run the code that writes.
 */
#include "../net/NetTestSupport.h"

#include "base/AppPaths.h"
#include "base/CacheManager.h"
#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "net/AppNet.h"
#include "support/LogCapture.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"
#include "utils/AppUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
// The defaults describe a failure that never got an answer. Rows for an answered request pass
// true, a status and, where there is one, the body the text is read from.
NetError makeError(NetErrorKind kind, const QString &message, bool hasResponse = false, int status = 0,
                   const QByteArray &body = {})
{
    NetError e;
    e.kind = kind;
    e.message = message;
    e.hasResponse = hasResponse;
    e.statusCode = status;
    e.body = body;
    return e;
}

// A JPEG of the given stored size carrying EXIF orientation 6 (rotate 90°).
QByteArray jpegWithOrientation6(int width, int height)
{
    // This is the size as stored. Orientation 6 swaps the sides for the viewer, so 4000x3000 here
    // is a 3000x4000 picture once upright.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    // APP1: "Exif\0\0", big-endian TIFF header, one IFD entry 0x0112 SHORT = 6.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + QByteArray("MM\0\x2a\0\0\0\x08", 8)
        + QByteArray("\0\x01", 2) + QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12)
        + QByteArray("\0\0\0\0", 4);
    // The segment length counts its own two bytes but not the marker. The payload is 6 + 8 + 2 +
    // 12 + 4 = 32 bytes, so 34 is written, high byte first. The explicit sizes above matter,
    // because without them each literal would end at its first zero byte.
    const int length = payload.size() + 2;
    const QByteArray segment = QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
    // The first two bytes are the JPEG start marker. The EXIF segment has to go in behind it and
    // ahead of the image data, and the rest of the file follows unchanged.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Makes missing parent folders too, so tests can name deep paths directly. The file is closed when
// the function returns, so its bytes are on disk before the path is used.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

QString writeImage(const QString &path, int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The format is named outright because the compression test saves to "in/picture", which has
    // no suffix to choose one from.
    image.save(path, format);
    return path;
}
} // namespace

// Lets NetError be a column type for addColumn and QFETCH. It has to stand at global scope, ahead
// of the first use in a table.
Q_DECLARE_METATYPE(NetError)

class TstAppUtils : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setupGlobalDebugPrint(); }

    // Qt Test pairs slots by name: X_data runs first, then X once per row. Renaming one without
    // the other leaves the test without its rows.
    void netErrMsgText_data();
    void netErrMsgText();
    void failureToastsFromRealFailures();
    void printErrByRepositoryLine();
    void toastReplacesAndIgnoresEmpty();

    void convertBytesToMB_data();
    void convertBytesToMB();
    void formatDuration_data();
    void formatDuration();
    void convertTimeStrWithT_data();
    void convertTimeStrWithT();
    void timeWithTToYMDHS_data();
    void timeWithTToYMDHS();
    void themeColours();

    void compressUprightsAndScales_data();
    void compressUprightsAndScales();
    void compressRejectsNonPicture_data();
    void compressRejectsNonPicture();
    void compressNeverOverwrites();

    void cacheClearingKeepsFoldersAndLinks();
    void cacheClearingStopsOnlyTheFailingFolder();
};

void TstAppUtils::netErrMsgText_data()
{
    QTest::addColumn<NetError>("error");
    QTest::addColumn<QString>("expected");
    const QString offline = u"网络未连接，请检查 Wi-Fi 或移动数据"_s;
    const QString generic = u"网络异常，稍后再试"_s;
    const QString unreachable = u"无法连接服务器，请稍后重试"_s;
    // The error's own message is ignored when there is no network, so this row and the next expect
    // the same text.
    QTest::addRow("no network, own message") << NetError::offline(u"网络不可用，请检查连接"_s) << offline;
    QTest::addRow("no network, no message") << NetError::offline({}) << offline;
    // The network is there; the server is not.
    QTest::addRow("connection refused")
        << makeError(NetErrorKind::Connection, u"Connection refused"_s) << unreachable;
    QTest::addRow("connection error, no message") << makeError(NetErrorKind::Connection, {}) << unreachable;
    // An empty result means there is nothing to tell the user. showToast ignores empty text, as
    // toastReplacesAndIgnoresEmpty checks.
    QTest::addRow("no answer, no message") << makeError(NetErrorKind::Cancelled, {}) << QString();
    // The English message must not reach the user, so it is replaced by the general text.
    QTest::addRow("no answer, message") << makeError(NetErrorKind::Timeout, u"Receive timed out"_s) << generic;
    QTest::addRow("answer without body")
        << makeError(NetErrorKind::BadResponse, u"502 Bad Gateway"_s, true, 502) << u"请求失败：未知错误"_s;
    // A text under error.message in the body wins over both the status and the error's own
    // message.
    QTest::addRow("error with message")
        << makeError(NetErrorKind::BadResponse, u"400"_s, true, 400,
                     R"({"error":{"code":"InvalidCode","message":"验证码错误或已过期"}})")
        << u"验证码错误或已过期"_s;
    QTest::addRow("error without message")
        << makeError(NetErrorKind::BadResponse, u"400"_s, true, 400, R"({"error":{"code":"X"}})") << generic;
    // A number is not turned into "12"; only a JSON string counts as a message.
    QTest::addRow("error message not text")
        << makeError(NetErrorKind::BadResponse, u"400"_s, true, 400, R"({"error":{"message":12}})") << generic;
    QTest::addRow("object without error")
        << makeError(NetErrorKind::BadResponse, u"500"_s, true, 500, R"({"detail":"x"})") << generic;
    QTest::addRow("html body")
        << makeError(NetErrorKind::BadResponse, u"500"_s, true, 500, "<html><body>oops</body></html>") << generic;
    // Valid JSON, but not an object, so looking up "error" in it must fail quietly.
    QTest::addRow("bare json text")
        << makeError(NetErrorKind::BadResponse, u"500"_s, true, 500, "\"oops\"") << generic;
}

void TstAppUtils::netErrMsgText()
{
    QFETCH(NetError, error);
    QFETCH(QString, expected);
    QCOMPARE(AppUtils::netErrMsgText(error), expected);
}

void TstAppUtils::failureToastsFromRealFailures()
{
    StandinServer server;
    QVERIFY2(server.start(), qPrintable(server.output()));
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    const auto optionsFor = [](const QUrl &base) {
        AppNetOptions o;
        o.baseUrl = base;
        // A short pause between attempts keeps the whole request within the default 5 seconds of
        // QTRY_VERIFY.
        o.retryDelay = 50ms;
        o.connectivity = std::make_shared<FakeConnectivity>();
        // These hooks stand in for app state: no stored preferences, a default locale, and a login
        // page that is neither open nor opened.
        o.preference = [](const QString &) { return QString(); };
        o.currentLocale = [] { return AppLocale{}; };
        o.isLoginPageOpen = [] { return false; };
        o.openLoginPage = [] {};
        return o;
    };

    AppNet live(optionsFor(server.baseUrl()));
    auto notFound = collect(live.get(u"/api/podcast-management/nothing-here"_s));
    QTRY_VERIFY(notFound->done());
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.takeFirst().at(0).toString(), u"接口不存在"_s);

    AppNet closed(optionsFor(QUrl(u"http://127.0.0.1:%1"_s.arg(closedLoopbackPort()))));
    auto refused = collect(closed.get(u"/api/podcast-management/nothing-here"_s));
    QTRY_VERIFY(refused->done());
    // The network is up and only the server is away: the toast says so, in
    // Chinese, never Qt's own English text of the refusal.
    QVERIFY(!refused->value->error().message.isEmpty());
    // One toast for the whole request, however many attempts were made.
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.takeFirst().at(0).toString(), u"无法连接服务器，请稍后重试"_s);

    // No network at all: the check before sending says so.
    AppNetOptions offlineOptions = optionsFor(QUrl(u"https://api.heyin.example"_s));
    auto down = std::make_shared<FakeConnectivity>();
    down->connected = false;
    offlineOptions.connectivity = down;
    AppNet offline(offlineOptions);
    auto rejected = collect(offline.get(u"/api/podcast-management/nothing-here"_s));
    QTRY_VERIFY(rejected->done());
    // Needed because the loop below would also pass with no toast at all. The number of toasts is
    // left open here; only their text is fixed.
    QVERIFY(!toasts.isEmpty());
    for (const QList<QVariant> &toast : std::as_const(toasts))
        QCOMPARE(toast.at(0).toString(), u"网络未连接，请检查 Wi-Fi 或移动数据"_s);
}

// One call has two outputs: the log line carries the error's own message with its status, while
// the toast shows only the text from the body.
void TstAppUtils::printErrByRepositoryLine()
{
    LogCapture log;
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    AppUtils::instance().printErrByRepository(
        u"HomeRepository"_s, u"queryHomeRecommendHotTags"_s,
        makeError(NetErrorKind::BadResponse, u"500 Internal Server Error: 服务器内部错误"_s, true, 500,
                  R"({"error":{"code":"InternalError","message":"服务器内部错误"}})"));
    QVERIFY(log.contains(u"HomeRepository  ->  queryHomeRecommendHotTags:500 Internal Server Error: 服务器内部错误"_s));
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), u"服务器内部错误"_s);
}

void TstAppUtils::toastReplacesAndIgnoresEmpty()
{
    ToastHost &host = ToastHost::instance();
    // Shortened so that the wait for the toast to vanish is brief.
    host.setDurationMs(100);
    QSignalSpy toasts(&host, &ToastHost::toastRequested);
    AppUtils::instance().showToast(u"一"_s);
    AppUtils::instance().showToast(u"二"_s);
    QCOMPARE(host.text(), u"二"_s);
    QVERIFY(host.showing());
    AppUtils::instance().showToast(QString());
    // Still two: the empty text raised no signal, and the toast on screen kept its text.
    QCOMPARE(toasts.size(), 2);
    QCOMPARE(host.text(), u"二"_s);
    QTRY_VERIFY(!host.showing());
    // The host is shared with the tests that follow, so the 100 ms must not stay in force.
    host.setDurationMs(2000);
}

void TstAppUtils::convertBytesToMB_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::addRow("zero") << qint64(0) << u"0.0K"_s;
    QTest::addRow("25 kilobytes") << qint64(25600) << u"25K"_s;
    QTest::addRow("a few bytes") << qint64(300) << u"0.3K"_s;
    // The unit changes at 0.1 MB, which is 104857.6 bytes. 104857 is just below and shows as 102.4
    // K without its decimal; 104858 in the next row is just above and becomes 0.1M.
    QTest::addRow("just under a tenth") << qint64(104857) << u"102K"_s;
    QTest::addRow("a tenth") << qint64(104858) << u"0.1M"_s;
    QTest::addRow("one and a half") << qint64(1572864) << u"1.5M"_s;
    QTest::addRow("one") << qint64(1048576) << u"1.0M"_s;
    // There is no unit above M. The value does not fit in 32 bits, so it also guards against a
    // narrower type in the calculation.
    QTest::addRow("large") << qint64(5368709120) << u"5120.0M"_s;
    // 1100000 / 1048576 is about 1.049, which rounds to 1.0.
    QTest::addRow("rounds") << qint64(1100000) << u"1.0M"_s;
}

void TstAppUtils::convertBytesToMB()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(AppUtils::convertBytesToMB(bytes), expected);
}

void TstAppUtils::formatDuration_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::addRow("zero") << qint64(0) << u"00:00"_s;
    QTest::addRow("65 s") << qint64(65) << u"01:05"_s;
    // The last value without an hour part; one second more adds it.
    QTest::addRow("59:59") << qint64(3599) << u"59:59"_s;
    QTest::addRow("one hour") << qint64(3600) << u"01:00:00"_s;
    // 3725 = 1 x 3600 + 2 x 60 + 5.
    QTest::addRow("3725 s") << qint64(3725) << u"01:02:05"_s;
    // Hours are not wrapped into days and may take more than two digits.
    QTest::addRow("100 h") << qint64(360000) << u"100:00:00"_s;
}

void TstAppUtils::formatDuration()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, expected);
    QCOMPARE(AppUtils::formatDuration(seconds), expected);
}

void TstAppUtils::convertTimeStrWithT_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addRow("with zone") << u"2024-03-05T08:07:00Z"_s << u"2024-03-05"_s;
    // Without a T the result is empty, even though the text starts with a date.
    QTest::addRow("blank instead of T") << u"2024-03-05 08:07"_s << QString();
    QTest::addRow("blanks trimmed") << u"  2024-03-05 T08"_s << u"2024-03-05"_s;
    // The text is cut at the first T and not checked for being a date.
    QTest::addRow("first T") << u"aTbTc"_s << u"a"_s;
    QTest::addRow("empty") << QString() << QString();
}

void TstAppUtils::convertTimeStrWithT()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(AppUtils::convertTimeStrWithT(text), expected);
}

void TstAppUtils::timeWithTToYMDHS_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addRow("no zone") << u"2024-03-05T08:07:00"_s << u"2024年03月05日 08:07"_s;
    // 08:07 at +08:00 is 00:07 in UTC. A text without a zone, as in the row above, keeps its clock
    // time.
    QTest::addRow("offset shown in UTC") << u"2024-03-05T08:07:00+08:00"_s << u"2024年03月05日 00:07"_s;
    QTest::addRow("Z") << u"2024-03-05T08:07:00Z"_s << u"2024年03月05日 08:07"_s;
    QTest::addRow("offset crosses the day") << u"2024-03-05T02:00:00+08:00"_s << u"2024年03月04日 18:00"_s;
    // Seconds are dropped, not rounded, so 23:59:30 does not move on to the next day.
    QTest::addRow("fraction") << u"2025-12-01T23:59:30.123"_s << u"2025年12月01日 23:59"_s;
    // Month and day keep their leading zero, the year does not.
    QTest::addRow("year unpadded") << u"0987-01-02T03:04:05"_s << u"987年01月02日 03:04"_s;
    QTest::addRow("not a date") << u"not a date"_s << QString();
    QTest::addRow("empty") << QString() << QString();
}

void TstAppUtils::timeWithTToYMDHS()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(AppUtils::timeWithTToYMDHS(text), expected);
}

void TstAppUtils::themeColours()
{
    QCOMPARE(AppUtils::textColor(), QColor(Qt::black));
    QCOMPARE(AppUtils::textColor(true), QColor(0x41, 0x69, 0xE1));
    QCOMPARE(AppUtils::bgColor(), QColor(Qt::white));
    QCOMPARE(AppUtils::permissionTypeStr(), u"相机"_s);
    QCOMPARE(AppUtils::permissionTipsContentStr(), u"为了更好的体验，需要获取你的相机权限，用于更换头像，发送照片"_s);
}

// The sizes fit one rule: shrink until the picture just covers 800x600, and never enlarge.
// Upright, the EXIF picture is 3000x4000, so the factor is 800/3000 and the height 1066.7, rounded
// to 1067. The wide one is bound by its height, 600/1000, giving 2400x600. For 640x480 the factor
// would be 1.25, so it stays as it is.
void TstAppUtils::compressUprightsAndScales_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("expected");
    QTest::addRow("EXIF rotated 4000x3000") << u"exif"_s << QSize(800, 1067);
    QTest::addRow("wide 4000x1000") << u"wide"_s << QSize(2400, 600);
    QTest::addRow("small 640x480 kept") << u"small"_s << QSize(640, 480);
    QTest::addRow("png 1600x1200") << u"png"_s << QSize(800, 600);
}

void TstAppUtils::compressUprightsAndScales()
{
    QFETCH(QString, kind);
    QFETCH(QSize, expected);
    TempAppDirs dirs;
    // The name has no suffix, so it gives no hint whether the content is JPEG or PNG.
    const QString source = dirs.root() + u"/in/picture"_s;
    if (kind == u"exif"_s)
        writeFile(source, jpegWithOrientation6(4000, 3000));
    else if (kind == u"wide"_s)
        writeImage(source, 4000, 1000, "jpeg");
    else if (kind == u"small"_s)
        writeImage(source, 640, 480, "jpeg");
    else
        writeImage(source, 1600, 1200, "png");

    const std::optional<QString> out = AppUtils::compressAppImage(source);
    // Ends the test on an empty result, before the optional is dereferenced below.
    QVERIFY(out);
    const QFileInfo info(*out);
    QCOMPARE(info.absolutePath(), AppPaths::cacheDir() + u"/mivo_image"_s);
    QVERIFY(info.fileName().endsWith(u".jpg"_s));
    bool isNumber = false;
    info.completeBaseName().toLongLong(&isNumber);
    QVERIFY(isNumber);

    QImageReader reader(*out);
    // Holds for the PNG source too: the output is JPEG whatever came in.
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), expected);
    // size() reports the stored size without applying any orientation. Together with this check it
    // shows that the pixels themselves were turned, rather than the tag being carried over.
    QCOMPARE(reader.transformation(), QImageIOHandler::TransformationNone);
    QFile file(*out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains(QByteArray("Exif\0\0", 6)));
}

void TstAppUtils::compressRejectsNonPicture_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addRow("text file") << true;
    QTest::addRow("missing file") << false;
}

void TstAppUtils::compressRejectsNonPicture()
{
    QFETCH(bool, exists);
    TempAppDirs dirs;
    LogCapture log;
    const QString path = dirs.root() + u"/notes.txt"_s;
    if (exists)
        writeFile(path, "just some text, not a picture");
    // An unreadable file and a missing one end alike: no path, a log line and no output file.
    QVERIFY(!AppUtils::compressAppImage(path));
    QVERIFY(log.containsPart(u"图片压缩失败: "_s));
    // A folder that does not exist lists as empty too, so this holds whether or not it was
    // created.
    QCOMPARE(QDir(AppPaths::cacheDir() + u"/mivo_image"_s).entryList(QDir::Files).size(), 0);
}

void TstAppUtils::compressNeverOverwrites()
{
    TempAppDirs dirs;
    const QString source = writeImage(dirs.root() + u"/a.png"_s, 100, 100, "png");
    // A set drops duplicates, so a size of 5 means five different paths. The runs follow each
    // other closely, and a number taken from a coarse clock alone could repeat.
    QSet<QString> paths;
    for (int i = 0; i < 5; ++i) {
        const auto out = AppUtils::compressAppImage(source);
        QVERIFY(out);
        paths.insert(*out);
    }
    QCOMPARE(paths.size(), 5);
    // Counts the files as well, since different paths alone would not show that the earlier
    // results still exist.
    QCOMPARE(QDir(AppPaths::cacheDir() + u"/mivo_image"_s).entryList(QDir::Files).size(), 5);
}

void TstAppUtils::cacheClearingKeepsFoldersAndLinks()
{
    TempAppDirs dirs;
    const QString docs = AppPaths::documentsDir();
    const QString tmp = AppPaths::temporaryDir();
    writeFile(docs + u"/audio/1.mp3"_s, "a");
    writeFile(docs + u"/video/deep/2.mp4"_s, "b");
    // A plain directory listing skips dot files, so this one shows that hidden files are cleared
    // too.
    writeFile(docs + u"/.hidden"_s, "c");
    writeFile(tmp + u"/preview.png"_s, "d");
    writeFile(AppPaths::cacheDir() + u"/mivo_image/keep.jpg"_s, "e");
    // Links to an outside folder and an outside file: left alone.
    const QString outside = dirs.root() + u"/outside"_s;
    writeFile(outside + u"/precious.txt"_s, "keep me");
    // If the clearing followed this link, it would delete precious.txt in the outside folder.
    QVERIFY(QFile::link(outside, docs + u"/linkdir"_s));
    QVERIFY(QFile::link(outside + u"/precious.txt"_s, tmp + u"/linkfile"_s));

    CacheManager::clearApplicationCache();

    QVERIFY(!QFile::exists(docs + u"/audio/1.mp3"_s));
    QVERIFY(!QFile::exists(docs + u"/video/deep/2.mp4"_s));
    QVERIFY(!QFile::exists(docs + u"/.hidden"_s));
    QVERIFY(!QFile::exists(tmp + u"/preview.png"_s));
    // Only files go; the folders stay, nested ones included.
    QVERIFY(QFileInfo(docs + u"/audio"_s).isDir());
    QVERIFY(QFileInfo(docs + u"/video/deep"_s).isDir());
    QVERIFY(QFileInfo(docs + u"/linkdir"_s).isSymLink());
    QVERIFY(QFileInfo(tmp + u"/linkfile"_s).isSymLink());
    QVERIFY(QFile::exists(outside + u"/precious.txt"_s));
    // The cache folder outside "tmp" is not part of the clearing.
    QVERIFY(QFile::exists(AppPaths::cacheDir() + u"/mivo_image/keep.jpg"_s));
}

void TstAppUtils::cacheClearingStopsOnlyTheFailingFolder()
{
    // Running as root would delete inside a read-only folder, so the failing
    // deletion is supplied.
    TempAppDirs dirs;
    const QString root = dirs.root() + u"/tree"_s;
    writeFile(root + u"/a/stuck.bin"_s, "x");
    // Neither this file nor inner/deep.bin is checked afterwards, because what happens to them
    // before stuck.bin fails can depend on the order of the listing.
    writeFile(root + u"/a/other.bin"_s, "x");
    writeFile(root + u"/a/inner/deep.bin"_s, "x");
    writeFile(root + u"/b/free.bin"_s, "x");
    writeFile(root + u"/top.bin"_s, "x");
    // The supplied function returns whether the deletion worked. For stuck.bin the && stops before
    // remove(), so the file stays and a failure is reported.
    CacheManager::deleteDirectory(root, [](const QString &path) {
        return !path.endsWith(u"stuck.bin"_s) && QFile::remove(path);
    });
    QVERIFY(QFile::exists(root + u"/a/stuck.bin"_s));
    // The failure in "a" must not keep its sibling folder or the files directly under the root
    // from being cleared.
    QVERIFY(!QFile::exists(root + u"/b/free.bin"_s));
    QVERIFY(!QFile::exists(root + u"/top.bin"_s));
    QVERIFY(QFileInfo(root + u"/b"_s).isDir());
}

QTEST_MAIN(TstAppUtils)
#include "tst_app_utils.moc"
