/*
 * Runs whole downloads through the manager against local servers, then compares the file on disk,
 * the database row, the published statuses and the requests the server saw. Rows, partial files
 * and stored validators are put in place before DownloadManagerService::instance(), so that the
 * manager restores them as leftovers of an earlier run. A probe is attached before addTask() or
 * resumeTask() starts the transfer. To imitate a killed process, tests drop the manager with
 * resetInstanceForTests() and fetch a new instance, which has only the row and the file to go on.
 */
#include "DownloadTestSupport.h"

#include "support/LogCapture.h"
#include "support/StandinServer.h"

#include "net/AppNet.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Canned = MediaTestServer::Canned;

// Seeds an unfinished row whose partial file is already on disk, as a run
// before this one left it.
void seedRestored(const LocalAudioBean &record, const QByteArray &partial)
{
    // The record must have a name, since the path is built from it. That path lies in the audio
    // folder, so the restore keeps it.
    LocalAudioBean row = record;
    row.filePath = DownloadPaths::audioDir() + u'/' + *row.name + u".mp3"_s;
    // The row and the file must agree on the length: 1000 bytes on disk go with a downloadedSize
    // of 1000.
    row.downloadedSize = partial.size();
    DatabaseHelper::instance().insertAudio(row);
    writeFile(*row.filePath, partial);
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row.
class TstDownloadTransfer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transfer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("completes");
        // Counts the media requests that reach the server: 2 where the first answer is unusable
        // and the transfer starts again from 0, and 0 where the address is refused before anything
        // is sent.
        QTest::addColumn<int>("requestCount");
        QTest::addRow("fresh 200") << u"fresh"_s << true << 1;
        QTest::addRow("partial 1000 + 206 of 500") << u"resume"_s << true << 1;
        QTest::addRow("partial with a stored validator: If-Range") << u"validator"_s << true << 1;
        QTest::addRow("206 naming another total: again from 0") << u"other total"_s << true << 2;
        QTest::addRow("200 to a Range request") << u"range ignored"_s << true << 1;
        // The disk holds 2000 bytes of a 1500-byte file, so the range starts past the end and the
        // partial file is worthless.
        QTest::addRow("416, longer file on disk: again from 0") << u"416"_s << true << 2;
        // Also a range past the end, but here the disk holds exactly the 1500 bytes served, so the
        // task completes without another request.
        QTest::addRow("416, whole file on disk: done") << u"416 complete"_s << true << 1;
        QTest::addRow("404") << u"404"_s << false << 1;
        QTest::addRow("dropped at 40 percent") << u"drop"_s << false << 1;
        QTest::addRow("206 from another offset") << u"wrong range"_s << false << 1;
        QTest::addRow("file address") << u"file"_s << false << 0;
        QTest::addRow("200 without length") << u"no length 200"_s << true << 1;
        QTest::addRow("206 without length") << u"no length 206"_s << true << 1;
    }
    void transfer()
    {
        // One body serves all rows: kind picks the partial file and the server's answer, while
        // completes and requestCount say what to expect.
        QFETCH(QString, kind);
        QFETCH(bool, completes);
        QFETCH(int, requestCount);
        DownloadTestEnv env;
        MediaTestServer server;
        QVERIFY(server.start());
        LogCapture log;

        const QString id = u"ep-1"_s;
        const QByteArray path = "/media/audio/ep-1.mp3";
        LocalAudioBean record = mediaRecord(server, id, u"第一集"_s);
        // The dropped transfer needs a larger file, so that a cut at 0.4 (80,000 of 200,000 bytes)
        // leaves a real part on disk.
        const qsizetype size = kind == u"drop"_s ? 200'000 : 1500;
        const QByteArray content = testContent(size);
        server.addFile(path, content);
        // These kinds begin with a row and a file from an earlier run and go through resumeTask();
        // the others are added as new tasks.
        const bool restored = kind == u"resume"_s || kind == u"range ignored"_s || kind == u"416"_s
            || kind == u"wrong range"_s || kind == u"no length 206"_s || kind == u"validator"_s
            || kind == u"other total"_s || kind == u"416 complete"_s;
        // A true prefix is used where the server's tail is appended to it. The 'g' bytes stand
        // where old data must not survive: one of them left in the result breaks the final
        // comparison.
        QByteArray partial;
        if (kind == u"resume"_s || kind == u"no length 206"_s || kind == u"validator"_s)
            partial = content.left(1000);
        else if (kind == u"range ignored"_s || kind == u"wrong range"_s || kind == u"other total"_s)
            partial = QByteArray(1000, 'g');
        else if (kind == u"416"_s)
            partial = testContent(2000);
        else if (kind == u"416 complete"_s)
            partial = content; // the last bytes were written, the row never said so
        if (kind == u"file"_s) {
            record.pathUrl = u"file:///etc/hostname"_s;
        } else if (kind == u"404"_s) {
            server.failWithStatus(path, 404);
        } else if (kind == u"drop"_s) {
            server.dropAfter(path, 0.4);
        } else if (kind == u"range ignored"_s) {
            // The whole file comes back although a range was asked for. It must replace the 1000
            // old bytes; appending would give 2500.
            server.addCanned(path, Canned{200, {{"Content-Length", "1500"}}, content});
        } else if (kind == u"wrong range"_s) {
            // The request asks from 1000 but the answer begins at 500. Appended, its 1000 bytes
            // would make a 2000-byte file with a repeated stretch.
            server.addCanned(path, Canned{206, {{"Content-Range", "bytes 500-1499/1500"}, {"Content-Length", "1000"}},
                                          content.mid(500)});
        } else if (kind == u"no length 200"_s) {
            // With no Content-Length to read, the row must still end with a totalSize of 1500.
            server.addCanned(path, Canned{200, {}, content});
        } else if (kind == u"no length 206"_s) {
            // The length of this part is missing, but Content-Range still names the total: 1000
            // bytes on disk plus 500 received make 1500.
            server.addCanned(path, Canned{206, {{"Content-Range", "bytes 1000-1499/1500"}}, content.mid(1000)});
        } else if (kind == u"other total"_s) {
            // The offset is right, but the total of 2000 contradicts the stored 1500, so the file
            // is taken as another version. The canned answer covers the first request; the second
            // gets the real content.
            server.addCanned(path, Canned{206, {{"Content-Range", "bytes 1000-1999/2000"}, {"Content-Length", "1000"}},
                                          QByteArray(1000, 'n')});
        }
        if (restored)
            seedRestored(record, partial);
        // Saved after the row is inserted and before the manager exists. It pairs the server's
        // tag, quotes included, with the total size known at the time.
        if (kind == u"validator"_s || kind == u"other total"_s)
            DatabaseHelper::instance().saveResumeValidator(id, {u"\"v1\""_s, 1500});

        auto &manager = DownloadManagerService::instance();
        // Attached before the start, so that no status and no play record is missed.
        ManagerProbe probe(manager);
        if (restored)
            manager.resumeTask(id);
        else
            QCoro::waitFor(manager.addTask(record));
        // The current task is cleared on success and on failure alike, so this wait fits every row
        // of the table.
        QTRY_VERIFY(!manager.currentTask());

        const auto row = DatabaseHelper::instance().queryAudioByEpisodeId(id);
        QVERIFY(row);
        const QString filePath = row->filePath.value();
        QVERIFY(filePath.startsWith(DownloadPaths::audioDir() + u'/'));
        if (completes) {
            QCOMPARE(readFile(filePath), content);
            QCOMPARE(row->isDownloaded, 1);
            QCOMPARE(row->totalSize, content.size());
            QCOMPARE(row->progress, 100);
            // A finished task leaves the task map and is known only by its downloaded id. A failed
            // one stays in the map, where it can be resumed.
            QVERIFY(!manager.task(id));
            QVERIFY(manager.isInDownloadedIds(id));
            // Statuses and progress come through streams and may arrive after the row is already
            // final.
            QTRY_VERIFY(!probe.statuses.isEmpty() && probe.statuses.last() == DownloadStatus::completed);
            QTRY_COMPARE(probe.progress.last(), 100);
            QVERIFY(log.containsPart(u"Audio download completed: 第一集, path: "_s + filePath));
        } else {
            // A failure must leave the row unfinished, so that the next start restores it as a
            // task.
            QCOMPARE(row->isDownloaded, 0);
            QVERIFY(manager.task(id));
            QVERIFY(manager.task(id)->status == DownloadStatus::failed);
            QVERIFY(!manager.isInDownloadedIds(id));
            QTRY_VERIFY(!probe.statuses.isEmpty() && probe.statuses.last() == DownloadStatus::failed);
            QVERIFY(log.containsPart(u"下载异常: "_s));
        }

        const auto requests = server.requests();
        if (kind == u"file"_s) {
            QVERIFY(requests.isEmpty());
            QVERIFY(log.containsPart(u"下载异常: 不支持的下载地址"_s));
            // A refused address must not leave even an empty file behind.
            QVERIFY(!QFileInfo::exists(filePath));
        } else {
            QCOMPARE(requests.size(), requestCount);
            // A plain client: no token, no app headers.
            QVERIFY(!requests.first().headers.contains("authorization"));
            // The range starts at the length of the partial file: 1000 bytes give "bytes=1000-",
            // the overlong file "bytes=2000-". A fresh download sends no Range, and the missing
            // header reads as an empty array.
            QCOMPARE(requests.first().headers.value("range"),
                     partial.isEmpty() ? QByteArray() : "bytes=" + QByteArray::number(partial.size()) + '-');
            // If-Range is sent only when a validator was stored; the other resumes send a bare
            // Range.
            QCOMPARE(requests.first().headers.value("if-range"),
                     kind == u"validator"_s || kind == u"other total"_s ? QByteArray("\"v1\"") : QByteArray());
            // Starting again asks for the whole file.
            if (requestCount == 2)
                QVERIFY(!requests.last().headers.contains("range"));
        }
        if (completes)
            QVERIFY(!DatabaseHelper::instance().resumeValidator(id)); // nothing left to resume
        if (kind == u"404"_s)
            QVERIFY(log.containsPart(u"下载失败，状态码: 404"_s));
        if (kind == u"drop"_s) {
            // What arrived before the cut is kept and must be an exact prefix of the content,
            // otherwise a later append would produce a damaged file.
            const qint64 kept = QFileInfo(filePath).size();
            QVERIFY2(kept > 0 && kept < size, qPrintable(QString::number(kept)));
            QCOMPARE(readFile(filePath), content.left(kept));
        }
        if (kind == u"wrong range"_s) {
            // Never a blind append, and no bytes kept that a later start would trust.
            QCOMPARE(readFile(filePath), QByteArray());
            // The row has to go back to 0 together with the file, or the next range would start at
            // 1000 with nothing before it.
            QCOMPARE(row->downloadedSize, 0);
        }

        // Every start of a transfer is one play record of type 2, album included.
        QCOMPARE(probe.playRecords.size(), 1);
        QCOMPARE(probe.playRecords.first(),
                 (QVariantMap{{u"EpisodeId"_s, id}, {u"albumId"_s, u"album-ep-1"_s}, {u"playType"_s, 2}}));
    }

    // The same paths against the real stand-in's media routes.
    void againstTheStandin()
    {
        DownloadTestEnv env;
        StandinServer standin;
        QVERIFY2(standin.start(), qPrintable(standin.output()));
        const QString fresh = StandinServer::seedId(u"episode/1/1"_s);
        const QString resumed = StandinServer::seedId(u"episode/1/2"_s);
        const QString freshPath = u"/media/audio/"_s + fresh + u".mp3"_s;
        const QString resumedPath = u"/media/audio/"_s + resumed + u".mp3"_s;
        // Fetched before the sequence number is taken, so these requests of the test itself are
        // not counted below.
        const QByteArray freshBytes = standin.get(freshPath).body;
        const QByteArray resumedBytes = standin.get(resumedPath).body;
        // Guarantees that the 1000 bytes seeded for the resume are only a part of the file.
        QVERIFY(freshBytes.size() > 2000);
        QVERIFY(resumedBytes.size() > 2000);
        const qint64 since = standin.lastSequence();

        LocalAudioBean restoredRow;
        restoredRow.episodeId = resumed;
        restoredRow.name = u"续传"_s;
        restoredRow.pathUrl = standin.url(resumedPath).toString();
        seedRestored(restoredRow, resumedBytes.left(1000));

        auto &manager = DownloadManagerService::instance();
        ManagerProbe probe(manager);
        manager.setPlayRecordSender({}); // the real play records, to the stand-in
        // The play records go to this address, so it must be set before the first transfer. AppNet
        // is shared by the whole process, hence the return to the default at the end.
        AppNet::instance().setBaseUrl(standin.baseUrl().toString());
        LocalAudioBean record;
        record.episodeId = fresh;
        record.name = u"新下载"_s;
        record.albumId = u"album"_s;
        record.pathUrl = standin.url(freshPath).toString();
        QCoro::waitFor(manager.addTask(record)); // starts the restored task first
        // Both ids must appear: adding the new task also sets the restored one going, and they run
        // one after the other.
        QTRY_VERIFY_WITH_TIMEOUT(manager.isInDownloadedIds(fresh) && manager.isInDownloadedIds(resumed), 10000);
        QCOMPARE(readFile(DownloadPaths::audioDir() + u"/续传.mp3"_s), resumedBytes);
        QCOMPARE(readFile(DownloadPaths::audioDir() + u"/新下载.mp3"_s), freshBytes);

        QStringList paths;
        QList<QJsonObject> playRecords;
        // Two media requests and two play records. Polled, because a play record may reach the log
        // later than the finished download.
        QTRY_COMPARE(standin.requests(since).size(), 4);
        for (const QJsonValue &r : standin.requests(since)) {
            const QJsonObject entry = r.toObject();
            if (entry.value(u"path"_s).toString().endsWith(u"/play-record"_s)) {
                QJsonParseError error;
                playRecords << QJsonDocument::fromJson(entry.value(u"body"_s).toString().toUtf8(), &error).object();
                QCOMPARE(error.error, QJsonParseError::NoError);
                continue;
            }
            paths << entry.value(u"path"_s).toString();
            // toString() returns its argument when the entry holds no string, so "absent" means
            // that no authorization header was sent.
            QCOMPARE(entry.value(u"authorization"_s).toString(u"absent"_s), u"absent"_s);
        }
        // Order matters here: the restored task was queued first and is fetched first.
        QCOMPARE(paths, (QStringList{resumedPath, freshPath}));
        QCOMPARE(playRecords.size(), 2);
        // The restored row was seeded without an album; the field is still part of the record.
        QCOMPARE(playRecords.at(0), (QJsonObject{{u"EpisodeId"_s, resumed}, {u"albumId"_s, u""_s}, {u"playType"_s, 2}}));
        QCOMPARE(playRecords.at(1), (QJsonObject{{u"EpisodeId"_s, fresh}, {u"albumId"_s, u"album"_s}, {u"playType"_s, 2}}));
        AppNet::instance().setBaseUrl(AppNet::defaultBaseUrl().toString());
    }

    // A stop in the middle of a download, then the file changes on the
    // server before the next start: the resume must not splice the versions.
    void resumeAfterTheFileChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addRow("same length, other bytes") << u"same length"_s;
        QTest::addRow("another length") << u"other length"_s;
        QTest::addRow("unchanged: the tail is appended") << u"none"_s;
    }
    void resumeAfterTheFileChanged()
    {
        // Each row stops a download midway, changes the file or leaves it alone, resumes with a
        // new manager, and expects the bytes served now.
        QFETCH(QString, change);
        DownloadTestEnv env;
        StandinServer standin;
        QVERIFY2(standin.start(), qPrintable(standin.output()));
        const QString id = StandinServer::seedId(u"episode/1/3"_s);
        const QString mediaPath = u"/media/audio/"_s + id + u".mp3"_s;
        // replaceMedia() takes the path from the store, which differs from the address path used
        // for requests.
        const QString relative = standin.storeValue(u"SELECT media_file FROM episodes WHERE id = ?"_s, {id}).toString();
        QVERIFY(relative.startsWith(u"audio/"_s));
        const QByteArray before = standin.get(mediaPath).body;
        QVERIFY(before.size() > 100'000);

        LocalAudioBean record;
        record.episodeId = id;
        record.name = u"换了版本"_s;
        record.pathUrl = standin.url(mediaPath).toString();
        {
            // The block keeps this reference away from the code after the reset, which has to
            // fetch the new instance.
            auto &manager = DownloadManagerService::instance();
            ManagerProbe probe(manager);
            // Slowed down so that the wait below sees more than 20,000 bytes while the file, over
            // 100,000 long, is still unfinished.
            QVERIFY(standin.setThrottle(40'000));
            QCoro::waitFor(manager.addTask(record));
            QTRY_VERIFY(manager.currentTask() && manager.currentTask()->downloadedSize > 20'000);
            // Gone without a word, as a killed process: the row stays unfinished.
            DownloadManagerService::resetInstanceForTests();
        }
        QVERIFY(standin.setThrottle(0));
        const QString filePath = DownloadPaths::audioDir() + u"/换了版本.mp3"_s;
        const qint64 partial = QFileInfo(filePath).size();
        // Confirms that there is something to resume: neither an empty file nor a whole one.
        QVERIFY(partial > 0 && partial < before.size());
        // With an equal length, comparing sizes cannot reveal the change; only the validator can.
        if (change == u"same length"_s)
            QVERIFY(standin.replaceMedia(relative, before.size(), 7));
        else if (change == u"other length"_s)
            QVERIFY(standin.replaceMedia(relative, before.size() + 5000, 9));
        const QByteArray after = standin.get(mediaPath).body;
        // Checks the setup itself: the bytes must differ exactly when a change was asked for.
        QCOMPARE(after == before, change == u"none"_s);

        // Taken after the test's own fetch, so that only the manager's requests are looked at.
        const qint64 since = standin.lastSequence();
        auto &manager = DownloadManagerService::instance();
        ManagerProbe probe(manager);
        // resumeTask() looks for a restored task, so the restore has to be over first.
        QCoro::waitFor(manager.waitUntilRestored());
        manager.resumeTask(id);
        QTRY_VERIFY_WITH_TIMEOUT(manager.isInDownloadedIds(id), 10000);
        QCOMPARE(readFile(filePath), after);
        const auto row = DatabaseHelper::instance().queryAudioByEpisodeId(id);
        QVERIFY(row);
        // Must be the new total: in the "other length" case that is 5000 more than when the
        // download began.
        QCOMPARE(row->totalSize, after.size());
        QCOMPARE(row->isDownloaded, 1);
        // The log can hold other requests, such as play records, so only those for the media path
        // are kept.
        QJsonArray media;
        for (const QJsonValue &r : standin.requests(since)) {
            if (r.toObject().value(u"path"_s).toString() == mediaPath)
                media.append(r);
        }
        // A single request settles it. An unchanged file gives 206 and the tail; a changed one
        // gives 200 and the whole file in the same answer, with no second round.
        QCOMPARE(media.size(), 1);
        QCOMPARE(media.first().toObject().value(u"status"_s).toInt(), change == u"none"_s ? 206 : 200);
    }

    // Killed mid-transfer; the next start meets a server that answers the
    // Range with a 206 from another offset, the one after it the real file.
    // What ends "completed" is the served file, byte for byte.
    void rejectedResumeThenResume()
    {
        DownloadTestEnv env;
        StandinServer standin;
        QVERIFY2(standin.start(), qPrintable(standin.output()));
        const QString id = StandinServer::seedId(u"episode/1/3"_s);
        const QString mediaPath = u"/media/audio/"_s + id + u".mp3"_s;
        const QByteArray served = standin.get(mediaPath).body;
        // Large enough for the throttled transfer to be cut off before its end.
        QVERIFY(served.size() > 100'000);
        LocalAudioBean record;
        record.episodeId = id;
        record.name = u"续传被拒"_s;
        record.pathUrl = standin.url(mediaPath).toString();
        const QString filePath = DownloadPaths::audioDir() + u"/续传被拒.mp3"_s;
        {
            auto &manager = DownloadManagerService::instance();
            ManagerProbe probe(manager);
            QVERIFY(standin.setThrottle(60'000));
            QCoro::waitFor(manager.addTask(record));
            QTRY_VERIFY(manager.currentTask() && manager.currentTask()->downloadedSize > 64 * 1024);
            DownloadManagerService::resetInstanceForTests(); // as kill -9: the row stays unfinished
        }
        QVERIFY(standin.setThrottle(0));
        // Measured on disk, since the manager that knew the progress is gone.
        const qint64 partial = QFileInfo(filePath).size();
        QVERIFY(partial > 0 && partial < served.size());

        // The total is the true one, so the offset alone is wrong: the resume asks from the
        // partial length and gets bytes 0-9. A count of 1 limits this to the next request.
        const QJsonObject wrongOffset{
            {u"method"_s, u"GET"_s}, {u"path"_s, mediaPath}, {u"status"_s, 206}, {u"count"_s, 1},
            {u"contentType"_s, u"audio/mpeg"_s}, {u"body"_s, u"0123456789"_s},
            {u"headers"_s, QJsonObject{{u"Content-Range"_s, QString(u"bytes 0-9/"_s + QString::number(served.size()))}}}};
        // Registered only now, after the test's own fetch of the same path, which would otherwise
        // use up the single canned answer.
        QCOMPARE(standin.send("POST", u"/_standin/canned"_s, QJsonDocument(wrongOffset).toJson()).status, 200);

        LogCapture log;
        auto &manager = DownloadManagerService::instance();
        ManagerProbe probe(manager);
        QCoro::waitFor(manager.waitUntilRestored());
        manager.resumeTask(id);
        // Waits for the end of the attempt, not just the failed status: the task must still be
        // known and no transfer may be current.
        QTRY_VERIFY(manager.task(id) && manager.task(id)->status == DownloadStatus::failed && !manager.currentTask());
        QVERIFY(log.containsPart(u"续传位置不符"_s));
        // Nothing unverified is left for a later append: the file and the row agree.
        const auto failedRow = DatabaseHelper::instance().queryAudioByEpisodeId(id);
        QVERIFY(failedRow);
        QCOMPARE(failedRow->isDownloaded, 0);
        // The kept length is left open; what counts is that row and file give the same number, as
        // the next range depends on it.
        QCOMPARE(QFileInfo(filePath).size(), failedRow->downloadedSize);
        QVERIFY(!manager.isInDownloadedIds(id));

        // Resumes the same failed task in the same instance. The canned answer is spent, so the
        // real file is served.
        manager.resumeTask(id);
        QTRY_VERIFY_WITH_TIMEOUT(manager.isInDownloadedIds(id), 15000);
        const QByteArray written = readFile(filePath);
        // Length first, then the hash, which tells a short file from one with wrong bytes.
        QCOMPARE(written.size(), served.size());
        QCOMPARE(QCryptographicHash::hash(written, QCryptographicHash::Sha256).toHex(),
                 QCryptographicHash::hash(served, QCryptographicHash::Sha256).toHex());
        const auto row = DatabaseHelper::instance().queryAudioByEpisodeId(id);
        QVERIFY(row);
        QCOMPARE(row->isDownloaded, 1);
        QCOMPARE(row->totalSize, served.size());
    }

    void unlinkedWhileDownloading()
    {
        DownloadTestEnv env;
        MediaTestServer server;
        QVERIFY(server.start());
        server.addGeneratedFile("/media/audio/u.mp3", 400'000);
        // Slow enough to leave time for removing the file while the transfer is running.
        server.setThrottle(200'000);
        auto &manager = DownloadManagerService::instance();
        ManagerProbe probe(manager);
        QCoro::waitFor(manager.addTask(mediaRecord(server, u"u"_s, u"会被删掉"_s)));
        QTRY_VERIFY(manager.currentTask() && manager.currentTask()->downloadedSize > 0);
        // On Unix an open file can be removed and writes to it go on succeeding, so no write error
        // reports the loss. The task must still end as failed, not as completed with no file
        // behind it.
        QVERIFY(QFile::remove(*manager.task(u"u"_s)->filePath));
        QTRY_VERIFY_WITH_TIMEOUT(!manager.currentTask(), 10000);
        QVERIFY(manager.task(u"u"_s)->status == DownloadStatus::failed);
        QCOMPARE(DatabaseHelper::instance().queryAudioByEpisodeId(u"u"_s)->isDownloaded, 0);
        QVERIFY(!manager.isInDownloadedIds(u"u"_s));
    }

    void progressArithmetic_data()
    {
        QTest::addColumn<qint64>("downloaded");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        QTest::addRow("1/3") << qint64(1) << qint64(3) << 33;
        // The quotient is taken first and then scaled: 29/100 as a double times 100 is
        // 28.999999999999996, and cutting the fraction gives 28. Multiplying first would give 29
        // and break this row.
        QTest::addRow("29/100") << qint64(29) << qint64(100) << 28;
        QTest::addRow("100/100") << qint64(100) << qint64(100) << 100;
        // A total of -1 means that the length is unknown; the result is 0 and not a negative
        // percentage.
        QTest::addRow("unknown total") << qint64(5) << qint64(-1) << 0;
        // 3,000,000,000 does not fit in a signed 32-bit integer, so the sizes must stay 64-bit
        // throughout.
        QTest::addRow("above 2 GiB") << qint64(3'000'000'000LL) << qint64(6'000'000'000LL) << 50;
    }
    void progressArithmetic()
    {
        QFETCH(qint64, downloaded);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        QCOMPARE(DownloadManagerService::progressPercent(downloaded, total), percent);
    }

    void pausedTransferBuffersLittle()
    {
        DownloadTestEnv env;
        MediaTestServer server;
        QVERIFY(server.start());
        // 50 MiB, so that plenty is still to come when the pause begins.
        server.addGeneratedFile("/media/audio/big.mp3", 50LL * 1024 * 1024);
        server.setThrottle(8 * 1024 * 1024);
        auto &manager = DownloadManagerService::instance();
        ManagerProbe probe(manager);
        QCoro::waitFor(manager.addTask(mediaRecord(server, u"big"_s, u"大文件"_s)));
        // Pauses only after more than 512 KiB has arrived, when data is really flowing.
        QTRY_VERIFY(manager.currentTask() && manager.currentTask()->downloadedSize > 512 * 1024);
        manager.pauseCurrentTask();
        QVERIFY(manager.currentTask()->status == DownloadStatus::paused);
        // Read right after the pause; any growth later means that data was written while paused.
        const qint64 onDiskAtPause = QFileInfo(*manager.currentTask()->filePath).size();
        qint64 maxBuffered = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 2000) {
            QTest::qWait(50); // sampling the paused reply, not waiting for a result
            // Keeps the highest sample, so a peak between two low readings is not lost at the end.
            maxBuffered = qMax(maxBuffered, manager.currentReplyBufferedBytes());
        }
        // A paused task stops reading, so the reply may fill up to its buffer limit and no
        // further; without a limit the rest of the file would pile up in memory.
        QVERIFY2(maxBuffered <= manager.readBufferSize(), qPrintable(QString::number(maxBuffered)));
        // Nothing was written while paused.
        QCOMPARE(QFileInfo(*manager.currentTask()->filePath).size(), onDiskAtPause);
        QVERIFY(manager.currentTask()->status == DownloadStatus::paused);
        // Ends the paused transfer, which would otherwise still be the current task when the test
        // is over.
        deleteBig(manager);
    }

private:
    // A plain private function and not a slot, so QTest does not run it as a test.
    static void deleteBig(DownloadManagerService &manager)
    {
        // Deletion is a coroutine; waiting for it makes sure the current task is gone before the
        // check.
        QCoro::waitFor(manager.deleteTask(u"big"_s));
        QVERIFY(!manager.currentTask());
    }
};

QTEST_GUILESS_MAIN(TstDownloadTransfer)
#include "tst_download_transfer.moc"
