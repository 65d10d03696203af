/*
 * Checks how the download manager rebuilds its task list from the audio table when it starts, and
 * how a list model follows that list. Each test creates a DownloadTestEnv first. Those that need
 * stored data write it next and only then call DownloadManagerService::instance(), because the
 * restore reads what is in the database at that point. Lists and progress reach listeners through
 * streams, so the checks on them spin the event loop instead of reading at once.
 */
#include "DownloadTestEnv.h"

#include "service/download/DownloadPaths.h"
#include "support/LogCapture.h"
#include "vm/download/DownloadTaskListModel.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Without a name the title comes from the id: row(A, 0) is stored as "节目 A.mp3" in the audio
// folder. Calling it again with the same arguments gives the same path, which restore() uses to
// find the file.
LocalAudioBean row(const QString &id, qint64 isDownloaded, const QString &name = {})
{
    LocalAudioBean b;
    b.episodeId = id;
    b.name = name.isEmpty() ? u"节目 "_s + id : name;
    b.pathUrl = u"http://127.0.0.1:1/media/audio/"_s + id + u".mp3"_s;
    b.filePath = DownloadPaths::audioDir() + u'/' + *b.name + u".mp3"_s;
    b.isDownloaded = isDownloaded;
    b.progress = isDownloaded ? 100 : 10;
    return b;
}

QStringList idsOf(const QList<DownloadManagerService::Task> &tasks)
{
    QStringList ids;
    for (const auto &t : tasks)
        ids << t->key();
    return ids;
}

// Records what the manager publishes, as a page would.
struct ListRecorder : QObject
{
    // One entry per publication, so the size counts publications and an empty list still counts as
    // one.
    QList<QList<DownloadManagerService::Task>> lists;
    explicit ListRecorder(DownloadManagerService &m)
    {
        m.tasksStream().listen(this, [this](const QList<DownloadManagerService::Task> &l) { lists << l; });
    }
};

} // namespace

// QTest runs each private slot as a test, in the order of declaration.
class TstDownloadTaskList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restore()
    {
        DownloadTestEnv env;
        auto &db = DatabaseHelper::instance();
        // The finished row C sits between the two unfinished ones, so the expected A, B shows both
        // that finished rows are left out and that table order is kept.
        db.insertAudio(row(u"A"_s, 0));
        db.insertAudio(row(u"C"_s, 1));
        db.insertAudio(row(u"B"_s, 0));
        QFile partial(row(u"A"_s, 0).filePath.value());
        QVERIFY(partial.open(QIODevice::WriteOnly));
        partial.write(QByteArray(1000, 'x'));
        // Closing flushes the 1000 bytes; the size check further down reads them from disk.
        partial.close();

        auto &manager = DownloadManagerService::instance();
        QVERIFY(manager.isRestored());
        // The recorder attaches after the restore has ended and must still get the list, once.
        ListRecorder recorder(manager);
        QTRY_COMPARE(recorder.lists.size(), 1);
        const auto first = recorder.lists.first();
        QCOMPARE(idsOf(first), (QStringList{u"A"_s, u"B"_s}));
        for (const auto &t : first) {
            // Restored tasks wait: none becomes the current task until something starts it.
            QVERIFY(t->status == DownloadStatus::waiting);
            QCOMPARE(t->speed, u"0 KB/s"_s);
        }
        // The published list, the map and the queue share the records.
        QCOMPARE(first.at(0).get(), manager.task(u"A"_s).get());
        QCOMPARE(manager.queue(), (QStringList{u"A"_s, u"B"_s}));
        QVERIFY(!manager.currentTask());
        QCOMPARE(manager.downloadedEpisodeIds(), QStringList{u"C"_s});
        // A path inside the app's folder is kept, so the partial file resumes.
        QCOMPARE(manager.task(u"A"_s)->filePath, row(u"A"_s, 0).filePath);
        QCOMPARE(QFileInfo(*manager.task(u"A"_s)->filePath).size(), 1000);

        QVERIFY(QCoro::waitFor(manager.isTaskDownloaded(u"C"_s)));
        QVERIFY(!QCoro::waitFor(manager.isTaskDownloaded(u"A"_s)));
        // An unknown id is answered with false, just like an unfinished one.
        QVERIFY(!QCoro::waitFor(manager.isTaskDownloaded(u"nope"_s)));

        // Fetching returns the same tasks and also publishes them again, hence the second recorded
        // list.
        const auto fetched = QCoro::waitFor(manager.fetchTasks());
        QCOMPARE(idsOf(fetched), (QStringList{u"A"_s, u"B"_s}));
        QTRY_COMPARE(recorder.lists.size(), 2);
    }

    void emptyDatabase()
    {
        DownloadTestEnv env;
        auto &manager = DownloadManagerService::instance();
        ListRecorder recorder(manager);
        // An empty table still publishes, with an empty list, so a page can tell "nothing there"
        // from "not loaded yet".
        QTRY_COMPARE(recorder.lists.size(), 1);
        QVERIFY(recorder.lists.first().isEmpty());
        QVERIFY(manager.downloadedEpisodeIds().isEmpty());
        QVERIFY(manager.queue().isEmpty());
    }

    void duplicateAndMissingIds()
    {
        DownloadTestEnv env;
        auto &db = DatabaseHelper::instance();
        db.insertAudio(row(u"A"_s, 0, u"first"_s));
        LocalAudioBean noId = row(u"x"_s, 0, u"无编号"_s);
        // The id is cleared after row() has built the address from it; the row still has to become
        // a task of its own.
        noId.episodeId.reset();
        db.insertAudio(noId);
        db.insertAudio(row(u"A"_s, 0, u"second"_s));
        auto &manager = DownloadManagerService::instance();
        // Three rows give two tasks: the repeated A keeps its first place in the list but takes
        // its data from the second row.
        QCOMPARE(idsOf(manager.tasks()), (QStringList{u"A"_s, u""_s}));
        QCOMPARE(manager.task(u"A"_s)->name, u"second"_s); // the later row wins
        QCOMPARE(manager.task(u""_s)->name, u"无编号"_s);
        QCOMPARE(manager.queue(), (QStringList{u"A"_s, u""_s})); // A queued once
    }

    void unreadableDatabase()
    {
        DownloadTestEnv env;
        const QString path = DatabaseHelper::instance().databasePath();
        // QFile::open() does not create missing folders, so the database folder is made by hand.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, '\x5a'));
        junk.close();

        // The capture has to exist before instance(), since the error is logged during the
        // restore.
        LogCapture log;
        auto &manager = DownloadManagerService::instance();
        QVERIFY(log.containsPart(u"mainErr:"_s));
        // A failed restore still counts as finished, but the stream stays without a value, unlike
        // with an empty table.
        QVERIFY(manager.isRestored());
        ListRecorder recorder(manager);
        QTest::qWait(50); // a publication would be queued by now
        QVERIFY(recorder.lists.isEmpty());
        QVERIFY(!manager.tasksStream().hasValue());
    }

    void restoredPathOutsideIsMovedIn()
    {
        DownloadTestEnv env;
        LocalAudioBean foreign = row(u"F"_s, 0, u"x"_s);
        foreign.filePath = u"/tmp/elsewhere/x.mp3"_s;
        // These 500 bytes belong to the old path. Once the path changes, the count must drop to 0,
        // or a resume would start at 500 in a file that is not there.
        foreign.downloadedSize = 500;
        DatabaseHelper::instance().insertAudio(foreign);
        LocalAudioBean video = row(u"V"_s, 0, u"片"_s);
        video.videoUrl = u"http://127.0.0.1:1/media/video/V.mp4"_s;
        // The text begins with the audio folder, yet the ".." parts climb out of it, so comparing
        // prefixes alone would accept it. Having a videoUrl, the row must end up in the video
        // folder.
        video.filePath = DownloadPaths::audioDir() + u"/../../../escape.mp4"_s;
        DatabaseHelper::instance().insertAudio(video);

        auto &manager = DownloadManagerService::instance();
        const QString moved = *manager.task(u"F"_s)->filePath;
        QCOMPARE(moved, DownloadPaths::audioDir() + u"/x.mp3"_s);
        QCOMPARE(manager.task(u"F"_s)->downloadedSize, 0);
        QCOMPARE(*manager.task(u"V"_s)->filePath, DownloadPaths::videoDir() + u"/片.mp4"_s);
        QVERIFY(moved.startsWith(env.root()));
        // The table follows, so the next start finds the same path.
        QCOMPARE(DatabaseHelper::instance().queryAudioByEpisodeId(u"F"_s)->filePath, std::optional(moved));
    }

    void listModel()
    {
        DownloadTestEnv env;
        DatabaseHelper::instance().insertAudio(row(u"A"_s, 0));
        DatabaseHelper::instance().insertAudio(row(u"B"_s, 0));
        auto &manager = DownloadManagerService::instance();
        DownloadTaskListModel model(manager);
        // The tester listens to the model from here on and reports broken model rules as test
        // failures.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_COMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(1), DownloadTaskListModel::EpisodeIdRole).toString(), u"B"_s);
        QCOMPARE(model.data(model.index(0), DownloadTaskListModel::SpeedRole).toString(), u"0 KB/s"_s);
        QVERIFY(model.data(model.index(0), DownloadTaskListModel::StatusRole).value<DownloadStatus>()
                == DownloadStatus::waiting);

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Changing the shared record tells nobody; adding it to the progress stream is what makes
        // the model emit dataChanged.
        manager.task(u"B"_s)->progress = 40;
        manager.progressStream().add(manager.task(u"B"_s));
        // wait() counts only signals emitted after it is entered, so this relies on the stream
        // delivering from the event loop and not inside add().
        QVERIFY(changed.wait());
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 1);
        QCOMPARE(model.data(model.index(1), DownloadTaskListModel::ProgressRole).toLongLong(), 40);
    }

    void downloadedIdsStayFreeOfRepeats()
    {
        DownloadTestEnv env;
        auto &manager = DownloadManagerService::instance();
        QSignalSpy spy(&manager, &DownloadManagerService::downloadedEpisodeIdsChanged);
        manager.appendDownloadedId(u"A"_s);
        manager.appendDownloadedId(u"A"_s);
        QCOMPARE(manager.downloadedEpisodeIds(), QStringList{u"A"_s});
        QVERIFY(manager.removeDownloadedId(u"A"_s));
        QVERIFY(!manager.isInDownloadedIds(u"A"_s));
        QVERIFY(!manager.removeDownloadedId(u"A"_s));
        // Four calls, two signals: the first append and the first removal. The repeats change
        // nothing and stay silent.
        QCOMPARE(spy.size(), 2);
    }
};

// Supplies a main() with a QCoreApplication: no display is needed, but the QTRY checks have an
// event loop to spin.
QTEST_GUILESS_MAIN(TstDownloadTaskList)
#include "tst_download_task_list.moc"
