// The downloads page: opening a finished download over real files, the view
// model over a real download table, and the page in the app window with a
// running download.
#include "DownloadTestSupport.h"
#include "support/AudioAppRig.h"
#include "support/TaskWait.h"

#include "app/MivoApp.h"
#include "base/AppZone.h"
#include "base/GlobalLoader.h"
#include "base/ToastHost.h"
#include "bean/AudioBean.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "nav/RouteEntry.h"
#include "service/download/DownloadHelper.h"
#include "support/MediaFixtures.h"
#include "support/Recorders.h"
#include "ui/ConfirmDialogs.h"
#include "utils/AppUtils.h"
#include "vm/download/DownloadManagerViewModel.h"
#include "vm/download/DownloadOpening.h"
#include "vm/download/DownloadTaskListModel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Builds the row of a finished download. The sizes are fixed and need not match the file, and the
// file need not exist, which the missing-file cases use. An empty filePath is stored as an empty
// string, not as absent.
LocalAudioBean finished(const QString &id, const QString &filePath, const QString &name = {},
                        const QString &logo = {})
{
    LocalAudioBean b;
    b.episodeId = id;
    b.name = name.isEmpty() ? u"已下载 "_s + id : name;
    b.podcastName = u"节目"_s;
    if (!logo.isEmpty())
        b.logoFullUrl = logo;
    b.pathUrl = u"http://127.0.0.1:1/media/audio/"_s + id + u".mp3"_s;
    b.filePath = filePath;
    b.publishDate = u"2024-05-01T08:00:00"_s;
    b.totalSize = 1048576;
    b.downloadedSize = 1048576;
    b.isDownloaded = 1;
    b.progress = 100;
    return b;
}

// Keeps the order of the rows, so a comparison with a list of ids also checks sorting.
QStringList keys(const QList<LocalAudioBean> &rows)
{
    QStringList ids;
    for (const LocalAudioBean &row : rows)
        ids << row.key();
    return ids;
}

// Searches depth first and returns the first visible match. isVisible() is false below a hidden
// parent too, so an item on a hidden page is passed over. A null root gives null, which lets
// callers poll while the scene is still being built.
QQuickItem *findNamed(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

// Resizes the window and lets the page lay itself out again (the tab view
// moves to its current page with an animation).
void resizeAndSettle(QQuickWindow *window, int width, int height)
{
    window->resize(width, height);
    // The window system applies the new size later, so this waits until the content has the
    // requested width before the pause for the animation.
    QTRY_COMPARE(window->contentItem()->width(), qreal(width));
    QTest::qWait(500);
}

// A button of the dialog on top, once it is open.
QQuickItem *topDialogButton(QQuickWindow *window, const QString &name)
{
    // The navigator knows which overlay is on top, but the clickable item belongs to a popup, so
    // the popup is found through its "route" property. Until that popup has fully opened the
    // result is null, and callers poll this inside QTRY_VERIFY.
    RouteEntry *top = NavigateUtils::instance().navigator()->topOverlay();
    if (!top)
        return nullptr;
    for (QObject *object : window->findChildren<QObject *>()) {
        if (object->inherits("QQuickPopup") && object->property("route").value<QObject *>() == top
            && object->property("opened").toBool())
            return findNamed(object->property("contentItem").value<QQuickItem *>(), name);
    }
    return nullptr;
}

// The player page opens at its top, where its transport row shows; the list
// starts above 0 (its header grew), so it is put back at its beginning, as a
// listener scrolls back up, rather than by content position.
bool onScreen(AudioAppRig &rig, QQuickItem *item)
{
    // An item can be visible and enabled yet scrolled out of the window, where a click would miss
    // it. So the item's centre, in scene coordinates, has to lie inside the window's content.
    const auto shown = [&] {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        return item->isVisible() && item->isEnabled() && rig.window()->contentItem()->contains(centre);
    };
    if (QTest::qWaitFor(shown, 2000))
        return true;
    // Scrolls only when the item did not show by itself within two seconds; it then gets two
    // seconds more.
    if (auto *list = rig.currentPage()->findChild<QQuickItem *>(u"contentList"_s))
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    return QTest::qWaitFor(shown, 2000);
}

// A toast of the audio service's that says playback failed.
bool isPlaybackFailure(const QString &toast)
{
    // Only the start is compared, so a message that goes on with details still counts.
    for (const QString &start : {u"设置音频源失败"_s, u"播放音频时出错"_s, u"播放错误"_s, u"播放失败"_s,
                                 u"切换下一首失败"_s, u"切换上一首失败"_s, u"音频文件不存在"_s})
        if (toast.startsWith(start))
            return true;
    return false;
}

// Clicks the centre through the window, as a real mouse would, so whatever lies on top there gets
// the click. The item must not be null.
void click(QQuickWindow *window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

} // namespace

class TstDownloadPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opening_data();
    void opening();
    void completedRowsAndSelection();
    void deleteSelectedKeepsFiles();
    void shownStateFollowsLatestRecord();
    void pageOpensDownloadsAndDeletesRunningTask();
    void emptyDownloadingTab();
    void downloadedEpisodePlaysFromItsFile();
    void queuedDownloadsPlayFromTheirFiles_data();
    void queuedDownloadsPlayFromTheirFiles();
    void clearedDownloadPlaysFromTheNetwork();

private:
    // Episodes of the stand-in as the player queues them (network addresses).
    static QList<MediaItem> networkItems(StandinServer &server, const QStringList &slugs);
    // Their finished downloads: a file each and its row, as the manager leaves them.
    static QStringList downloadFiles(const QList<MediaItem> &items);
    // Opens 下载管理 → 已完成 and taps the row of the episode.
    static bool tapCompletedRow(AudioAppRig &rig, const QString &episodeId);
};

// Each row is one stored path together with the file that really exists. Most rows change one
// thing against the plain audio row, so a failing row names the rule that broke.
void TstDownloadPage::opening_data()
{
    QTest::addColumn<QString>("stored");     // the stored path; "@" is the current documents folder
    QTest::addColumn<QString>("create");     // the file made below the documents folder, "" for none
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("videoUrl");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("localPath"); // below the documents folder
    QTest::addColumn<QString>("openedVideoUrl"); // "file" for file:// + local path
    using K = DownloadOpening::Kind;
    // With "@" replaced, the stored path is the file itself, so it is used unchanged and the video
    // address stays empty.
    QTest::addRow("audio where stored") << u"@/audio/a.mp3"_s << u"audio/a.mp3"_s << QString() << QString()
                                        << int(K::Audio) << u"audio/a.mp3"_s << QString();
    // The old folder is gone, but the part from the "audio" segment on, audio/x.mp3, exists below
    // the current documents folder, so the path is moved there.
    QTest::addRow("stale folder repaired") << u"/old/install/documents/audio/x.mp3"_s << u"audio/x.mp3"_s
                                           << QString() << QString() << int(K::Audio) << u"audio/x.mp3"_s << QString();
    // With no "audio" segment to start from, only the last segment is kept, and y.mp3 is looked up
    // directly in the documents folder.
    QTest::addRow("stale, no audio segment: last segment") << u"/gone/y.mp3"_s << u"y.mp3"_s << QString() << QString()
                                                           << int(K::Audio) << u"y.mp3"_s << QString();
    QTest::addRow("missing everywhere") << u"/old/documents/audio/gone.mp3"_s << QString() << QString() << QString()
                                        << int(K::Missing) << QString() << QString();
    QTest::addRow("empty path") << QString() << QString() << QString() << QString() << int(K::Missing) << QString()
                                << QString();
    // Joined to the documents folder, audio/../../secret.mp3 leads to the secret.mp3 beside that
    // folder, which opening() creates. The row also puts a secret.mp3 inside the folder, so
    // falling back to the last segment would find a file too; neither may be opened.
    QTest::addRow("dot-dot segment refused") << u"/old/audio/../../secret.mp3"_s << u"secret.mp3"_s << QString()
                                             << QString() << int(K::Missing) << QString() << QString();
    QTest::addRow("mp4 extension") << u"@/audio/m.mp4"_s << u"audio/m.mp4"_s << QString() << QString()
                                   << int(K::Video) << u"audio/m.mp4"_s << u"file"_s;
    // The extension is compared with case, so .MP4 does not make a video.
    QTest::addRow("upper-case MP4 is audio") << u"@/audio/n.MP4"_s << u"audio/n.MP4"_s << QString() << QString()
                                             << int(K::Audio) << u"audio/n.MP4"_s << QString();
    // The folder decides here: the extension is mp3, yet a file below video/ opens as video.
    QTest::addRow("video folder") << u"@/video/v.mp3"_s << u"video/v.mp3"_s << QString() << QString() << int(K::Video)
                                  << u"video/v.mp3"_s << u"file"_s;
    // File and folder are those of an audio; only the record's name makes this one a video.
    QTest::addRow("name") << u"@/audio/c.mp3"_s << u"audio/c.mp3"_s << u"晨帆讲座"_s << QString() << int(K::Video)
                          << u"audio/c.mp3"_s << u"file"_s;
    // An address of spaces does not count as a video address, but it is left in the record as it
    // was.
    QTest::addRow("video url of spaces") << u"@/audio/s.mp3"_s << u"audio/s.mp3"_s << QString() << u"   "_s
                                         << int(K::Audio) << u"audio/s.mp3"_s << u"   "_s;
    // A real video address makes the record a video even though the file is mp3, and it is not
    // replaced by the file's address.
    QTest::addRow("video url kept") << u"@/audio/w.mp3"_s << u"audio/w.mp3"_s << QString()
                                    << u"http://127.0.0.1:1/media/video/w.mp4"_s << int(K::Video) << u"audio/w.mp3"_s
                                    << u"http://127.0.0.1:1/media/video/w.mp4"_s;
}

void TstDownloadPage::opening()
{
    QFETCH(QString, stored);
    QFETCH(QString, create);
    QFETCH(QString, name);
    QFETCH(QString, videoUrl);
    QFETCH(int, kind);
    QFETCH(QString, localPath);
    QFETCH(QString, openedVideoUrl);

    // Everything lies below one temporary folder with the documents folder one level down, so a
    // path that climbs out still ends inside it.
    QTemporaryDir temp;
    const QString documents = temp.filePath(u"documents"_s);
    QVERIFY(QDir().mkpath(documents + u"/audio"_s));
    QVERIFY(QDir().mkpath(documents + u"/video"_s));
    // A file outside the documents folder that a ".." path would reach.
    writeFile(temp.filePath(u"secret.mp3"_s), "secret");
    if (!create.isEmpty())
        writeFile(documents + u'/' + create, "data");

    // Stored paths without "@" pass through unchanged; those are the ones from an old install.
    LocalAudioBean record = finished(u"e1"_s, stored.replace(u"@"_s, documents), name);
    // A null string leaves the field absent, while a string of spaces is set. A test for emptiness
    // would not tell an empty string from a null one.
    if (!videoUrl.isNull())
        record.videoUrl = videoUrl;
    const DownloadOpening opening = DownloadOpening::resolve(record, documents);
    QCOMPARE(int(opening.kind), kind);
    // A missing file has nothing to open, so the two path columns of such a row are not used.
    if (kind == int(DownloadOpening::Kind::Missing))
        return;
    QCOMPARE(opening.localPath, documents + u'/' + localPath);
    // The repaired path also has to be in the returned record, since that record is what gets
    // passed on.
    QCOMPARE(opening.record.filePath.value_or(QString()), opening.localPath);
    const QString expectedUrl = openedVideoUrl == u"file"_s ? u"file://"_s + opening.localPath : openedVideoUrl;
    QCOMPARE(opening.record.videoUrl.value_or(QString()), expectedUrl);
}

// Loads one unfinished and three finished rows through the view model, then checks their order,
// the selection and edit mode.
void TstDownloadPage::completedRowsAndSelection()
{
    DownloadTestEnv env;
    auto &db = DatabaseHelper::instance();
    for (const QString &id : {u"A"_s, u"B"_s, u"C"_s})
        db.insertAudio(finished(id, DownloadPaths::audioDir() + u'/' + id + u".mp3"_s));
    // The same row with isDownloaded at 0, which alone decides that it belongs to the running
    // list.
    db.insertAudio([] {
        LocalAudioBean unfinished = finished(u"U"_s, {});
        unfinished.isDownloaded = 0;
        return unfinished;
    }());

    DownloadManagerViewModel vm;
    QSignalSpy changed(&vm, &DownloadManagerViewModel::changed);
    QCOMPARE(vm.tabTitles(), (QStringList{u"正在下载"_s, u"已完成"_s}));
    vm.start();
    // The rows were inserted as A, B, C and the page shows the newest first. Loading is
    // asynchronous, hence the polling.
    QTRY_COMPARE(keys(vm.completedRows()), (QStringList{u"C"_s, u"B"_s, u"A"_s}));
    QCOMPARE(keys(vm.loadingRows()), QStringList{u"U"_s});

    // Overlapping reloads store the rows once.
    vm.reloadCompleted();
    // The second call comes while the first may still be loading; appending both results would
    // show six rows.
    vm.reloadCompleted();
    QTRY_COMPARE(keys(vm.completedRows()), (QStringList{u"C"_s, u"B"_s, u"A"_s}));

    vm.checkedAll();
    // Selecting all twice neither clears the selection nor adds an id again.
    vm.checkedAll();
    QCOMPARE(vm.selection(), (QStringList{u"C"_s, u"B"_s, u"A"_s}));
    vm.toggleSelection(u"B"_s);
    QCOMPARE(vm.selection(), (QStringList{u"C"_s, u"A"_s}));
    vm.toggleSelection(u"B"_s);
    // A toggled id goes to the end, so the selection keeps the order of choice and not that of the
    // rows: C, A, then B.
    QCOMPARE(vm.selection(), (QStringList{u"C"_s, u"A"_s, u"B"_s}));
    QVERIFY(changed.count() > 0);

    // Edit mode flips only through its action; the tab does not change it.
    vm.changeIsEditValue();
    vm.changeTabIndex(1);
    vm.changeTabIndex(0);
    QVERIFY(vm.isEdit());
    vm.changeIsEditValue();
    QVERIFY(!vm.isEdit());
}

// Deleting from the finished tab removes the rows and the manager's ids but leaves the audio files
// on disk.
void TstDownloadPage::deleteSelectedKeepsFiles()
{
    DownloadTestEnv env;
    auto &db = DatabaseHelper::instance();
    QStringList files;
    for (const QString &id : {u"A"_s, u"B"_s, u"C"_s}) {
        const QString path = DownloadPaths::audioDir() + u'/' + id + u".mp3"_s;
        writeFile(path, "audio");
        files << path;
        db.insertAudio(finished(id, path));
    }
    auto &manager = DownloadManagerService::instance();
    // The manager reads the table in the background when it is first used. The rows had to be
    // inserted before that, and its list of ids is complete only once it is restored.
    QTRY_VERIFY(manager.isRestored());
    QCOMPARE(manager.downloadedEpisodeIds().size(), 3);

    DownloadManagerViewModel vm;
    vm.start();
    QTRY_COMPARE(vm.completedRows().size(), 3);
    vm.changeIsEditValue();
    vm.toggleSelection(u"A"_s);
    vm.toggleSelection(u"missing"_s); // not in the table: stays selected
    vm.toggleSelection(u"C"_s);
    // The selection is A, missing, C. A and C lose their rows and leave the selection; "missing"
    // has no row to delete and stays selected.
    waitTask(vm.deleteAllDownloading());
    QCOMPARE(keys(db.fetchCompletedTasks()), QStringList{u"B"_s});
    QCOMPARE(keys(vm.completedRows()), QStringList{u"B"_s});
    QCOMPARE(vm.selection(), QStringList{u"missing"_s});
    // The manager keeps its own list of downloaded ids, which has to follow the table, or a
    // deleted episode would still count as downloaded.
    QCOMPARE(manager.downloadedEpisodeIds(), QStringList{u"B"_s});
    QVERIFY(vm.isEdit());
    // All three paths are checked, those of the deleted rows included.
    for (const QString &path : std::as_const(files))
        QVERIFY2(QFile::exists(path), qPrintable(path));

    // One row removed by the missing-file path; an unknown id changes nothing.
    waitTask(vm.removeCompletedItem(u"nothing"_s));
    QCOMPARE(vm.completedRows().size(), 1);
    waitTask(vm.removeCompletedItem(u"B"_s));
    QVERIFY(vm.completedRows().isEmpty());
    QVERIFY(manager.downloadedEpisodeIds().isEmpty());
}

// The row of a task shows the latest progress record only when it is its own.
void TstDownloadPage::shownStateFollowsLatestRecord()
{
    DownloadTestEnv env;
    MediaTestServer server;
    QVERIFY(server.start());
    // 400,000 bytes at 40,000 a second take about ten seconds, long enough to look at the running
    // state and to pause it.
    server.addGeneratedFile("/media/audio/slow.mp3", 400'000);
    server.addFile("/media/audio/next.mp3", testContent(1000));
    server.setThrottle(40'000);
    auto &manager = DownloadManagerService::instance();
    DownloadTaskListModel model(manager);
    // Checks the model's signals and indexes on each change and fails the test when they disagree.
    QAbstractItemModelTester tester(&model);
    // The first task added starts at once and the second has to wait, which gives one row of each
    // state.
    waitTask(manager.addTask(mediaRecord(server, u"slow"_s, u"慢"_s)));
    waitTask(manager.addTask(mediaRecord(server, u"next"_s, u"下一个"_s)));
    QTRY_COMPARE(model.count(), 2);
    QVERIFY(model.received());
    const auto value = [&](int row, int role) { return model.data(model.index(row), role); };
    QTRY_COMPARE(value(0, DownloadTaskListModel::ShownStatusRole).toInt(), int(DownloadStatus::downloading));
    QVERIFY(value(0, DownloadTaskListModel::IsLatestRole).toBool());
    QVERIFY(!value(0, DownloadTaskListModel::SpeedTextRole).toString().isEmpty());
    // The latest progress record belongs to "slow". The waiting row therefore shows its own
    // status, no speed and a fraction of 0, and not the other task's figures.
    QCOMPARE(value(1, DownloadTaskListModel::ShownStatusRole).toInt(), int(DownloadStatus::waiting));
    QCOMPARE(value(1, DownloadTaskListModel::SpeedTextRole).toString(), QString());
    QCOMPARE(value(1, DownloadTaskListModel::ShownFractionRole).toDouble(), 0.0);
    QTRY_VERIFY(value(0, DownloadTaskListModel::ShownFractionRole).toDouble() > 0.0);
    // The icon shows what a tap would do: pause for the running task, start for the waiting one.
    QCOMPARE(value(0, DownloadTaskListModel::StateIconRole).toString(), u"images/mine/ic_mine_download_pause.webp"_s);
    QCOMPARE(value(1, DownloadTaskListModel::StateIconRole).toString(), u"images/mine/ic_mine_loading_start.webp"_s);

    // Takes no id and acts on the running task, while resuming names the task.
    manager.pauseCurrentTask();
    QTRY_COMPARE(value(0, DownloadTaskListModel::ShownStatusRole).toInt(), int(DownloadStatus::paused));
    manager.resumeTask(u"slow"_s);
    QTRY_COMPARE(value(0, DownloadTaskListModel::ShownStatusRole).toInt(), int(DownloadStatus::downloading));
    // Both tasks are removed before the function ends, so no transfer is still running when the
    // model, the server and the environment are destroyed.
    waitTask(manager.deleteTask(u"slow"_s));
    waitTask(manager.deleteTask(u"next"_s));
}

// Drives the whole app window with the mouse. The steps build on each other: the row numbers, the
// count of pushes and the depth of the navigator all follow from what was done before.
void TstDownloadPage::pageOpensDownloadsAndDeletesRunningTask()
{
    DownloadTestEnv env;
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // A runtime folder is expected to be open to its owner only.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto &db = DatabaseHelper::instance();
    const QString audio = DownloadPaths::audioDir() + u"/晨间.mp3"_s;
    const QString video = DownloadPaths::videoDir() + u"/讲座.mp4"_s;
    writeFile(audio, "audio");
    writeFile(video, "video");

    MediaTestServer server;
    QVERIFY(server.start());
    // The rows' programme picture, as the grabs show it.
    server.addFile("/media/image/programme.png", MediaFixtures::solidPng(QSize(96, 96), QColor(u"#3f6fd8"_s)));
    const QString logo = server.url("/media/image/programme.png").toString();
    // The list shows the newest row first, so inserting gone, v, a puts the audio at row 0, the
    // video at row 1 and the missing file at row 2. The clicks below depend on this.
    db.insertAudio(finished(u"gone"_s, DownloadPaths::audioDir() + u"/不见了.mp3"_s, u"文件已删除"_s, logo));
    db.insertAudio(finished(u"v"_s, video, u"讲座视频"_s, logo));
    db.insertAudio(finished(u"a"_s, audio, u"晨间音频"_s, logo));

    server.addGeneratedFile("/media/audio/running.mp3", 2'000'000);
    // 2,000,000 bytes at 20,000 a second take about 100 seconds, so the task is still running when
    // the test deletes it at the end.
    server.setThrottle(20'000);
    auto &manager = DownloadManagerService::instance();
    LocalAudioBean running = mediaRecord(server, u"running"_s, u"正在下载的节目"_s);
    running.podcastName = u"节目"_s;
    running.logoFullUrl = logo;
    waitTask(manager.addTask(running));
    const QString partial = manager.task(u"running"_s)->filePath.value_or(QString());
    // Waits until part of the download is on disk; otherwise the later check that the partial file
    // is gone would prove nothing.
    QTRY_VERIFY(QFileInfo(partial).size() > 0);

    MivoApp app;
    QVERIFY(app.run());
    QQuickWindow *window = app.window();
    window->resize(390, 844);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // From here on, a warning that mentions a QML file of the app's resources fails the test.
    QTest::failOnWarning(QRegularExpression(u"qrc:/.*"_s));
    // Has to exist before the first push, because the checks count from it: the downloads page is
    // push 1, the audio page 2 and the video page 3.
    PushRecorder pushes;
    NavigateUtils::instance().navigator()->push(u"/mine/downloadManager"_s);
    QQuickItem *root = window->contentItem();
    QQuickItem *stateIcon = nullptr;
    // The assignment sits inside the polled condition, so the search is repeated until the item
    // exists and the pointer is then ready to use.
    QTRY_VERIFY((stateIcon = findNamed(root, u"stateIcon"_s)));
    QTRY_COMPARE(stateIcon->property("text").toString(), u"pause_circle_outline"_s);

    QTest::qWait(300); // the push transition
    // The pictures go to the working folder for people to look at; no check compares them.
    window->grabWindow().save(u"downloads_running_390.png"_s);
    resizeAndSettle(window, 1280, 800);
    window->grabWindow().save(u"downloads_running_1280.png"_s);
    resizeAndSettle(window, 390, 844);

    // The finished tab: newest row first; edit mode shows the check boxes.
    click(window, findNamed(root, u"tab1"_s));
    QQuickItem *list = nullptr;
    QTRY_VERIFY((list = findNamed(root, u"completedList"_s)));
    QTRY_COMPARE(list->property("count").toInt(), 3);
    click(window, findNamed(root, u"editAction"_s));
    QTRY_VERIFY(findNamed(root, u"editBar"_s));
    QTest::qWait(300);
    window->grabWindow().save(u"downloads_completed_edit_390.png"_s);
    resizeAndSettle(window, 1280, 800);
    window->grabWindow().save(u"downloads_completed_edit_1280.png"_s);
    resizeAndSettle(window, 390, 844);
    // Leaves edit mode again, so that the clicks below open the rows.
    click(window, findNamed(root, u"editAction"_s));

    // The view creates items only for rows near the visible part, so the result can be null for a
    // row far down the list. These three rows fit the window.
    const auto rowAt = [&](int index) {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
        return row;
    };
    // Audio: "/play/audio" with no argument.
    click(window, rowAt(0));
    QTRY_COMPARE(pushes.locations().size(), 2);
    QCOMPARE(pushes.pushes.last().location, u"/play/audio"_s);
    NavigateUtils::instance().pop();
    // Depth 2 is the start page with the downloads page on top.
    QTRY_COMPARE(NavigateUtils::instance().navigator()->depth(), 2);
    // The stack is busy while a page slides; the next click has to wait until the list is back in
    // place.
    QTRY_VERIFY(!window->findChild<QQuickItem *>(u"pageStack"_s)->property("busy").toBool());

    // Video: the video page pushed directly with the record and the local path.
    click(window, rowAt(1));
    QTRY_COMPARE(pushes.pushes.size(), 3);
    // The argument is a map with the episode under "data" and the file under "localPath". The
    // episode's first attachment must also point at the file, so that no part of it still leads to
    // the network.
    const QVariantMap argument = pushes.pushes.last().argument.toMap();
    QCOMPARE(pushes.pushes.last().entry->pageName(), u"VideoPlayingPage"_s);
    QCOMPARE(argument.value(u"localPath"_s).toString(), video);
    const AudioBean episode = argument.value(u"data"_s).value<AudioBean>();
    QCOMPARE(episode.episodeType, EpisodeTypeEnum::video);
    QCOMPARE(episode.attachments.value(0).fullUrl.value_or(QString()), u"file://"_s + video);
    NavigateUtils::instance().pop();
    QTRY_COMPARE(NavigateUtils::instance().navigator()->depth(), 2);
    QTRY_VERIFY(!window->findChild<QQuickItem *>(u"pageStack"_s)->property("busy").toBool());

    // Missing file: the dialog, then "删除" removes the row.
    click(window, rowAt(2));
    QQuickItem *confirm = nullptr;
    QTRY_VERIFY((confirm = topDialogButton(window, u"confirmButton"_s)));
    QTest::qWait(200);
    click(window, confirm);
    // Only the row of the missing file goes: three rows become two, and the dialog has to close as
    // well.
    QTRY_COMPARE(list->property("count").toInt(), 2);
    QTRY_VERIFY(NavigateUtils::instance().navigator()->overlays().isEmpty());
    QTest::qWait(400); // the dialog's closing transition still takes clicks
    QCOMPARE(keys(db.fetchCompletedTasks()).contains(u"gone"_s), false);

    // Long press on the running task, confirm: task, partial file and row gone.
    click(window, findNamed(root, u"tab0"_s));
    QQuickItem *taskList = nullptr;
    QTRY_VERIFY((taskList = findNamed(root, u"taskList"_s)));
    QTRY_VERIFY(taskList->property("count").toInt() == 1);
    QTest::qWait(500); // the tab view's move to the first tab
    QQuickItem *taskRow = nullptr;
    QMetaObject::invokeMethod(taskList, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, taskRow), Q_ARG(int, 0));
    QVERIFY(taskRow);
    // A point near the row's left edge instead of its centre, given in window coordinates.
    const QPoint pressAt = taskRow->mapToScene(QPointF(40, 60)).toPoint();
    // The button stays down until the dialog has opened, since holding it is the gesture. It is
    // released only afterwards, at the same point.
    QTest::mousePress(window, Qt::LeftButton, {}, pressAt);
    QTRY_VERIFY((confirm = topDialogButton(window, u"confirmButton"_s)));
    QTest::mouseRelease(window, Qt::LeftButton, {}, pressAt);
    QTest::qWait(200);
    click(window, confirm);
    QTRY_COMPARE(taskList->property("count").toInt(), 0);
    // The file is removed in the background, so its absence is polled after the row has gone from
    // the list.
    QTRY_VERIFY(!QFile::exists(partial));
    QVERIFY(db.fetchIncompleteTasks().isEmpty());
}

// Nothing downloading: the tab says so instead of staying blank.
void TstDownloadPage::emptyDownloadingTab()
{
    DownloadTestEnv env;
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    MivoApp app;
    QVERIFY(app.run());
    QQuickWindow *window = app.window();
    window->resize(390, 844);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::failOnWarning(QRegularExpression(u"qrc:/.*"_s));
    NavigateUtils::instance().navigator()->push(u"/mine/downloadManager"_s);
    QQuickItem *root = window->contentItem();
    QQuickItem *empty = nullptr;
    QTRY_VERIFY((empty = findNamed(root, u"tasksEmpty"_s)));
    QCOMPARE(empty->property("text").toString(), u"暂无下载任务"_s);
    // The list itself is still there with no rows; the text is shown in addition to it.
    QCOMPARE(findNamed(root, u"taskList"_s)->property("count").toInt(), 0);
    QTest::qWait(300); // the push transition
    window->grabWindow().save(u"downloads_empty_390.png"_s);
    resizeAndSettle(window, 1280, 800);
    window->grabWindow().save(u"downloads_empty_1280.png"_s);
}

// An episode loaded from the network, then downloaded; with the server gone,
// its row in the finished tab plays the file, not the address loaded before.
void TstDownloadPage::downloadedEpisodePlaysFromItsFile()
{
    DownloadTestEnv env; // no manager or database of an earlier case
    AudioAppRig rig;
    QVERIFY(rig.start());
    failOnAnyWarning();
    const QString id = StandinServer::seedId(u"episode/1/2"_s);
    const StandinServer::Reply answer = rig.server.get(u"/api/podcast-management/episode/flutter/"_s + id);
    QCOMPARE(answer.status, 200);
    const MediaItem fromNetwork = AppUtils::convertAudioBeanToMediaItemBean(AudioBean::fromJson(answer.json().toObject()));
    // The premise of the test: the item's id is its network address at this point. After the
    // download, the same episode is known by its file path.
    QVERIFY(AudioPlayerService::isNetworkId(fromNetwork.id));
    AudioPlayerService *service = rig.audio->service;
    auto loaded = startTask(service->playMediaItemWithCurrentDuration(fromNetwork, 0));
    // The audio service runs on a clock that only the test moves, so waiting on the task alone
    // would not finish it; runUntil() drives both.
    QVERIFY(rig.audio->runUntil(loaded, 5000));
    QCOMPARE(service->queue().size(), 1);
    QCOMPARE(rig.audio->player->sources().value(0), QUrl(fromNetwork.id));

    // The player's download button, then the server goes away.
    auto &manager = DownloadManagerService::instance();
    DownloadHelper::instance().downloadFromMediaItem(fromNetwork);
    // The task has left the manager and the row is marked finished. The lookup comes first in the
    // condition because its result may be absent and must not be read then.
    QTRY_VERIFY_WITH_TIMEOUT(!manager.task(id) && DatabaseHelper::instance().queryAudioByEpisodeId(id)
                                 && DatabaseHelper::instance().queryAudioByEpisodeId(id)->isDownloaded == 1,
                             15000);
    const QString file = DatabaseHelper::instance().queryAudioByEpisodeId(id)->filePath.value_or(QString());
    QVERIFY(QFileInfo(file).size() > 0);
    // With the server gone, playback that still used the network address could not succeed.
    rig.server.stop();

    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    QVERIFY(rig.open(u"/mine/downloadManager"_s));
    QQuickItem *root = rig.window()->contentItem();
    click(rig.window(), findNamed(root, u"tab1"_s));
    QQuickItem *list = nullptr;
    QTRY_VERIFY((list = findNamed(root, u"completedList"_s)));
    QTRY_COMPARE(list->property("count").toInt(), 1);
    QTest::qWait(300); // the tab view's move
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 0));
    QVERIFY(row);
    click(rig.window(), row);
    QTRY_VERIFY(rig.currentRoute() && rig.currentRoute()->location() == u"/play/audio"_s);
    // The service's own clock moves by hand.
    const auto playing = [&] {
        // Each poll moves the clock by 20, so the service's timers advance while the condition is
        // being waited for.
        rig.audio->clock.advance(20);
        return service->currentMediaItem() && service->currentMediaItem()->id == file && rig.audio->player->playing();
    };
    QTRY_VERIFY_WITH_TIMEOUT(playing(), 10000);
    const int index = rig.audio->player->currentIndex().value_or(-1);
    QVERIFY(index >= 0);
    // The address is checked in both places where the old one could survive: the player's sources
    // and, below, the service's queue.
    QCOMPARE(rig.audio->player->sources().value(index), QUrl::fromLocalFile(file));
    QCOMPARE(service->queue().value(index).id, file);
    for (const QList<QVariant> &toast : std::as_const(toasts))
        QVERIFY2(!toast.at(0).toString().startsWith(u"设置音频源失败"_s), qPrintable(toast.at(0).toString()));
    rig.stop();
}

// Asks the server for each episode in turn and keeps the order of the slugs, so an index into the
// result is also an index into the queue. The server must still be running.
QList<MediaItem> TstDownloadPage::networkItems(StandinServer &server, const QStringList &slugs)
{
    QList<MediaItem> items;
    for (const QString &slug : slugs) {
        const StandinServer::Reply answer =
            server.get(u"/api/podcast-management/episode/flutter/"_s + StandinServer::seedId(slug));
        items << AppUtils::convertAudioBeanToMediaItemBean(AudioBean::fromJson(answer.json().toObject()));
    }
    return items;
}

// Puts finished downloads in place directly, without a transfer. A file that can't be written
// gives an empty list, which the callers catch by checking its size.
QStringList TstDownloadPage::downloadFiles(const QList<MediaItem> &items)
{
    QStringList files;
    QDir().mkpath(DownloadPaths::audioDir());
    for (const MediaItem &item : items) {
        const QString id = episodeIdOf(item);
        const QString file = DownloadPaths::audioDir() + u'/' + id + u".mp3"_s;
        QFile out(file);
        // The bytes are not audio. That is enough because the rig's player is a fake one.
        if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray(4096, 'x')) != 4096)
            return {};
        out.close();
        LocalAudioBean row = finished(id, file, item.title);
        // The row keeps the network address it came from beside the local path.
        row.pathUrl = item.id;
        DatabaseHelper::instance().insertAudio(row);
        files << file;
    }
    return files;
}

// Returns true only once the player page is the current route. A page that doesn't open, a list
// that stays empty and an episode that isn't listed all give false.
bool TstDownloadPage::tapCompletedRow(AudioAppRig &rig, const QString &episodeId)
{
    if (!rig.open(u"/mine/downloadManager"_s))
        return false;
    QQuickItem *root = rig.window()->contentItem();
    click(rig.window(), findNamed(root, u"tab1"_s));
    QQuickItem *list = nullptr;
    if (!QTest::qWaitFor([&] { return (list = findNamed(root, u"completedList"_s)) && list->property("count").toInt() > 0; }))
        return false;
    QTest::qWait(300); // the tab view's move
    // Rows are matched by episode id and not by position, so callers need not know the order. A
    // row that has no item yet is skipped.
    for (int i = 0; i < list->property("count").toInt(); ++i) {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
        if (row && row->property("episodeId").toString() == episodeId) {
            click(rig.window(), row);
            return QTest::qWaitFor(
                [&] { return rig.currentRoute() && rig.currentRoute()->location() == u"/play/audio"_s; });
        }
    }
    return false;
}

// Three ways to reach the second episode, each starting at a different place: the player itself,
// the page's button and the service's own call.
void TstDownloadPage::queuedDownloadsPlayFromTheirFiles_data()
{
    QTest::addColumn<QString>("move"); // how the second episode becomes current
    QTest::addRow("the first ends") << u"end"_s;
    QTest::addRow("the player's next button") << u"next"_s;
    // What the desktop's Next (MPRIS) asks of the audio service.
    QTest::addRow("the desktop's next") << u"desktop"_s;
}

// Two episodes queued from the network, both downloaded since; the server
// goes away and the first is opened from 已完成. However the second becomes
// current, it plays from its file: no network address is loaded, no error.
void TstDownloadPage::queuedDownloadsPlayFromTheirFiles()
{
    QFETCH(QString, move);
    DownloadTestEnv env;
    AudioAppRig rig;
    QVERIFY(rig.start());
    failOnAnyWarning();
    AudioPlayerService *service = rig.audio->service;
    FakeMediaPlayer *player = rig.audio->player;
    const QList<MediaItem> items = networkItems(rig.server, {u"episode/1/1"_s, u"episode/1/2"_s});
    QCOMPARE(items.size(), 2);
    // The queue is built before the files exist, so both entries start with network addresses.
    // This makes the first load a network one, which the last checks allow for.
    auto queued = startTask(service->playNewQueue(items, 0));
    QVERIFY(rig.audio->runUntil(queued, 5000));
    const QStringList files = downloadFiles(items);
    QCOMPARE(files.size(), 2);
    rig.server.stop();

    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    // The number of loads before the step being tested. The condition below reads it by reference,
    // so setting it again prepares the same condition for the next step.
    qsizetype loads = player->loadedSources().size();
    // The entry is current once a new load of it has ended and it plays.
    const auto current = [&](int entry) {
        rig.audio->clock.advance(20);
        // The index alone is not enough: it may be right before the load has ended, or left over
        // from an earlier one. A load beyond the noted number, a player that is no longer loading
        // and the matching episode id together rule that out.
        return player->loadedSources().size() > loads && player->currentIndex() == entry && !player->isLoading()
               && player->playing() && service->currentMediaItem()
               && episodeIdOf(*service->currentMediaItem()) == episodeIdOf(items.at(entry));
    };
    QVERIFY(tapCompletedRow(rig, episodeIdOf(items.at(0))));
    QTRY_VERIFY_WITH_TIMEOUT(current(0), 10000);
    QCOMPARE(player->loadedSources().constLast(), QUrl::fromLocalFile(files.at(0)));
    QTRY_VERIFY(!GlobalLoader::instance().isShowing()); // its box takes the clicks
    // Without a new starting number, the load of the first episode would already count as the new
    // load for the second.
    loads = player->loadedSources().size();

    if (move == u"end"_s) {
        // Lets the fake player report the end of the item, so the service moves on without any
        // click.
        player->finishItem();
    } else if (move == u"next"_s) {
        QTRY_VERIFY(rig.settled() && rig.currentPage()->objectName() == u"audioPlayingPage"_s);
        QQuickItem *next = PageRig::visibleItem(rig.currentPage(), u"nextButton"_s);
        QVERIFY(next);
        QVERIFY(onScreen(rig, next));
        rig.click(next);
    } else {
        // Started without waiting: the polling below moves the clock that the call needs to
        // finish.
        AppZone::spawn(service->skipToNext());
    }
    QTRY_VERIFY_WITH_TIMEOUT(current(1), 10000);
    QCOMPARE(service->currentMediaItem()->id, files.at(1));
    QCOMPARE(player->loadedSources().constLast(), QUrl::fromLocalFile(files.at(1)));
    // The first load came from the network queue at the start. Every load after it has to be a
    // local file, including any made and dropped on the way.
    for (const QUrl &loaded : player->loadedSources().mid(1))
        QVERIFY2(loaded.isLocalFile(), qPrintable(loaded.toString()));
    QCOMPARE(service->queue().value(1).id, files.at(1));
    QVERIFY(!service->currentLoadingError());
    // The pages' own requests fail with the server away; playback says nothing.
    for (const QList<QVariant> &toast : std::as_const(toasts))
        QVERIFY2(!isPlaybackFailure(toast.at(0).toString()), qPrintable(toast.at(0).toString()));
    rig.stop();
}

// A downloaded episode queued from its file, then 设置 → 清空 (which deletes
// the downloads): ⏮ back to it plays its network address, with no error, and
// 已完成 says it is empty.
void TstDownloadPage::clearedDownloadPlaysFromTheNetwork()
{
    DownloadTestEnv env;
    AudioAppRig rig;
    QVERIFY(rig.start());
    failOnAnyWarning();
    AudioPlayerService *service = rig.audio->service;
    FakeMediaPlayer *player = rig.audio->player;
    const QList<MediaItem> items = networkItems(rig.server, {u"episode/1/1"_s, u"episode/1/2"_s});
    QCOMPARE(items.size(), 2);
    // Only the first episode gets a file; the second stays a network item, so the queue holds one
    // of each.
    const QStringList files = downloadFiles({items.at(0)});
    QCOMPARE(files.size(), 1);
    // The first from 已完成 (its file), the second after it.
    QVERIFY(tapCompletedRow(rig, episodeIdOf(items.at(0))));
    QTRY_VERIFY(service->currentMediaItem() && service->currentMediaItem()->id == files.at(0));
    // Puts the second episode at index 1, behind the first, and makes it current. The cleared
    // download is then not the one playing.
    auto second = startTask(service->playMediaItemWithCurrentDuration(items.at(1), 0, 1));
    QVERIFY(rig.audio->runUntil(second, 5000));
    QCOMPARE(service->queue().size(), 2);
    QCOMPARE(service->queue().at(0).id, files.at(0));
    QCOMPARE(player->currentIndex(), 1);

    // 设置 → 清空 → 确认.
    ToastSpy toastsDuring;
    QVERIFY(rig.open(u"/mine/setting"_s));
    QQuickItem *clean = PageRig::visibleItem(rig.currentPage(), u"cleanRow"_s);
    QVERIFY(clean);
    rig.click(PageRig::visibleItem(clean, u"rowAction"_s));
    QVERIFY(PageRig::answerDialog(ConfirmDialogs::kCleanTipsQml, true));
    QTRY_VERIFY_WITH_TIMEOUT(toastsDuring.texts().contains(u"缓存清理成功"_s), 10000);
    QVERIFY(!QFile::exists(files.at(0)));
    // Deleting the file is not enough: the queue entry still carried the file's path, so it has to
    // go back to the network address before the episode can play again.
    QTRY_COMPARE(service->queue().at(0).id, items.at(0).id);

    // Back on the player, ⏮.
    ToastSpy toasts;
    QVERIFY(rig.open(u"/play/audio"_s));
    QTRY_VERIFY(!GlobalLoader::instance().isShowing()); // its box takes the clicks
    QTRY_VERIFY(rig.settled() && rig.currentPage()->objectName() == u"audioPlayingPage"_s);
    // Taken before the click, so that only a load caused by the previous button counts.
    const qsizetype loads = player->loadedSources().size();
    QQuickItem *previous = PageRig::visibleItem(rig.currentPage(), u"previousButton"_s);
    QVERIFY(previous);
    QVERIFY(onScreen(rig, previous));
    rig.click(previous);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // The lambda is called inside the polled expression, so it runs again on each try and
            // moves the clock every time.
            rig.audio->clock.advance(20);
            return player->loadedSources().size() > loads && player->currentIndex() == 0 && !player->isLoading()
                   && player->playing() && service->currentMediaItem()
                   && episodeIdOf(*service->currentMediaItem()) == episodeIdOf(items.at(0));
        }(),
        10000);
    // The episode plays from its network address, for which the server is still running in this
    // test.
    QCOMPARE(player->loadedSources().constLast(), QUrl(items.at(0).id));
    QVERIFY(!service->currentLoadingError());
    for (const QString &toast : toasts.texts())
        QVERIFY2(!isPlaybackFailure(toast), qPrintable(toast));

    // 已完成 is empty, and says so.
    QVERIFY(rig.open(u"/mine/downloadManager"_s));
    // The page is opened anew after the clearing, so its list is read from a table that no longer
    // has the row.
    QQuickItem *root = rig.window()->contentItem();
    click(rig.window(), findNamed(root, u"tab1"_s));
    QQuickItem *empty = nullptr;
    QTRY_VERIFY((empty = findNamed(root, u"completedEmpty"_s)));
    QCOMPARE(empty->property("text").toString(), u"暂无已完成的下载"_s);
    QTest::qWait(300); // the tab view's move
    rig.window()->grabWindow().save(u"downloads_completed_empty_390.png"_s);
    rig.stop();
}

// The pages need a window and real input events, so this program gets a full GUI application.
QTEST_MAIN(TstDownloadPage)
#include "tst_download_page.moc"
