/*
 * Shows the manager's tasks as a flat list fed by two streams. The task stream replaces the rows,
 * while the progress stream only remembers the latest record and signals the rows it affects.
 * data() combines both: the "shown" roles use the latest record when its episode id matches the
 * row, and the plain roles read the row's own record.
 */
#include "vm/download/DownloadTaskListModel.h"

#include <algorithm>

using namespace Qt::StringLiterals;

DownloadTaskListModel::DownloadTaskListModel(QObject *parent) : QAbstractListModel(parent)
{
    attach(DownloadManagerService::instance());
}

DownloadTaskListModel::DownloadTaskListModel(DownloadManagerService &manager, QObject *parent)
    : QAbstractListModel(parent)
{
    attach(manager);
}

DownloadTaskListModel::~DownloadTaskListModel()
{
    // Both subscriptions end while the members their callbacks use still exist.
    m_tasksSub.cancel();
    m_progressSub.cancel();
}

void DownloadTaskListModel::attach(DownloadManagerService &manager)
{
    m_tasksSub = manager.tasksStream().listen(
        this, [this](const QList<DownloadManagerService::Task> &tasks) { setTasks(tasks); },
        [this] {
            // An end counts only if no list has come; after a first list the rows simply stay.
            // ended shares receivedChanged() with received, so that signal must be sent here too.
            if (!m_received) {
                m_ended = true;
                Q_EMIT receivedChanged();
            }
        });
    m_progressSub = manager.progressStream().listen(
        this, [this](const DownloadManagerService::Task &task) { refresh(task); });
}

void DownloadTaskListModel::setTasks(const QList<DownloadManagerService::Task> &tasks)
{
    // Set even for an empty list, which lets the page tell "no tasks" from "not known yet".
    if (!m_received) {
        m_received = true;
        Q_EMIT receivedChanged();
    }
    if (tasks == m_rows) {
        // The same records: only their values may have changed.
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    // The old count is kept because countChanged() may be sent only after the reset, when count()
    // already gives the new size. Replacing three tasks by three others resets the model without
    // that signal.
    const int before = count();
    beginResetModel();
    m_rows = tasks;
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

void DownloadTaskListModel::refresh(const DownloadManagerService::Task &task)
{
    // m_latest must change before the signals, since views answer dataChanged() by calling data(),
    // which reads it. When progress moves from task A to task B, A's row is signalled first and
    // falls back to "waiting", then B's row is signalled.
    const DownloadManagerService::Task previous = m_latest;
    m_latest = task;
    if (previous && previous != task)
        emitRowOf(previous);
    emitRowOf(task);
}

void DownloadTaskListModel::emitRowOf(const DownloadManagerService::Task &task)
{
    // A row matches by the same handle or by an equal key, because the progress record can be a
    // different copy of the task. The loop does not stop at the first hit, so duplicates are
    // refreshed as well.
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row] == task || (task && m_rows[row] && m_rows[row]->key() == task->key()))
            Q_EMIT dataChanged(index(int(row)), index(int(row)));
    }
}

int DownloadTaskListModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : count();
}

QVariant DownloadTaskListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LocalAudioBean &t = *m_rows.at(index.row());
    // The latest record may be another copy of this task: the episode id decides.
    const bool latest = m_latest && !t.key().isEmpty() && m_latest->key() == t.key();
    // The test above demands a non-empty id; otherwise two records without an id would pass for
    // the same task.
    const LocalAudioBean &shown = latest ? *m_latest : t;
    switch (role) {
    case IsLatestRole: return latest;
    case ShownStatusRole: return int(latest ? m_latest->status : DownloadStatus::waiting);
    case ShownDownloadedRole: return shown.downloadedSize;
    case ShownFractionRole:
        // A total below 1 means the size is not known yet and would divide by zero, so it gives 0.
        // With 30 of 120 the result is 0.25, and 130 of 120 is held at 1.
        return shown.totalSize < 1 ? 0.0 : std::clamp(double(shown.downloadedSize) / double(shown.totalSize), 0.0, 1.0);
    case StateIconRole: {
        const DownloadStatus status = latest ? m_latest->status : DownloadStatus::waiting;
        return status == DownloadStatus::downloading ? u"images/mine/ic_mine_download_pause.webp"_s
             : status == DownloadStatus::failed      ? u"images/mine/ic_mine_recover_downloading.webp"_s
                                                     : u"images/mine/ic_mine_loading_start.webp"_s;
    }
    // Three cases: a row that is not the latest has no speed text, the latest without a speed
    // shows "--", and otherwise its speed is shown.
    case SpeedTextRole: return latest ? (m_latest->speed.isEmpty() ? u"--"_s : m_latest->speed) : QString();
    // From here on the values come from the row's own record, so StatusRole can differ from
    // ShownStatusRole for the same row.
    case EpisodeIdRole: return t.key();
    case NameRole: return t.name.value_or(QString());
    case LogoFullUrlRole: return t.logoFullUrl.value_or(QString());
    case PodcastNameRole: return t.podcastName.value_or(QString());
    case FilePathRole: return t.filePath.value_or(QString());
    case VideoUrlRole: return t.videoUrl.value_or(QString());
    case PublishDateRole: return t.publishDate.value_or(QString());
    case TotalSizeRole: return t.totalSize;
    case DownloadedSizeRole: return t.downloadedSize;
    case ProgressRole: return t.progress;
    case StatusRole: return QVariant::fromValue(t.status);
    case SpeedRole: return t.speed;
    case IsVideoRole: return t.isVideo();
    case TaskRole: return QVariant::fromValue(t);
    default: return {};
    }
}

// QML delegates reach roles by these names only, so a new role needs an entry here as well as a
// case in data().
QHash<int, QByteArray> DownloadTaskListModel::roleNames() const
{
    return {
        {EpisodeIdRole, "episodeId"},
        {NameRole, "name"},
        {LogoFullUrlRole, "logoFullUrl"},
        {PodcastNameRole, "podcastName"},
        {FilePathRole, "filePath"},
        {VideoUrlRole, "videoUrl"},
        {PublishDateRole, "publishDate"},
        {TotalSizeRole, "totalSize"},
        {DownloadedSizeRole, "downloadedSize"},
        {ProgressRole, "progress"},
        {StatusRole, "status"},
        {SpeedRole, "speed"},
        {IsVideoRole, "isVideo"},
        {TaskRole, "task"},
        {IsLatestRole, "isLatest"},
        {ShownStatusRole, "shownStatus"},
        {ShownDownloadedRole, "shownDownloaded"},
        {ShownFractionRole, "shownFraction"},
        {SpeedTextRole, "speedText"},
        {StateIconRole, "stateIcon"},
    };
}
