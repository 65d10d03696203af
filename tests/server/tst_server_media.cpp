// Files of the stand-in server: the Range table, content types, the manifest,
// and a client that goes away in the middle of a download.

#include "support/StandinServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// The macro is glued to the literal at compile time, so it has to be a string literal itself. The
// files are read from the source tree whatever the working directory is.
QString mediaDir()
{
    return QStringLiteral(HEYIN_TEST_SOURCE_DIR "/../server/media");
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller has to
// notice that itself; initTestCase does it with a size check.
QByteArray fileBytes(const QString &relative)
{
    QFile file(mediaDir() + u'/' + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Qt Test runs initTestCase first and then the slots in declaration order, each `_data` slot just
// before its test. One server process serves them all, so a throttle or audio label switch changed
// by one test stays in force until it is set back.
class TstServerMedia : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void rangeTable_data();
    void rangeTable();
    void fileKinds_data();
    void fileKinds();
    void manifestMatchesFiles();
    void audioFormats_data();
    void audioFormats();
    void droppedDownloadLeavesServerServing();

private:
    StandinServer m_server;
    // A URL path on the server, not a path on disk.
    QString m_audioPath;
    // The expected bytes of m_audioPath: full bodies are compared with it, partial ones with
    // slices cut from it.
    QByteArray m_audio;
};

void TstServerMedia::initTestCase()
{
    // A failure in initTestCase keeps Qt Test from running the other tests, so the server's own
    // output is given as the message to show why it did not start.
    QVERIFY2(m_server.start(), qPrintable(m_server.output()));
    // episode/1/1 plays voice-3 (see the seed); checked against the store below.
    m_audioPath = u"/media/audio/"_s + StandinServer::seedId(u"episode/1/1"_s) + u".mp3"_s;
    m_audio = fileBytes(u"audio/voice-3.mp3"_s);
    // Catches the empty result of a failed read. The size also keeps table rows such as
    // bytes=1000- and bytes=-500 strictly inside the file.
    QVERIFY(m_audio.size() > 10000);
}

// Each range form is tried with GET and HEAD. The method is part of the row name, which keeps the
// two sets of rows apart in the results.
void TstServerMedia::rangeTable_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("range"); // empty: no header
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("first");   // -1: whole file
    QTest::addColumn<qint64>("last");

    // Expected ends are derived from the file, so another recording needs no new numbers here.
    // With a size of 20000, bytes=1000- expects 1000 to 19999.
    const qint64 size = fileBytes(u"audio/voice-3.mp3"_s).size();
    const int ok = 200;
    const int partial = 206;
    const int unsatisfiable = 416;
    for (const QByteArray &method : {QByteArray("GET"), QByteArray("HEAD")}) {
        const char *m = method.constData();
        QTest::addRow("%s no Range", m) << method << QByteArray() << ok << qint64(-1) << qint64(-1);
        QTest::addRow("%s bytes=1000-", m) << method << QByteArray("bytes=1000-") << partial << qint64(1000) << size - 1;
        QTest::addRow("%s bytes=0-0", m) << method << QByteArray("bytes=0-0") << partial << qint64(0) << qint64(0);
        QTest::addRow("%s bytes=0-99", m) << method << QByteArray("bytes=0-99") << partial << qint64(0) << qint64(99);
        // An end beyond the file is cut to the last byte and the answer is still partial; only the
        // start decides whether such a range can be satisfied.
        QTest::addRow("%s bytes=100-past end", m)
            << method << QByteArray("bytes=100-99999999") << partial << qint64(100) << size - 1;
        // The last start that works: first and last are both size - 1, so one byte comes back. The
        // "start at size" row is one further and gets 416.
        QTest::addRow("%s last byte", m) << method << "bytes=" + QByteArray::number(size - 1) + "-" << partial << size - 1
                                         << size - 1;
        // A suffix counts from the end: with a size of 20000 the last 500 bytes are 19500 to
        // 19999.
        QTest::addRow("%s bytes=-500", m) << method << QByteArray("bytes=-500") << partial << size - 500 << size - 1;
        // The suffix is cut to the file's length. Every byte is sent, yet the status stays 206
        // with first 0, unlike the rows where the header is ignored.
        QTest::addRow("%s suffix longer than file", m)
            << method << QByteArray("bytes=-99999999") << partial << qint64(0) << size - 1;
        QTest::addRow("%s start at size", m) << method << "bytes=" + QByteArray::number(size) + "-" << unsatisfiable
                                             << qint64(-1) << qint64(-1);
        QTest::addRow("%s bytes=999999999-", m) << method << QByteArray("bytes=999999999-") << unsatisfiable << qint64(-1)
                                                << qint64(-1);
        QTest::addRow("%s closed range past end", m)
            << method << "bytes=" + QByteArray::number(size + 5) + "-" + QByteArray::number(size + 10) << unsatisfiable
            << qint64(-1) << qint64(-1);
        // A suffix of no bytes selects nothing, so it is unsatisfiable rather than malformed.
        QTest::addRow("%s bytes=-0", m) << method << QByteArray("bytes=-0") << unsatisfiable << qint64(-1) << qint64(-1);
        // Valid syntax, but the server answers with the whole file instead of a multipart body.
        QTest::addRow("%s several ranges", m) << method << QByteArray("bytes=0-1,5-6") << ok << qint64(-1) << qint64(-1);
        // A Range the server cannot serve is ignored: the whole file.
        QTest::addRow("%s bytes=5-2", m) << method << QByteArray("bytes=5-2") << ok << qint64(-1) << qint64(-1);
        QTest::addRow("%s bytes=abc", m) << method << QByteArray("bytes=abc") << ok << qint64(-1) << qint64(-1);
        QTest::addRow("%s items=0-1", m) << method << QByteArray("items=0-1") << ok << qint64(-1) << qint64(-1);
        QTest::addRow("%s bytes=", m) << method << QByteArray("bytes=") << ok << qint64(-1) << qint64(-1);
        QTest::addRow("%s bytes=1-2-3", m) << method << QByteArray("bytes=1-2-3") << ok << qint64(-1) << qint64(-1);
    }
}

void TstServerMedia::rangeTable()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(qint64, first);
    QFETCH(qint64, last);

    QList<QPair<QByteArray, QByteArray>> headers;
    // An empty value means that no header is sent at all; the "bytes=" row is not empty and does
    // send one.
    if (!range.isEmpty())
        headers.append({"Range", range});
    const auto reply = m_server.send(method, m_audioPath, {}, headers);
    // Compared before the branches below, which go by the received status: after this line they
    // are sure to follow the row's expectation.
    QCOMPARE(reply.status, status);
    const qint64 size = m_audio.size();
    // HEAD has to give the same headers as GET, Content-Length included, with an empty body.
    const bool head = method == "HEAD";
    if (reply.status != 416)
        QCOMPARE(reply.header("Accept-Ranges"), QByteArray("bytes"));
    // Without a range to report, Content-Range carries a star and the full size, from which a
    // client can correct its request. The first and last columns are not used.
    if (reply.status == 416) {
        QCOMPARE(reply.header("Content-Range"), "bytes */" + QByteArray::number(size));
        QVERIFY(reply.body.isEmpty());
        return;
    }
    QCOMPARE(reply.header("Content-Type"), QByteArray("audio/mpeg"));
    if (reply.status == 200) {
        QCOMPARE(reply.header("Content-Length"), QByteArray::number(size));
        QVERIFY(reply.header("Content-Range").isEmpty());
        QCOMPARE(reply.body, head ? QByteArray() : m_audio);
        return;
    }
    QCOMPARE(reply.header("Content-Range"), "bytes " + QByteArray::number(first) + "-" + QByteArray::number(last) + "/"
                                                + QByteArray::number(size));
    // Both ends are inclusive, hence the + 1: 0-99 is 100 bytes and 0-0 is one.
    QCOMPARE(reply.header("Content-Length"), QByteArray::number(last - first + 1));
    QCOMPARE(reply.body, head ? QByteArray() : m_audio.mid(first, last - first + 1));
}

void TstServerMedia::fileKinds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file"); // relative to the media folder
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("cached");

    // The URL names an episode id while the file has a name of its own, which is why path and file
    // are separate columns.
    QTest::addRow("video") << u"/media/video/"_s + StandinServer::seedId(u"episode/2/5"_s) + u".mp4"_s
                           << u"video/clip-1.mp4"_s << QByteArray("video/mp4") << false;
    QTest::addRow("cover") << u"/media/image/cover-01.png"_s << u"image/cover-01.png"_s << QByteArray("image/png") << true;
    QTest::addRow("qr code") << u"/media/image/share-qr.png"_s << u"image/share-qr.png"_s << QByteArray("image/png") << true;
    QTest::addRow("agreement") << u"/web/agreement.html"_s << u"web/agreement.html"_s
                               << QByteArray("text/html; charset=utf-8") << false;
    QTest::addRow("article") << u"/web/article-1.html"_s << u"web/article-1.html"_s << QByteArray("text/html; charset=utf-8")
                             << false;
    QTest::addRow("pdf") << u"/web/doc/handout.pdf"_s << u"doc/handout.pdf"_s << QByteArray("application/pdf") << true;
    // A folder address is answered with its index.html.
    QTest::addRow("web app") << u"/webapp/"_s << u"webapp/index.html"_s << QByteArray("text/html; charset=utf-8") << false;
}

void TstServerMedia::fileKinds()
{
    QFETCH(QString, path);
    QFETCH(QString, file);
    QFETCH(QByteArray, type);
    QFETCH(bool, cached);

    const auto reply = m_server.get(path);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.header("Content-Type"), type);
    QCOMPARE(reply.body, fileBytes(file));
    // Only the presence of Cache-Control is checked, not its value: it must be there exactly when
    // the row says cached.
    QCOMPARE(reply.header("Cache-Control").isEmpty(), !cached);
    // Ranges work for every kind in the table, pages included, not just for audio.
    const auto tail = m_server.send("GET", path, {}, {{"Range", "bytes=-10"}});
    QCOMPARE(tail.status, 206);
    QCOMPARE(tail.body, fileBytes(file).right(10));
}

void TstServerMedia::manifestMatchesFiles()
{
    QFile manifestFile(mediaDir() + u"/manifest.json"_s);
    QVERIFY(manifestFile.open(QIODevice::ReadOnly));
    QJsonParseError error;
    // After a parse error the chain yields an empty array instead of failing, so the error is
    // compared before the entries are used.
    const QJsonArray files = QJsonDocument::fromJson(manifestFile.readAll(), &error).object().value(u"files"_s).toArray();
    QCOMPARE(error.error, QJsonParseError::NoError);
    qint64 total = 0;
    int mp3 = 0;
    int mp4 = 0;
    for (const QJsonValue &value : files) {
        const QJsonObject entry = value.toObject();
        const QString path = entry.value(u"path"_s).toString();
        const QFileInfo info(mediaDir() + u'/' + path);
        QVERIFY2(info.isFile(), qPrintable(path));
        QCOMPARE(info.size(), qint64(entry.value(u"bytes"_s).toDouble()));
        total += info.size();
        // A missing duration reads as 0, which is below both lower bounds. Entries with other
        // endings are not checked for it.
        const double duration = entry.value(u"duration"_s).toDouble();
        if (path.endsWith(u".mp3"_s)) {
            ++mp3;
            QVERIFY2(duration >= 20 && duration <= 60, qPrintable(path));
        } else if (path.endsWith(u".mp4"_s)) {
            ++mp4;
            QVERIFY2(duration >= 7 && duration <= 9, qPrintable(path));
            // moov before mdat: playable while it downloads
            const QByteArray bytes = fileBytes(path);
            // indexOf gives -1 for a missing box. The first test rejects a file without moov;
            // without mdat the comparison fails, since no position is below -1.
            QVERIFY(bytes.indexOf("moov") >= 0 && bytes.indexOf("moov") < bytes.indexOf("mdat"));
        }
    }
    QCOMPARE(mp3, 6);
    QCOMPARE(mp4, 1);
    // The limit is 2355200 bytes for all listed files together.
    QVERIFY2(total <= 2300 * 1024, qPrintable(QString::number(total)));
    // Every file on disk is in the manifest.
    QDirIterator it(mediaDir(), {u"*.mp3"_s, u"*.mp4"_s, u"*.png"_s, u"*.pdf"_s}, QDir::Files, QDirIterator::Subdirectories);
    int onDisk = 0;
    while (it.hasNext()) {
        it.next();
        ++onDisk;
    }
    // Every entry was found on disk above, so equal counts leave no file unlisted, provided the
    // manifest names each file once and holds no other endings.
    QCOMPARE(onDisk, files.size());
}

void TstServerMedia::audioFormats_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("magic"); // the container's first bytes
    QTest::addColumn<int>("seconds");
    QTest::addRow("MP3") << u"mp3"_s << u"mp3"_s << QByteArray("audio/mpeg") << QByteArray("ID3") << 80;
    // An MP4 container starts with a four-byte box size and "ftyp" follows it, so the test looks
    // for the magic within the first 12 bytes, not at offset 0.
    QTest::addRow("M4A") << u"m4a"_s << u"m4a"_s << QByteArray("audio/mp4") << QByteArray("ftyp") << 80;
    QTest::addRow("Ogg Vorbis") << u"vorbis"_s << u"ogg"_s << QByteArray("audio/ogg") << QByteArray("OggS") << 80;
    QTest::addRow("Opus") << u"opus"_s << u"opus"_s << QByteArray("audio/ogg") << QByteArray("OggS") << 80;
    QTest::addRow("FLAC") << u"flac"_s << u"flac"_s << QByteArray("audio/flac") << QByteArray("fLaC") << 80;
    QTest::addRow("WAV") << u"wav"_s << u"wav"_s << QByteArray("audio/wav") << QByteArray("RIFF") << 80;
    QTest::addRow("7-s .oga") << u"short"_s << u"oga"_s << QByteArray("audio/ogg") << QByteArray("OggS") << 7;
}

// The format episodes: offered under their own ending with their own type,
// or, with the control switch on, under ".mp3" as audio/mpeg; the same bytes
// either way, and no other ending.
void TstServerMedia::audioFormats()
{
    QFETCH(QString, key);
    QFETCH(QString, ending);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, magic);
    QFETCH(int, seconds);
    const QString id = StandinServer::seedId(u"episode/formats/"_s + key);
    // Runs on an early return from a failed check as well, so the switch does not stay on for
    // later tests.
    auto labelsBack = qScopeGuard([&] { m_server.setAudioAsMpeg(false); });
    QByteArray bytes;
    // The order matters: the pass with the switch off fills bytes, and the pass with it on
    // compares against them.
    for (const bool asMpeg : {false, true}) {
        QVERIFY(m_server.setAudioAsMpeg(asMpeg));
        const QJsonObject episode = m_server.get(u"/api/podcast-management/episode/flutter/"_s + id).json().toObject();
        QCOMPARE(episode.value(u"duration"_s).toInt(), seconds);
        const QUrl url(episode.value(u"fullUrl"_s).toString());
        const QString expected = u"/media/audio/"_s + id + u'.' + (asMpeg ? u"mp3"_s : ending);
        QCOMPARE(url.path(), expected);
        const auto reply = m_server.get(url.path());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("Content-Type"), asMpeg ? QByteArray("audio/mpeg") : type);
        QCOMPARE(qint64(reply.body.size()),
                 m_server.storeValue(u"SELECT size_bytes FROM episodes WHERE id = ?"_s, {id}).toLongLong());
        QVERIFY2(reply.body.left(12).contains(magic), reply.body.left(12).toHex().constData());
        if (asMpeg)
            QCOMPARE(reply.body, bytes);
        bytes = reply.body;
    }
    // Under an ending that is not its own it is not found.
    const QString other = ending == u"wav"_s ? u"flac"_s : u"wav"_s;
    // The switch is still on here, as the guard runs at the end of the function. The WAV episode
    // is asked for as flac, because wav is its own ending.
    QCOMPARE(m_server.get(u"/media/audio/"_s + id + u'.' + other).status, 404);
}

void TstServerMedia::droppedDownloadLeavesServerServing()
{
    // Slows the sending so that the abort below arrives while the body is still on its way.
    QVERIFY(m_server.setThrottle(50000));
    {
        // The manager is declared before the reply and so destroyed after it; the other order
        // would delete the reply twice, since the manager is its parent.
        QNetworkAccessManager nam;
        std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(m_server.url(m_audioPath))));
        QSignalSpy progress(reply.get(), &QNetworkReply::downloadProgress);
        // Waits for body bytes, so that the abort hits a running transfer and not the connection
        // being set up.
        QTRY_VERIFY_WITH_TIMEOUT(reply->bytesAvailable() > 0, 10000);
        reply->abort();
    }
    // Lifted before the full download, which would otherwise crawl too.
    QVERIFY(m_server.setThrottle(0));
    const auto after = m_server.get(m_audioPath);
    QCOMPARE(after.status, 200);
    QCOMPARE(after.body, m_audio);
}

QTEST_MAIN(TstServerMedia)
#include "tst_server_media.moc"
