#include "service/download_manager_service.h"

#include "app/AppError.h"
#include "app/AppZone.h"
#include "db/DatabaseHelper.h"
#include "service/download_paths.h"
#include "utils/LogUtils.h"

#include <QCoro/QCoroSignal>
#include <QJSEngine>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace {
DownloadManagerService *g_instance = nullptr;
}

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

void DownloadManagerService::resetInstanceForTests()
{
    delete g_instance;
    g_instance = nullptr;
}

DownloadManagerService::DownloadManagerService(QObject *parent) : QObject(parent)
{
    // Not awaited: a database failure ends in the guarded zone's log.
    AppZone::spawn(fetchTasks());
}

DownloadManagerService::~DownloadManagerService()
{
    m_tasksSubject.close();
    m_progressSubject.close();
    if (g_instance == this)
        g_instance = nullptr;
}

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
            if (!self->m_restoreDone) {
                self->m_restoreDone = true;
                Q_EMIT self->restored();
            }
        }
    } markDone{this};

    auto &db = DatabaseHelper::instance();
    QList<LocalAudioBean> rows = db.fetchIncompleteTasks();
    QList<LocalAudioBean> allRows = rows;
    allRows << db.fetchCompletedTasks();
    for (LocalAudioBean &row : rows) {
        row.status = DownloadStatus::waiting;
        confineRestoredPath(row, allRows);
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
    row.downloadedSize = 0;
    row.progress = 0;
    logPrint(u"Download path of "_s + row.key() + u" moved into the app folder: "_s + *row.filePath);
    DatabaseHelper::instance().updateAudio(row);
}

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

QCoro::Task<bool> DownloadManagerService::isTaskDownloaded(QString episodeId)
{
    const auto row = DatabaseHelper::instance().queryAudioByEpisodeId(episodeId);
    co_return row && row->isDownloaded == 1;
}

QCoro::Task<> DownloadManagerService::waitUntilRestored()
{
    if (!m_restoreDone)
        co_await qCoro(this, &DownloadManagerService::restored);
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
