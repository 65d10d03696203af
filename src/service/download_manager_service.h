#pragma once

#include "bean/LocalAudioBean.h"
#include "utils/ValueSubject.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

// The single download manager. It keeps every unfinished download as a task
// (episode id -> record, in insertion order), restores the unfinished rows of
// the table as waiting tasks when it is created, and publishes the task list
// and per-task progress. The map, the current task and the published lists
// share the same record objects, so a status change is seen everywhere.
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

    // Restores when the map is empty, publishes and returns the task list.
    QCoro::Task<QList<Task>> fetchTasks();
    // From the table, not from the downloaded ids; a database failure throws.
    QCoro::Task<bool> isTaskDownloaded(QString episodeId);

    // The restore started by the constructor has ended (well or not).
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

Q_SIGNALS:
    void restored();
    void downloadedEpisodeIdsChanged();

private:
    explicit DownloadManagerService(QObject *parent = nullptr);

    QCoro::Task<> initializeTasks();
    void emitTasks();
    void enterTask(const Task &task);
    // A restored path outside the app's own folders is derived again.
    void confineRestoredPath(LocalAudioBean &row, const QList<LocalAudioBean> &rows);

    QHash<QString, Task> m_tasks;
    QStringList m_order; // insertion order of m_tasks
    QStringList m_queue;
    Task m_current;
    ValueSubject<QList<Task>> m_tasksSubject;
    ValueSubject<Task> m_progressSubject;
    QStringList m_downloadedIds;
    bool m_restoreDone = false;
};
