#pragma once

#include "base/ValueSubject.h"
#include "bean/LocalAudioBean.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class DownloadTransfer;
class QNetworkAccessManager;
class QQmlEngine;
class QJSEngine;

// The single download manager. It keeps every unfinished download as a task
// (episode id -> record, in insertion order), restores the unfinished rows of
// the table as waiting tasks once it is created (see isRestored), and
// publishes the task list and per-task progress. The map, the current task
// and the published lists share the same record objects, so a status change
// is seen everywhere.
class DownloadManagerService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList downloadedEpisodeIds READ downloadedEpisodeIds NOTIFY downloadedEpisodeIdsChanged)

public:
    using Task = std::shared_ptr<LocalAudioBean>;

    static DownloadManagerService &instance();
    static DownloadManagerService *create(QQmlEngine *, QJSEngine *);
    // Drops the instance so the next instance() builds a fresh one (tests
    // switch data folders between cases).
    static void resetInstanceForTests();

    ~DownloadManagerService() override;

    ValueSubject<QList<Task>> &tasksStream() { return m_tasksSubject; }
    ValueSubject<Task> &progressStream() { return m_progressSubject; }

    // After the restore: restores again when the map is empty, publishes and
    // returns the task list.
    QCoro::Task<QList<Task>> fetchTasks();
    // From the table, not from the downloaded ids; a database failure throws.
    QCoro::Task<bool> isTaskDownloaded(QString episodeId);

    // The restore started by the constructor has ended (well or not). It
    // runs once the window has drawn its first frame (at once outside
    // start-up); resumeTask, deleteTask and addTask made before then are
    // carried out after it, in the order they were made.
    bool isRestored() const { return m_restoreDone; }
    QCoro::Task<> waitUntilRestored();

    QList<Task> tasks() const;
    Task task(const QString &episodeId) const { return m_tasks.value(episodeId); }
    Task currentTask() const { return m_current; }
    QStringList queue() const { return m_queue; }

    // Episodes counted as downloaded or in the download list.
    QStringList downloadedEpisodeIds() const { return m_downloadedIds; }
    bool isInDownloadedIds(const QString &episodeId) const { return m_downloadedIds.contains(episodeId); }
    void appendDownloadedId(const QString &episodeId);
    // Removes the first occurrence; false when the id is not there.
    bool removeDownloadedId(const QString &episodeId);
    // The episode's download row has gone (by any path): its id leaves the
    // list and the players of downloaded files are told (DownloadsChangedEvent).
    void forgetDownload(const QString &episodeId);

    // Accepts a new download: refused (log only) when the episode is already
    // downloaded or already a task; otherwise the row is written, the task
    // queued and the queue head started when nothing is current. Waits for
    // the restore first, so a new row is never restored a second time.
    QCoro::Task<> addTask(LocalAudioBean record);
    // Pauses the current task when it is downloading; it stays current.
    Q_INVOKABLE void pauseCurrentTask();
    // A paused task goes on; a waiting one starts when nothing is current; a
    // failed one is queued again.
    Q_INVOKABLE void resumeTask(const QString &episodeId);
    // Ends the task's transfer, deletes its file (inside the app's folders
    // only) and its rows; the next task starts when it was current.
    QCoro::Task<> deleteTask(QString episodeId);
    Q_INVOKABLE void deleteTaskLater(const QString &episodeId);
    // Clearing the cache deletes the download files (deleteFiles does): the
    // running transfer is stopped first, then every task and every finished
    // row whose file is no longer on disk leaves the table and the lists, so
    // a new download of the episode starts from zero.
    QCoro::Task<> clearWithFiles(std::function<void()> deleteFiles);
    static QCoro::Task<> ensureDirectoryExists(QString path);

    // The play record of a download: {"EpisodeId", "albumId", "playType": 2}.
    QCoro::Task<> addPlayRecordToServer(LocalAudioBean record);
    using PlayRecordSender = std::function<QCoro::Task<>(QVariantMap body)>;
    // Tests put a recorder in; an empty one restores the play record repository.
    void setPlayRecordSender(PlayRecordSender sender);

    // percent = downloaded / total * 100 in floating point, truncated; 0 while
    // the total is unknown.
    static int progressPercent(qint64 downloaded, qint64 total);

    // A paused transfer stops reading once this many bytes wait in the reply,
    // and TCP then holds the server back.
    void setReadBufferSize(qint64 bytes) { m_readBufferSize = bytes; }
    qint64 readBufferSize() const { return m_readBufferSize; }
    // Bytes waiting in the current reply (0 without one).
    qint64 currentReplyBufferedBytes() const;

Q_SIGNALS:
    void restored();
    void downloadedEpisodeIdsChanged();

private:
    explicit DownloadManagerService(QObject *parent = nullptr);

    QCoro::Task<> restoreAfterFirstFrame();
    QCoro::Task<QList<Task>> loadTasks();
    QCoro::Task<> initializeTasks();
    QCoro::Task<> resumeWhenRestored(QString episodeId);
    void resumeRestoredTask(const QString &episodeId);
    void emitTasks();
    void enterTask(const Task &task);
    // A restored path outside the app's own folders is derived again.
    void confineRestoredPath(LocalAudioBean &row, const QList<LocalAudioBean> &rows);
    void removeTask(const QString &episodeId);

    // The queue head, when nothing is current; heads without a task are skipped.
    void startNextDownload();
    QCoro::Task<> startDownload(Task task);
    // Throws on failure; returns normally when the body ended or the
    // transfer was cancelled.
    QCoro::Task<> runTransfer(std::shared_ptr<DownloadTransfer> transfer);
    QCoro::Task<> sendRequest(std::shared_ptr<DownloadTransfer> transfer, QUrl url, qint64 existing,
                              QByteArray validator);
    void finishCompleted(const Task &task);
    void publishProgress(const Task &task);
    void updateRowQuietly(const LocalAudioBean &task);

    QHash<QString, Task> m_tasks;
    QStringList m_order; // insertion order of m_tasks
    QStringList m_queue;
    Task m_current;
    ValueSubject<QList<Task>> m_tasksSubject;
    ValueSubject<Task> m_progressSubject;
    QStringList m_downloadedIds;
    bool m_restoreDone = false;

    QNetworkAccessManager *m_network = nullptr;
    std::shared_ptr<DownloadTransfer> m_transfer;
    // Tasks added in this run whose first transfer has not begun: that one
    // rewrites any file already at the path instead of resuming it.
    QSet<QString> m_fresh;
    qint64 m_readBufferSize = 256 * 1024;
    PlayRecordSender m_playRecordSender;
};
