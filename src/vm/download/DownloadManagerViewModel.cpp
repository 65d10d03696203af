/*
 * Drives the downloads page: the finished rows, the selection, the tab and the edit flag live in
 * memory here and reach QML through the one signal changed(). Methods that need the table or a
 * dialog on QML's behalf spawn a coroutine and do not wait for it. A tapped finished row goes from
 * openCompleted to openDownload, where DownloadOpening decides between the audio player, the video
 * page and the missing-file dialog. A deletion goes to the table first, and only a report of one
 * removed row lets the service and the in-memory state follow.
 */
#include "vm/download/DownloadManagerViewModel.h"

#include "base/AppZone.h"
#include "base/intl/S.h"
#include "bean/MediaItem.h"
#include "db/DatabaseHelper.h"
#include "nav/NavigateUtils.h"
#include "service/audio/AudioPlayerService.h"
#include "service/download/DownloadManagerService.h"
#include "service/download/DownloadPaths.h"
#include "ui/ConfirmDialogs.h"
#include "utils/AppUtils.h"
#include "vm/download/DownloadTaskListModel.h"

#include <QLoggingCategory>
#include <QPointer>
#include <algorithm>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcDownloadPage, "heyin.vm.download")

namespace {

// A free function, so a pending dialog does not depend on the view model still existing. The id is
// taken by value because the coroutine keeps its own copy while it is suspended; a reference could
// dangle by then.
QCoro::Task<> confirmAndDeleteTask(QString episodeId)
{
    QCoro::Task<std::optional<bool>> dialog = ConfirmDialogs::showDeleteConfirm();
    const std::optional<bool> confirmed = co_await std::move(dialog);
    // A dialog that ends without an answer yields an empty optional, which counts as a refusal.
    if (confirmed.value_or(false)) {
        QCoro::Task<> deletion = DownloadManagerService::instance().deleteTask(episodeId);
        co_await std::move(deletion);
    }
}

} // namespace

const QString DownloadManagerViewModel::kMissingFileDialogQml = u"dialog/MissingFileDialog.qml"_s;

DownloadManagerViewModel::DownloadManagerViewModel(QObject *parent)
    : QObject(parent), m_tasks(new DownloadTaskListModel(this))
{
    // The titles are taken once, in the language current at construction; their property is
    // CONSTANT, so QML does not read them again.
    m_tabTitles = {S::currentOrDefault()->downloadingStr(), S::currentOrDefault()->downloadingCompleted()};
    followCurrentItem();
}

DownloadManagerViewModel::~DownloadManagerViewModel() = default;

void DownloadManagerViewModel::followCurrentItem()
{
    AudioPlayerService *service = AppUtils::instance().audioService;
    if (!service)
        return;
    // The same lambda is the slot and the first read: an item that was already current before this
    // page existed sends no signal for it. No item gives an empty id, and an unchanged id emits
    // nothing.
    const auto update = [this, service] {
        const std::optional<MediaItem> item = service->currentMediaItem();
        const QString id = item ? item->extras.value(MediaItemKeys::playingEpisodeId).toString() : QString();
        if (id != m_currentEpisodeId) {
            m_currentEpisodeId = id;
            Q_EMIT currentEpisodeIdChanged();
        }
    };
    connect(service, &AudioPlayerService::currentMediaItemChanged, this, update);
    update();
}

// Wraps each row in a QVariant because QML cannot read a QList of LocalAudioBean through a
// QVariantList property directly. The list is built anew on every read, so keep the result instead
// of reading it in a loop.
QVariantList DownloadManagerViewModel::completedRowsForQml() const
{
    QVariantList rows;
    rows.reserve(m_completed.size());
    for (const LocalAudioBean &row : m_completed)
        rows.append(QVariant::fromValue(row));
    return rows;
}

void DownloadManagerViewModel::start()
{
    AppZone::spawn(queryLocalDownloadAudioBean());
    AppZone::spawn(queryLocalLoadingAudioBean());
}

QCoro::Task<> DownloadManagerViewModel::queryLocalDownloadAudioBean()
{
    // Each run takes the next number, and a run may store its rows only while its number is still
    // the newest. If run 1 is overtaken by run 2, it finds the counter at 2 and leaves the list
    // alone.
    const quint64 generation = ++m_reloadGeneration;
    m_completed.clear();
    QList<LocalAudioBean> rows;
    try {
        rows = DatabaseHelper::instance().fetchCompletedTasks();
    } catch (const std::exception &error) {
        qCWarning(lcDownloadPage) << "reading the finished downloads failed:" << error.what();
        co_return;
    }
    if (generation != m_reloadGeneration)
        co_return; // a newer reload owns the list
    // Rows fetched as 1, 2, 3 are shown as 3, 2, 1.
    std::reverse(rows.begin(), rows.end());
    m_completed = rows;
    Q_EMIT changed();
}

// No signal is sent because m_loading backs no property; C++ callers read it through
// loadingRows(). A failed read keeps the rows of the previous one.
QCoro::Task<> DownloadManagerViewModel::queryLocalLoadingAudioBean()
{
    try {
        m_loading = DatabaseHelper::instance().fetchIncompleteTasks();
    } catch (const std::exception &error) {
        qCWarning(lcDownloadPage) << "reading the unfinished downloads failed:" << error.what();
    }
    co_return;
}

void DownloadManagerViewModel::reloadCompleted()
{
    AppZone::spawn(queryLocalDownloadAudioBean());
}

void DownloadManagerViewModel::changeTabIndex(int index)
{
    // Tab 1 holds the finished downloads. They are read again on entry only while the list is
    // empty; otherwise the rows in memory are shown as they are.
    if (index == 1 && m_completed.isEmpty())
        AppZone::spawn(queryLocalDownloadAudioBean());
    m_tabIndex = index;
    Q_EMIT changed();
}

void DownloadManagerViewModel::changeIsEditValue()
{
    m_isEdit = !m_isEdit;
    Q_EMIT changed();
}

void DownloadManagerViewModel::toggleSelection(const QString &episodeId)
{
    // An id is appended only when absent, so it occurs at most once and removeOne is enough to
    // deselect it.
    if (m_selection.contains(episodeId))
        m_selection.removeOne(episodeId);
    else
        m_selection.append(episodeId);
    Q_EMIT changed();
}

// Only adds, and never clears a full selection. With rows a, b, c and b already selected, the
// selection becomes b, a, c.
void DownloadManagerViewModel::checkedAll()
{
    for (const LocalAudioBean &row : std::as_const(m_completed)) {
        const QString id = row.key();
        if (!m_selection.contains(id))
            m_selection.append(id);
    }
    Q_EMIT changed();
}

void DownloadManagerViewModel::forgetDownloadedId(const QString &episodeId)
{
    DownloadManagerService::instance().forgetDownload(episodeId);
}

// Works on the selected finished rows, not on running tasks. Each id is tried on its own, so one
// failing delete is logged and the others still go ahead.
QCoro::Task<> DownloadManagerViewModel::deleteAllDownloading()
{
    QStringList deleted;
    for (const QString &id : std::as_const(m_selection)) {
        int removed = 0;
        try {
            removed = DatabaseHelper::instance().deleteAudioByEpisodeId(id);
        } catch (const std::exception &error) {
            qCWarning(lcDownloadPage) << "deleting a finished download failed:" << error.what();
        }
        // Ids whose delete threw or matched no row are not collected, so they stay selected.
        if (removed == 1) {
            deleted.append(id);
            forgetDownloadedId(id);
        }
    }
    // The selection is shortened in a second pass because the loop above iterates over
    // m_selection, and removing from it there would invalidate its iterators. The changed() of a
    // successful reload then publishes the new selection together with the rows.
    for (const QString &id : std::as_const(deleted)) {
        m_selection.removeAll(id);
        forgetDownloadedId(id);
    }
    QCoro::Task<> reload = queryLocalDownloadAudioBean();
    co_await std::move(reload);
}

void DownloadManagerViewModel::deleteSelected()
{
    AppZone::spawn(deleteAllDownloading());
}

QCoro::Task<> DownloadManagerViewModel::removeCompletedItem(QString episodeId)
{
    int removed = 0;
    try {
        removed = DatabaseHelper::instance().deleteAudioByEpisodeId(episodeId);
    } catch (const std::exception &error) {
        qCWarning(lcDownloadPage) << "deleting a finished download failed:" << error.what();
    }
    if (removed != 1)
        co_return;
    // The row is dropped from memory by its key instead of reloading the table, so the remaining
    // rows keep their order.
    m_completed.erase(std::remove_if(m_completed.begin(), m_completed.end(),
                                     [&](const LocalAudioBean &row) { return row.key() == episodeId; }),
                      m_completed.end());
    forgetDownloadedId(episodeId);
    Q_EMIT changed();
}

// The index comes from QML and may refer to a list that has since shrunk, hence the range check.
// openDownload takes the row by value, so a reload during its waits cannot pull the record away.
void DownloadManagerViewModel::openCompleted(int row)
{
    if (row < 0 || row >= m_completed.size())
        return;
    AppZone::spawn(openDownload(m_completed.at(row)));
}

QCoro::Task<> DownloadManagerViewModel::openDownload(LocalAudioBean record)
{
    const DownloadOpening opening = DownloadOpening::resolve(record, DownloadPaths::documentsDir());
    switch (opening.kind) {
    case DownloadOpening::Kind::Missing: {
        // The page can be closed while the dialog is open. The QPointer turns null then, and it
        // must be tested before any member is used after the wait.
        QPointer<DownloadManagerViewModel> self(this);
        QCoro::Task<QVariant> dialog = NavigateUtils::instance().showOverlay(kMissingFileDialogQml);
        const QVariant answer = co_await std::move(dialog);
        if (self && ConfirmDialogs::confirmation(answer).value_or(false)) {
            QCoro::Task<> removal = removeCompletedItem(record.key());
            co_await std::move(removal);
        }
        co_return;
    }
    case DownloadOpening::Kind::Audio: {
        // Playback is started before the page is pushed. Without an audio service the page still
        // opens.
        if (AudioPlayerService *service = AppUtils::instance().audioService)
            service->playMediaItem(AppUtils::localAudioBeanToMediaItem(opening.record));
        QCoro::Task<QVariant> push = NavigateUtils::instance().pushNamed(u"/play/audio"_s);
        co_await std::move(push);
        co_return;
    }
    case DownloadOpening::Kind::Video: {
        const QVariantMap argument{
            {u"data"_s, QVariant::fromValue(AppUtils::localAudioBeanToAudioBean(opening.record))},
            {u"localPath"_s, opening.localPath}};
        QCoro::Task<QVariant> push = NavigateUtils::instance().pushPage(u"VideoPlayingPage"_s, argument);
        co_await std::move(push);
        co_return;
    }
    }
}

void DownloadManagerViewModel::taskButtonTapped(const QString &episodeId, int shownStatus)
{
    DownloadManagerService &manager = DownloadManagerService::instance();
    // pauseCurrentTask takes no id. That fits because DownloadTaskListModel shows "downloading"
    // only on the row of the latest progress record; other rows show "waiting", so a tap on them
    // resumes that task by id.
    if (shownStatus == int(DownloadStatus::downloading))
        manager.pauseCurrentTask();
    else
        manager.resumeTask(episodeId);
}

void DownloadManagerViewModel::showDownloadingDelete(const QString &episodeId)
{
    if (!episodeId.isEmpty())
        AppZone::spawn(confirmAndDeleteTask(episodeId));
}
