/*
 * Keeps the download tasks and runs them one at a time. Tasks are shared pointers in m_tasks,
 * m_order holds their listing order, m_queue the ids still to be started and m_current the task
 * that occupies the single slot. After the first frame the unfinished rows are restored from the
 * database, and adding, deleting and clearing wait for that to end. New tasks go from the table
 * into the maps and the queue, and startNextDownload moves the next usable one into the slot.
 * Changes go out as whole task lists and as single progress events.
 */
#include "service/download/DownloadManagerService.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/EventBus.h"
#include "base/FirstFrameGate.h"
#include "base/LogUtils.h"
#include "base/SignalWait.h"
#include "db/DatabaseHelper.h"
#include "repository/PlayRecordRepository.h"
#include "service/download/DownloadPaths.h"
#include "service/download/DownloadTransfer.h"

#include <QDir>
#include <QFileInfo>
#include <QJSEngine>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace {
DownloadManagerService *g_instance = nullptr;

// The body is taken by value and so lives in the coroutine's frame while the request is awaited; a
// reference could outlive the caller's map.
QCoro::Task<> postPlayRecord(QVariantMap body)
{
    // The answer is not read; a failure has had the client's toast.
    const PlayRecordRepository repository;
    co_await repository.addEpisodeRecord(body);
}
} // namespace

DownloadManagerService &DownloadManagerService::instance()
{
    if (!g_instance)
        g_instance = new DownloadManagerService();
    return *g_instance;
}

DownloadManagerService *DownloadManagerService::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

// The destructor clears the pointer as well; the next call of instance() builds a fresh service,
// which restores from the database again.
void DownloadManagerService::resetInstanceForTests()
{
    delete g_instance;
    g_instance = nullptr;
}

DownloadManagerService::DownloadManagerService(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_playRecordSender(&postPlayRecord)
{
    // Not awaited: a database failure ends in the guarded zone's log.
    AppZone::spawn(restoreAfterFirstFrame());
}

QCoro::Task<> DownloadManagerService::restoreAfterFirstFrame()
{
    // The service may be destroyed while this waits for the first frame. The pointer is tested
    // before a member is touched again.
    QPointer<DownloadManagerService> self(this);
    // Opening and reading the table is no part of the first frame; the calls
    // that need the restored tasks wait for it.
    co_await FirstFrameGate::opened();
    if (!self)
        co_return;
    auto restore = loadTasks();
    co_await restore;
}

DownloadManagerService::~DownloadManagerService()
{
    // The transfer is stopped before the subjects close, so it does not go on working for a
    // service that is being taken down.
    if (m_transfer)
        m_transfer->cancel();
    m_tasksSubject.close();
    m_progressSubject.close();
    // Only the shared instance clears the pointer; destroying another object of this class leaves
    // it alone.
    if (g_instance == this)
        g_instance = nullptr;
}

// Lists the tasks in the order they were entered. The list is a copy but its entries are the
// service's own tasks, so a later status change shows through it.
QList<DownloadManagerService::Task> DownloadManagerService::tasks() const
{
    QList<Task> list;
    list.reserve(m_order.size());
    for (const QString &id : m_order)
        list << m_tasks.value(id);
    return list;
}

QCoro::Task<QList<DownloadManagerService::Task>> DownloadManagerService::fetchTasks()
{
    // Never a second read of the table beside the restore.
    co_await waitUntilRestored();
    auto load = loadTasks();
    co_return co_await load;
}

QCoro::Task<QList<DownloadManagerService::Task>> DownloadManagerService::loadTasks()
{
    // Tasks already in memory are kept and not replaced by rows read anew, which would part the
    // list from the task being transferred. With no tasks in memory, each call reads the table
    // again.
    if (m_tasks.isEmpty())
        co_await initializeTasks();
    emitTasks();
    co_return tasks();
}

QCoro::Task<> DownloadManagerService::initializeTasks()
{
    // The restore counts as ended even when it fails, so that whoever waits
    // for it (addTask) is not stuck behind a broken table.
    struct MarkDone
    {
        DownloadManagerService *self;
        ~MarkDone()
        {
            // A later read, possible while the task map is empty, must not announce the restore a
            // second time.
            if (!self->m_restoreDone) {
                self->m_restoreDone = true;
                Q_EMIT self->restored();
            }
        }
    } markDone{this};

    auto &db = DatabaseHelper::instance();
    QList<LocalAudioBean> rows = db.fetchIncompleteTasks();
    // Copied before the loop, which moves the rows away one by one while confineRestoredPath still
    // needs the full list.
    QList<LocalAudioBean> allRows = rows;
    allRows << db.fetchCompletedTasks();
    for (LocalAudioBean &row : rows) {
        // No transfer survives a restart, so whatever state the row was stored with, it starts
        // again as waiting. It is only queued here, not started.
        row.status = DownloadStatus::waiting;
        confineRestoredPath(row, allRows);
        // Taken before the row is moved into the task below.
        const QString id = row.key();
        // Two unfinished rows of one episode are one task, queued once.
        if (!m_queue.contains(id))
            m_queue << id;
        enterTask(std::make_shared<LocalAudioBean>(std::move(row)));
    }
    for (const QString &id : db.fetchDownloadedEpisodeIds())
        appendDownloadedId(id);
    emitTasks();
    co_return;
}

void DownloadManagerService::confineRestoredPath(LocalAudioBean &row, const QList<LocalAudioBean> &rows)
{
    const QString path = row.filePath.value_or(QString());
    if (DownloadPaths::isInsideDownloadFolders(path))
        return;
    // An edited row or an older folder layout: the transfer starts over in
    // the app's own folder instead of writing wherever the row points.
    row.filePath = DownloadPaths::pathForTask(row, rows);
    // The new path does not hold the bytes received under the old one, so the counters must not
    // claim them.
    row.downloadedSize = 0;
    row.progress = 0;
    logPrint(u"Download path of "_s + row.key() + u" moved into the app folder: "_s + *row.filePath);
    DatabaseHelper::instance().updateAudio(row);
}

// Adds or replaces a task. An id already known keeps its place in m_order and is not listed twice;
// only the task behind it changes.
void DownloadManagerService::enterTask(const Task &task)
{
    const QString id = task->key();
    if (!m_tasks.contains(id))
        m_order << id;
    m_tasks.insert(id, task);
}

void DownloadManagerService::emitTasks()
{
    m_tasksSubject.add(tasks());
}

// Asks the table and not m_downloadedIds: DownloadHelper puts an id on that list as soon as it
// hands the task over, so a check against the list could turn away the very task being added.
QCoro::Task<bool> DownloadManagerService::isTaskDownloaded(QString episodeId)
{
    const auto row = DatabaseHelper::instance().queryAudioByEpisodeId(episodeId);
    co_return row && row->isDownloaded == 1;
}

QCoro::Task<> DownloadManagerService::waitUntilRestored()
{
    // The signal is sent once. Waiting for it after the restore has ended would never finish,
    // hence the flag is tested first.
    if (!m_restoreDone) {
        auto restored = signalOrGone(this, &DownloadManagerService::restored);
        co_await restored;
    }
}

void DownloadManagerService::appendDownloadedId(const QString &episodeId)
{
    // Kept free of repeats: the helper adds an id when it hands a task over
    // and the transfer adds it again on completion, and a later removal of
    // the first occurrence must really take the episode off the list.
    if (m_downloadedIds.contains(episodeId))
        return;
    m_downloadedIds << episodeId;
    Q_EMIT downloadedEpisodeIdsChanged();
}

bool DownloadManagerService::removeDownloadedId(const QString &episodeId)
{
    const qsizetype index = m_downloadedIds.indexOf(episodeId);
    if (index < 0)
        return false;
    m_downloadedIds.removeAt(index);
    Q_EMIT downloadedEpisodeIdsChanged();
    return true;
}

// The event goes out even when the id was not on the list, since a row or a file may have gone all
// the same.
void DownloadManagerService::forgetDownload(const QString &episodeId)
{
    removeDownloadedId(episodeId);
    EventBus::instance().publish(DownloadsChangedEvent{});
}

QCoro::Task<> DownloadManagerService::ensureDirectoryExists(QString path)
{
    // mkpath also succeeds when the folder is there already. On failure the exception reaches
    // addTask before a row is written or a task entered.
    if (!QDir().mkpath(path))
        throw AppError(u"cannot create folder "_s + path);
    co_return;
}

// Adds a download unless the table has it as finished or a task with the same key exists. The
// order matters: folder, path and row come first, the task and the queue after them, so a failure
// in the earlier steps leaves no task in memory without a row.
QCoro::Task<> DownloadManagerService::addTask(LocalAudioBean record)
{
    co_await waitUntilRestored();
    // Kept apart because the record is moved into the task before the key is queued.
    const QString key = record.key();
    if (co_await isTaskDownloaded(key)) {
        logPrint(u"Task already downloaded: "_s + key);
        co_return;
    }
    if (m_tasks.contains(key)) {
        logPrint(u"任务已存在: "_s + key);
        co_return;
    }
    auto &db = DatabaseHelper::instance();
    // GCC 12 mishandles temporaries inside a co_await expression: name them.
    const QString folder = record.isVideo() ? DownloadPaths::videoDir() : DownloadPaths::audioDir();
    co_await ensureDirectoryExists(folder);
    QList<LocalAudioBean> rows = db.fetchIncompleteTasks();
    rows << db.fetchCompletedTasks();
    record.filePath = DownloadPaths::pathForTask(record, rows);
    record.status = DownloadStatus::waiting;
    db.insertAudio(record);

    enterTask(std::make_shared<LocalAudioBean>(std::move(record)));
    m_queue << key;
    m_fresh.insert(key);
    emitTasks();
    if (!m_current)
        startNextDownload();
}

void DownloadManagerService::startNextDownload()
{
    // pauseCurrentTask leaves m_current set, so a paused download keeps the slot and the queue
    // waits behind it.
    if (m_current || m_queue.isEmpty()) {
        logPrint(u"No download started. Current task or queue empty."_s);
        return;
    }
    // Ids are taken off until one can be started. With a, b and c queued, a no longer known and b
    // completed, both are dropped and c starts.
    while (!m_queue.isEmpty()) {
        const QString id = m_queue.takeFirst();
        const Task task = m_tasks.value(id);
        // A head whose task is gone would otherwise stall the queue.
        if (!task || task->status == DownloadStatus::completed)
            continue;
        // Status and m_current are set before the spawn, because a coroutine may run at once up to
        // its first suspension and must find itself as the current task.
        task->status = DownloadStatus::downloading;
        logPrint(u"Starting download for task: "_s + task->name.value_or(QString()));
        m_current = task;
        AppZone::spawn(startDownload(task));
        emitTasks();
        return;
    }
    logPrint(u"No download started. Current task or queue empty."_s);
}

void DownloadManagerService::pauseCurrentTask()
{
    if (!m_current || m_current->status != DownloadStatus::downloading)
        return;
    // The transfer is only flagged and not cancelled, so resumeRestoredTask can clear the flag and
    // wake the same one.
    if (m_transfer && m_transfer->task == m_current)
        m_transfer->paused = true;
    m_current->status = DownloadStatus::paused;
    publishProgress(m_current);
    emitTasks();
}

void DownloadManagerService::resumeTask(const QString &episodeId)
{
    // Before the restore has ended the id may not be in m_tasks yet, and the request would be
    // lost; it is held back until then.
    if (!m_restoreDone) {
        AppZone::spawn(resumeWhenRestored(episodeId));
        return;
    }
    resumeRestoredTask(episodeId);
}

QCoro::Task<> DownloadManagerService::resumeWhenRestored(QString episodeId)
{
    co_await waitUntilRestored();
    resumeRestoredTask(episodeId);
}

void DownloadManagerService::resumeRestoredTask(const QString &episodeId)
{
    const Task task = m_tasks.value(episodeId);
    if (!task)
        return;
    switch (task->status) {
    case DownloadStatus::paused:
        task->status = DownloadStatus::downloading;
        // The transfer is still there and merely needs waking. Without one, and with the slot
        // free, the task goes to the head of the queue and is started anew.
        if (m_transfer && m_transfer->task == task) {
            m_transfer->paused = false;
            m_transfer->poke();
        } else if (!m_current) {
            m_queue.removeAll(episodeId);
            m_queue.prepend(episodeId);
            startNextDownload();
        }
        break;
    case DownloadStatus::waiting:
        // A restored task would otherwise wait for the next added download.
        if (!m_current) {
            // Removed before it is put in front, so that the id is not queued twice.
            m_queue.removeAll(episodeId);
            m_queue.prepend(episodeId);
            startNextDownload();
        }
        break;
    case DownloadStatus::failed:
        // A failed task joins the end of the queue and takes its turn, where a resumed waiting
        // task goes to the front. If its id is queued already, it keeps that place.
        task->status = DownloadStatus::waiting;
        if (!m_queue.contains(episodeId))
            m_queue << episodeId;
        publishProgress(task);
        if (!m_current)
            startNextDownload();
        break;
    case DownloadStatus::downloading:
    case DownloadStatus::completed:
        break;
    }
}

// Removes a task with its file, row and downloaded mark, and moves on to the next download if it
// held the slot. An id without a task in memory returns without touching the table.
QCoro::Task<> DownloadManagerService::deleteTask(QString episodeId)
{
    co_await waitUntilRestored();
    const Task task = m_tasks.value(episodeId);
    if (!task)
        co_return;
    const bool wasCurrent = m_current == task;
    // The transfer is stopped before the file is removed, so that it does not keep writing to it.
    if (wasCurrent && m_transfer) {
        m_transfer->cancel();
        m_transfer.reset();
    }
    const QString path = task->filePath.value_or(QString());
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        // The path comes from a stored row, so a file is deleted only inside the app's download
        // folders. The row and the task go in either case.
        if (DownloadPaths::isInsideDownloadFolders(path))
            QFile::remove(path);
        else
            logPrint(u"Download file outside the app folders left alone: "_s + path);
    }
    DatabaseHelper::instance().deleteAudioByEpisodeId(episodeId);
    removeTask(episodeId);
    forgetDownload(episodeId);
    emitTasks();
    // The slot is freed after the id has left the queue and the maps, so the deleted task cannot
    // be picked as the next one.
    if (wasCurrent) {
        m_current.reset();
        startNextDownload();
    }
}

void DownloadManagerService::deleteTaskLater(const QString &episodeId)
{
    AppZone::spawn(deleteTask(episodeId));
}

// Lets the caller delete files and then brings tasks and table in line with what is left on disk.
// deleteFiles must not be empty, since it is called without a test.
QCoro::Task<> DownloadManagerService::clearWithFiles(std::function<void()> deleteFiles)
{
    co_await waitUntilRestored();
    // Stopped before its file goes: a transfer left running would write into
    // the unlinked file and, paused, never be resumed by anybody.
    if (m_transfer) {
        m_transfer->cancel();
        m_transfer.reset();
    }
    // A task that was running shows as paused if its file survives. It is no longer in the queue,
    // so it goes on only when it is resumed.
    if (m_current && m_current->status == DownloadStatus::downloading)
        m_current->status = DownloadStatus::paused;
    m_current.reset();
    deleteFiles();

    auto &db = DatabaseHelper::instance();
    // Ids are collected first and removed in a second loop, because removeTask changes m_order,
    // which the first loop walks. A task without a file on disk is gathered too.
    QStringList gone;
    for (const QString &id : std::as_const(m_order)) {
        const Task task = m_tasks.value(id);
        if (!task || !QFileInfo::exists(task->filePath.value_or(QString())))
            gone << id;
    }
    // Completed rows are checked against the table as well, since the restore does not enter them
    // as tasks. Those already gathered are skipped.
    for (const LocalAudioBean &row : db.fetchCompletedTasks()) {
        if (!QFileInfo::exists(row.filePath.value_or(QString())) && !gone.contains(row.key()))
            gone << row.key();
    }
    for (const QString &id : std::as_const(gone)) {
        db.deleteAudioByEpisodeId(id);
        removeTask(id);
        forgetDownload(id);
        logPrint(u"Download removed with the cleared files: "_s + id);
    }
    emitTasks();
    // Tasks whose files survived (a folder the clearing could not walk) go on.
    if (!m_queue.isEmpty())
        startNextDownload();
}

// Takes the id out of the in-memory containers only. The row, the file, m_downloadedIds and
// m_current are left to the caller.
void DownloadManagerService::removeTask(const QString &episodeId)
{
    m_tasks.remove(episodeId);
    m_order.removeAll(episodeId);
    m_queue.removeAll(episodeId);
    m_fresh.remove(episodeId);
}

QCoro::Task<> DownloadManagerService::addPlayRecordToServer(LocalAudioBean record)
{
    QVariantMap body{
        {u"EpisodeId"_s, record.episodeId.value_or(QString())},
        {u"albumId"_s, record.albumId.value_or(QString())},
        {u"playType"_s, 2},
    };
    if (m_playRecordSender)
        co_await m_playRecordSender(std::move(body));
}

void DownloadManagerService::setPlayRecordSender(PlayRecordSender sender)
{
    // An empty function restores the default sender.
    m_playRecordSender = sender ? std::move(sender) : PlayRecordSender(&postPlayRecord);
}

int DownloadManagerService::progressPercent(qint64 downloaded, qint64 total)
{
    // A total that is unknown or zero gives 0 and avoids the division. Otherwise the share is cut
    // off, not rounded: 999 of 1000 gives 99, so 100 appears only when all bytes are there.
    if (total <= 0)
        return 0;
    return static_cast<int>(double(downloaded) / double(total) * 100.0);
}

qint64 DownloadManagerService::currentReplyBufferedBytes() const
{
    return m_transfer && m_transfer->reply ? m_transfer->reply->bytesAvailable() : 0;
}

void DownloadManagerService::publishProgress(const Task &task)
{
    m_progressSubject.add(task);
}

void DownloadManagerService::updateRowQuietly(const LocalAudioBean &task)
{
    // The queue must move on even when the table cannot be written.
    try {
        DatabaseHelper::instance().updateAudio(task);
    } catch (...) {
        // The exception ends here, so the caller carries on with the task in memory ahead of its
        // stored row.
        LogUtils::error(u"下载异常: "_s + describeException(std::current_exception()));
    }
}
