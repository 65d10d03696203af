/*
 * Exercises the download service end to end: a local HTTP server hands out generated bytes, the
 * manager fetches them one task at a time, and the tests check the files on disk, the database
 * rows and the requests the server received. The manager, database, download helper and toast host
 * are shared singletons, so the exact counts expected here hold only when a test begins with an
 * empty queue and table. The transfer tests therefore set up the environment and server first,
 * then attach a probe to the manager, and only then add tasks. Adding a task returns before its
 * transfer is done, so results are polled while the event loop runs. Two further tests check how
 * file names are built from titles.
 */
#include "DownloadTestSupport.h"

#include "base/Haptics.h"
#include "base/ToastHost.h"
#include "service/download/DownloadHelper.h"
#include "support/LogCapture.h"

#include <QSignalSpy>

#include <QTest>

using namespace Qt::StringLiterals;

// Qt Test runs the private slots one by one as separate tests; a slot ending in _data supplies
// rows to the slot of the same name instead of running as a test. Q_OBJECT in a .cpp file is why
// the generated .moc has to be included at the bottom.
class TstDownloadQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Follows one episode from the player's download button to a finished row, and checks the
    // toast, icon and haptic feedback at each stage.
    void downloadHelper()
    {
        DownloadTestEnv env;
        MediaTestServer server;
        QVERIFY(server.start());
        server.addFile("/media/audio/h.mp3", testContent(1500));
        auto &manager = DownloadManagerService::instance();
        ManagerProbe probe(manager);
        auto &helper = DownloadHelper::instance();
        // A spy records only what is emitted after it is built, so it has to exist before the
        // first download call.
        QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);

        MediaItem item;
        item.id = server.url("/media/audio/h.mp3").toString();
        item.title = u"助手"_s;
        item.album = u"专辑"_s;
        item.artist = u"节目"_s;
        item.duration = 30;
        item.extras = {{MediaItemKeys::playingEpisodeId, u"h"_s}, {MediaItemKeys::playingAlbumId, u"alb"_s},
                       {MediaItemKeys::playingFileSize, 1500}};

        QCOMPARE(helper.getPlayerDownloadIconPath(u"h"_s), u"images/support/ic_playing_download.webp"_s);
        QVERIFY(!helper.isEpisodeDownloaded(u"h"_s));
        // The pulse counter is cumulative, so the test compares against its value before the call
        // rather than against zero.
        const int pulses = Haptics::mediumImpactCount();
        helper.downloadFromMediaItem(item);
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), u"已加入下载列表"_s);
        QCOMPARE(Haptics::mediumImpactCount(), pulses + 1);
        // At once, before the transfer has even started.
        QCOMPARE(helper.getPlayerDownloadIconPath(u"h"_s), u"images/recommend/ic_download_checked.webp"_s);
        // With the flag set, an episode that is merely queued counts too; without it, only a
        // finished download does. A missing id gives false even with the flag.
        QVERIFY(helper.isEpisodeDownloaded(u"h"_s, true));
        QVERIFY(!helper.isEpisodeDownloaded(u"h"_s)); // without the flag
        QVERIFY(!DownloadHelper::isEpisodeDownloaded(std::nullopt, true));
        // The same item passed as a variant map must be recognised as a duplicate: it gets a
        // different toast, and the totals at the end show that no second task was made.
        helper.downloadFromMediaItem(item.toVariantMap());
        QCOMPARE(toasts.size(), 2);
        QCOMPARE(toasts.at(1).at(0).toString(), u"已在下载列表中"_s);

        // The first half guards the dereference, since the query can return an empty optional. The
        // macro retries both halves while running the event loop, which the transfer needs to
        // progress.
        QTRY_VERIFY(DatabaseHelper::instance().queryAudioByEpisodeId(u"h"_s)
                    && DatabaseHelper::instance().queryAudioByEpisodeId(u"h"_s)->isDownloaded == 1);
        const auto row = *DatabaseHelper::instance().queryAudioByEpisodeId(u"h"_s);
        QCOMPARE(row.albumName, std::optional<QString>(u"专辑"_s));
        QCOMPARE(row.podcastName, std::optional<QString>(u"节目"_s));
        QCOMPARE(row.albumId, std::optional<QString>(u"alb"_s));
        // Nothing in the item supplied this value, so the column must read back as null, not as an
        // empty string.
        QCOMPARE(row.playedCountStr, std::nullopt);
        QCOMPARE(readFile(*row.filePath), testContent(1500));
        QCOMPARE(manager.downloadedEpisodeIds(), QStringList{u"h"_s}); // once, not twice
        QCOMPARE(helper.getPlayerDownloadIconPath(u"h"_s), u"images/recommend/ic_download_checked.webp"_s);

        // Called without an item, this only shows a toast. The two counts below confirm that it
        // queued nothing.
        helper.downloadEpisode();
        QCOMPARE(toasts.size(), 3);
        QCOMPARE(toasts.at(2).at(0).toString(), u"下载功能仅在网页版支持"_s);
        QCOMPARE(DatabaseHelper::instance().fetchIncompleteTasks().size(), 0);
        QCOMPARE(DatabaseHelper::instance().fetchCompletedTasks().size(), 1);
    }

    // Titles that are absent, empty or made only of dots fall back to "unknown". Separators,
    // leading dots and control characters are dropped, not replaced, so "a/b" becomes "ab".
    void fileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("absent");
        QTest::addColumn<QString>("expected");
        QTest::addRow("absent") << QString() << true << u"unknown.mp3"_s;
        QTest::addRow("empty") << u""_s << false << u"unknown.mp3"_s;
        QTest::addRow("separator") << u"a/b"_s << false << u"ab.mp3"_s;
        QTest::addRow("dot dot") << u".."_s << false << u"unknown.mp3"_s;
        QTest::addRow("leading dots") << u"..hidden"_s << false << u"hidden.mp3"_s;
        // The _s literal keeps its full length, so the embedded NUL reaches the function and does
        // not end the string there.
        QTest::addRow("controls and NUL") << u"a\u0000b\nc\u007fd\\e"_s << false << u"abcde.mp3"_s;
        QTest::addRow("chinese kept") << u"第 1 集：开始"_s << false << u"第 1 集：开始.mp3"_s;
    }
    void fileNames()
    {
        QFETCH(QString, title);
        QFETCH(bool, absent);
        QFETCH(QString, expected);
        const std::optional<QString> name = absent ? std::nullopt : std::optional<QString>(title);
        QCOMPARE(DownloadPaths::safeFileName(name, u".mp3"_s), expected);
    }

    // The limit is 255 bytes of UTF-8, not 255 characters, and the extension must survive the cut.
    void longTitleFitsAFileName()
    {
        DownloadTestEnv env;
        const QString title = QString(200, QChar(0x58f0)); // 200 × "声", 3 bytes each
        const QString name = DownloadPaths::safeFileName(title, u".mp3"_s);
        QVERIFY(name.toUtf8().size() <= 255);
        QVERIFY(name.endsWith(u".mp3"_s));
        // The extension takes 4 bytes, leaving 251. At 3 bytes each, 83 characters fit (249
        // bytes), so the name is 87 UTF-16 units long and 253 bytes in UTF-8.
        QCOMPARE(name.size(), (255 - 4) / 3 + 4);
        // An emoji (two UTF-16 units) is never cut in half.
        const QString emoji = QString(100, u'x') + QString::fromUcs4(U"\U0001F3A7").repeated(60);
        // The suffix is 11 bytes and the extension 4, which leaves 240 for the title: 100 for the
        // x's and 140 for at most 35 emoji of 4 bytes.
        const QString cut = DownloadPaths::safeFileName(emoji, u".mp4"_s, u" (abcdefgh)"_s);
        QVERIFY(cut.toUtf8().size() <= 255);
        // The tail is 15 units long, so size - 16 is the last unit of the shortened title. A high
        // surrogate there would mean its other half was cut off.
        QVERIFY(!cut.at(cut.size() - 16).isHighSurrogate());
        // A lone surrogate cannot be encoded in UTF-8 and would come back as a replacement
        // character, so this round trip catches a split anywhere in the name.
        QCOMPARE(QString::fromUtf8(cut.toUtf8()), cut);
        // And a file of that name can really be created in the folder.
        LocalAudioBean b;
        b.episodeId = u"long"_s;
        b.name = title;
        const QString path = DownloadPaths::pathForTask(b, {});
        writeFile(path, "x");
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(DownloadPaths::isInsideDownloadFolders(path));
        QVERIFY(!DownloadPaths::isInsideDownloadFolders(u"/etc/hostname"_s));
        // This path begins with the audio folder's name but leads out of it, so comparing prefixes
        // without resolving ".." would wrongly accept it.
        QVERIFY(!DownloadPaths::isInsideDownloadFolders(DownloadPaths::audioDir() + u"/../x.mp3"_s));
    }

    void sameTitleTwoEpisodes()
    {
        DownloadTestEnv env;
        MediaTestServer server;
        QVERIFY(server.start());
        // The lengths differ, so a mix-up between the two files shows up in the content checks.
        const QByteArray first = testContent(3000, 1), second = testContent(2000, 2);
        server.addFile("/media/audio/aaaaaaaa-1111.mp3", first);
        server.addFile("/media/audio/bbbbbbbb-2222.mp3", second);
        auto &manager = DownloadManagerService::instance();
        ManagerProbe probe(manager);
        QCoro::waitFor(manager.addTask(mediaRecord(server, u"aaaaaaaa-1111"_s, u"同名"_s)));
        QCoro::waitFor(manager.addTask(mediaRecord(server, u"bbbbbbbb-2222"_s, u"同名"_s)));
        QTRY_COMPARE(manager.downloadedEpisodeIds().size(), 2);
        const QString pathA = *DatabaseHelper::instance().queryAudioByEpisodeId(u"aaaaaaaa-1111"_s)->filePath;
        const QString pathB = *DatabaseHelper::instance().queryAudioByEpisodeId(u"bbbbbbbb-2222"_s)->filePath;
        QCOMPARE(pathA, DownloadPaths::audioDir() + u"/同名.mp3"_s);
        // The second task finds the plain name taken and adds the first eight characters of its
        // episode id: "bbbbbbbb-2222" gives "(bbbbbbbb)".
        QCOMPARE(pathB, DownloadPaths::audioDir() + u"/同名 (bbbbbbbb).mp3"_s);
        QCOMPARE(readFile(pathA), first);
        QCOMPARE(readFile(pathB), second);
        // The second transfer asked for the whole file, never a Range on the first's bytes.
        for (const auto &r : server.requests())
            QVERIFY(!r.headers.contains("range"));
    }

    void staleFileIsRewritten()
    {
        DownloadTestEnv env;
        MediaTestServer server;
        QVERIFY(server.start());
        const QByteArray content = testContent(2500);
        server.addFile("/media/audio/s.mp3", content);
        // Left behind by an earlier run whose row is gone.
        writeFile(DownloadPaths::audioDir() + u"/旧文件.mp3"_s, QByteArray(4000, 'z'));
        auto &manager = DownloadManagerService::instance();
        ManagerProbe probe(manager);
        // The leftover file has 4000 bytes and the new one 2500. Overwriting without truncating
        // would leave 1500 stale bytes at the end, and treating the leftover as a partial download
        // would send a Range header.
        QCoro::waitFor(manager.addTask(mediaRecord(server, u"s"_s, u"旧文件"_s)));
        QTRY_VERIFY(manager.isInDownloadedIds(u"s"_s));
        QCOMPARE(readFile(DownloadPaths::audioDir() + u"/旧文件.mp3"_s), content);
        QVERIFY(!server.requests().first().headers.contains("range"));
    }

    void videoGoesToTheVideoFolder()
    {
        DownloadTestEnv env;
        MediaTestServer server;
        QVERIFY(server.start());
        server.addFile("/media/video/v.mp4", testContent(1000));
        auto &manager = DownloadManagerService::instance();
        ManagerProbe probe(manager);
        QCoro::waitFor(manager.addTask(mediaRecord(server, u"v"_s, u"视频"_s, true)));
        QTRY_VERIFY(manager.isInDownloadedIds(u"v"_s));
        QCOMPARE(readFile(DownloadPaths::videoDir() + u"/视频.mp4"_s), testContent(1000));
        QCOMPARE(server.requests().first().path, QByteArray("/media/video/v.mp4"));
    }

    void refusals()
    {
        DownloadTestEnv env;
        MediaTestServer server;
        QVERIFY(server.start());
        server.addFile("/media/audio/r.mp3", testContent(100));
        // Slows the server so that "r" is still unfinished when it is added again.
        server.setThrottle(50);
        LocalAudioBean done = mediaRecord(server, u"done"_s, u"已下载"_s);
        done.isDownloaded = 1;
        DatabaseHelper::instance().insertAudio(done);
        auto &manager = DownloadManagerService::instance();
        ManagerProbe probe(manager);
        // The capture has to be in place before the refused calls, because the log message is what
        // tells one refusal from the other.
        LogCapture log;
        QCoro::waitFor(manager.addTask(mediaRecord(server, u"done"_s, u"已下载"_s)));
        QVERIFY(log.contains(u"Task already downloaded: done"_s));
        QCoro::waitFor(manager.addTask(mediaRecord(server, u"r"_s, u"慢"_s)));
        QCoro::waitFor(manager.addTask(mediaRecord(server, u"r"_s, u"慢"_s)));
        QVERIFY(log.contains(u"任务已存在: r"_s));
        // Only "r" counts here: "done" is already complete, and the repeated add made no second
        // row.
        QCOMPARE(DatabaseHelper::instance().fetchIncompleteTasks().size(), 1);
        const auto before = manager.tasks();
        QCoro::waitFor(manager.deleteTask(u"unknown"_s));
        QCOMPARE(manager.tasks(), before);
        // Deleting the running task must also free the current slot.
        QCoro::waitFor(manager.deleteTask(u"r"_s));
        QVERIFY(!manager.currentTask());
    }

    void pauseAddResume()
    {
        DownloadTestEnv env;
        MediaTestServer server;
        QVERIFY(server.start());
        server.addGeneratedFile("/media/audio/one.mp3", 300'000);
        server.addFile("/media/audio/two.mp3", testContent(1000));
        server.setThrottle(400'000);
        auto &manager = DownloadManagerService::instance();
        ManagerProbe probe(manager);
        QCoro::waitFor(manager.addTask(mediaRecord(server, u"one"_s, u"一"_s)));
        // Waits for the first bytes so that the pause lands in the middle of the transfer, not
        // before it.
        QTRY_VERIFY(manager.currentTask() && manager.currentTask()->downloadedSize > 0);
        manager.pauseCurrentTask();
        QVERIFY(manager.task(u"one"_s)->status == DownloadStatus::paused);
        // A paused task keeps the current slot, so the new one waits and the server still sees a
        // single request.
        QCoro::waitFor(manager.addTask(mediaRecord(server, u"two"_s, u"二"_s)));
        QVERIFY(manager.task(u"two"_s)->status == DownloadStatus::waiting);
        QCOMPARE(manager.currentTask(), manager.task(u"one"_s));
        QCOMPARE(server.requests().size(), 1);
        manager.resumeTask(u"one"_s);
        QVERIFY(manager.task(u"one"_s)->status == DownloadStatus::downloading);
        // Transfers run one after another, so once "two" is finished "one" must be as well.
        QTRY_VERIFY_WITH_TIMEOUT(manager.isInDownloadedIds(u"two"_s), 10000);
        QVERIFY(manager.isInDownloadedIds(u"one"_s));
        // The resume went on over the same connection; "two" came after "one".
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests().at(1).path, QByteArray("/media/audio/two.mp3"));
        QCOMPARE(readFile(DownloadPaths::audioDir() + u"/一.mp3"_s), server.contentOf("/media/audio/one.mp3"));
    }

    void deletePausedCurrent()
    {
        DownloadTestEnv env;
        MediaTestServer server;
        QVERIFY(server.start());
        server.addGeneratedFile("/media/audio/one.mp3", 300'000);
        server.addFile("/media/audio/two.mp3", testContent(1000));
        server.setThrottle(100'000);
        auto &manager = DownloadManagerService::instance();
        ManagerProbe probe(manager);
        QCoro::waitFor(manager.addTask(mediaRecord(server, u"one"_s, u"一"_s)));
        QCoro::waitFor(manager.addTask(mediaRecord(server, u"two"_s, u"二"_s)));
        QTRY_VERIFY(manager.currentTask() && manager.currentTask()->downloadedSize > 0);
        manager.pauseCurrentTask();
        // The path is copied now because the task and its row are gone after the delete. The file
        // must exist at this point, or its absence later would prove nothing.
        const QString path = *manager.task(u"one"_s)->filePath;
        QVERIFY(QFileInfo::exists(path));
        QCoro::waitFor(manager.deleteTask(u"one"_s));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!DatabaseHelper::instance().queryAudioByEpisodeId(u"one"_s));
        QVERIFY(!manager.task(u"one"_s));
        // Nothing resumes the queue by hand: deleting the paused current task is enough to start
        // the next one.
        QTRY_VERIFY(manager.isInDownloadedIds(u"two"_s));
        QTest::qWait(100); // a late write of the deleted transfer would show now
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!DatabaseHelper::instance().queryAudioByEpisodeId(u"one"_s));
    }

    // Unfinished rows from the database come back in order but stay idle until a task is added;
    // then they run ahead of the new one.
    void restoredTasksStartFirst()
    {
        DownloadTestEnv env;
        MediaTestServer server;
        QVERIFY(server.start());
        const QByteArray a = testContent(3000, 3);
        server.addFile("/media/audio/A.mp3", a);
        server.addFile("/media/audio/B.mp3", testContent(1000, 4));
        server.addFile("/media/audio/D.mp3", testContent(1000, 5));
        // The rows go in before the probe is attached, so that the manager can restore its queue
        // from them.
        for (const QString &id : {u"A"_s, u"B"_s}) {
            LocalAudioBean row = mediaRecord(server, id, u"节目"_s + id);
            row.filePath = DownloadPaths::audioDir() + u"/节目"_s + id + u".mp3"_s;
            DatabaseHelper::instance().insertAudio(row);
        }
        // A has 1200 of its 3000 bytes on disk, while B has a row but no file.
        writeFile(DownloadPaths::audioDir() + u"/节目A.mp3"_s, a.left(1200));
        auto &manager = DownloadManagerService::instance();
        ManagerProbe probe(manager);
        QTest::qWait(50);
        QVERIFY(server.requests().isEmpty()); // the restore starts nothing
        QCoro::waitFor(manager.addTask(mediaRecord(server, u"D"_s, u"节目D"_s)));
        // A has become the current task and so is no longer listed in the queue.
        QCOMPARE(manager.queue(), (QStringList{u"B"_s, u"D"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(manager.isInDownloadedIds(u"D"_s), 10000);
        const auto requests = server.requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests.at(0).path, QByteArray("/media/audio/A.mp3"));
        // The offset equals the length of the partial file. The server sends the remaining 1800
        // bytes, and the final comparison shows that they join without a gap or overlap.
        QCOMPARE(requests.at(0).headers.value("range"), QByteArray("bytes=1200-"));
        QCOMPARE(requests.at(1).path, QByteArray("/media/audio/B.mp3"));
        QCOMPARE(requests.at(2).path, QByteArray("/media/audio/D.mp3"));
        QCOMPARE(readFile(DownloadPaths::audioDir() + u"/节目A.mp3"_s), a);
    }

    void failedTaskCanBeRetried()
    {
        DownloadTestEnv env;
        MediaTestServer server;
        QVERIFY(server.start());
        server.addFile("/media/audio/f.mp3", testContent(2000));
        server.failWithStatus("/media/audio/f.mp3", 500);
        auto &manager = DownloadManagerService::instance();
        ManagerProbe probe(manager);
        QCoro::waitFor(manager.addTask(mediaRecord(server, u"f"_s, u"失败"_s)));
        // A failed task stays in the list, where it can be resumed, but gives up the current slot,
        // as the next check shows.
        QTRY_VERIFY(manager.task(u"f"_s) && manager.task(u"f"_s)->status == DownloadStatus::failed);
        QVERIFY(!manager.currentTask());
        // The test never switches the error off, so the success below depends on the server
        // failing only the earlier attempt.
        manager.resumeTask(u"f"_s);
        QTRY_VERIFY(manager.isInDownloadedIds(u"f"_s));
        QCOMPARE(readFile(DownloadPaths::audioDir() + u"/失败.mp3"_s), testContent(2000));
    }

    // In contrast to a resume on a live connection, the lost connection forces a second request
    // for the rest of the file.
    void resumeAfterTheServerDroppedThePausedLine()
    {
        DownloadTestEnv env;
        MediaTestServer server;
        QVERIFY(server.start());
        server.addGeneratedFile("/media/audio/p.mp3", 200'000);
        server.setThrottle(100'000);
        auto &manager = DownloadManagerService::instance();
        ManagerProbe probe(manager);
        QCoro::waitFor(manager.addTask(mediaRecord(server, u"p"_s, u"暂停"_s)));
        QTRY_VERIFY(manager.currentTask() && manager.currentTask()->downloadedSize > 20'000);
        manager.pauseCurrentTask();
        server.dropOpenConnections(); // the server's idle time-out
        // Resuming before the connection is really closed would test the ordinary resume instead.
        // The extra wait gives the client time to notice the loss.
        QTRY_COMPARE(server.openConnections(), 0);
        QTest::qWait(100);
        manager.resumeTask(u"p"_s);
        server.setThrottle(0);
        QTRY_VERIFY_WITH_TIMEOUT(manager.isInDownloadedIds(u"p"_s), 10000);
        QCOMPARE(server.requests().size(), 2);
        // Only the prefix is checked, because the offset depends on how many bytes arrived before
        // the pause.
        QVERIFY(server.requests().at(1).headers.value("range").startsWith("bytes="));
        QCOMPARE(readFile(DownloadPaths::audioDir() + u"/暂停.mp3"_s), server.contentOf("/media/audio/p.mp3"));
    }
};

// Creates a QCoreApplication, which provides the event loop for the network and timers without
// needing a display.
QTEST_GUILESS_MAIN(TstDownloadQueue)
#include "tst_download_queue.moc"
