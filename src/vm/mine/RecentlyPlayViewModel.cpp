/*
 * Loads the play history page by page, resumes an entry in the player, and deletes one entry or
 * all of them. The flow coroutines put the loader, dialog and toasts around the request
 * coroutines, which log errors and turn them into false. The rows on display live in m_history,
 * while the request coroutines touch only m_entries and emit changed, so each flow has to bring
 * m_history in line itself. The page can close during a request, so the deletion coroutines check
 * a QPointer before they use members again.
 */
#include "vm/mine/RecentlyPlayViewModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/GlobalLoader.h"
#include "base/LogUtils.h"
#include "bean/BeanVariant.h"
#include "nav/NavigateUtils.h"
#include "repository/PlayHistoryRepository.h"
#include "service/audio/AudioPlayerService.h"
#include "ui/ConfirmDialogs.h"
#include "utils/AppUtils.h"
#include "vm/common/EpisodeNavigationUtils.h"
#include "vm/common/PlayHistoryUtils.h"

using namespace Qt::StringLiterals;

RecentlyPlayViewModel::RecentlyPlayViewModel(QObject *parent) : QObject(parent)
{
    m_history.setPageSize(kPageSize);
    m_history.setFetcher(&RecentlyPlayViewModel::fetchPage);
    // Forwards the service's item change as the notify signal of currentEpisodeId; with this as
    // the receiver, the connection ends with the view model.
    if (AudioPlayerService *service = AppUtils::instance().audioService)
        connect(service, &AudioPlayerService::currentMediaItemChanged, this,
                &RecentlyPlayViewModel::currentEpisodeChanged);
}

RecentlyPlayViewModel::~RecentlyPlayViewModel() = default;

void RecentlyPlayViewModel::setRoute(RouteEntry *route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
}

QString RecentlyPlayViewModel::currentEpisodeId() const
{
    AudioPlayerService *service = AppUtils::instance().audioService;
    const auto item = service ? service->currentMediaItem() : std::nullopt;
    return item ? episodeIdOf(*item) : QString();
}

QVariantMap RecentlyPlayViewModel::fetchParams(int pageIndex)
{
    // The second argument counts entries, not pages: page index 2 passes 20.
    return PlayHistoryRepository::pageParams(kPageSize, pageIndex * kPageSize);
}

// A failed request raises: the list shows its error view, not "暂无播放历史".
QCoro::Task<PagedPage> RecentlyPlayViewModel::fetchPage(int index)
{
    auto task = PlayHistoryRepository().queryUsePlayEpisodeHistoryListResult(fetchParams(index));
    const RepoResult<QList<PlayHistoryBean>> answer = co_await task;
    const QList<PlayHistoryBean> &rows = answer.valueOrRaise();
    co_return PagedPage::bySize(toVariantList(rows), kPageSize);
}

void RecentlyPlayViewModel::tapEntry(int index)
{
    const QVariant record = m_history.recordAt(index);
    if (!record.isValid())
        return;
    PlayHistoryBean entry = record.value<PlayHistoryBean>();
    // An entry without an episode has nothing to play or open, so the tap is dropped.
    if (!entry.episode)
        return;
    // The entry's currentDuration is copied onto the episode, so whichever path follows gets the
    // value kept in the history.
    entry.episode->currentDuration = entry.currentDuration;
    const EpisodeTypeEnum::Value kind = entry.episode->episodeType;
    // An unknown type is treated like audio and resumed below; the other types go to
    // navigateToEpisode.
    if (kind != EpisodeTypeEnum::audio && kind != EpisodeTypeEnum::unknown) {
        EpisodeNavigationUtils::navigateToEpisode(*entry.episode);
        return;
    }
    // The loaded entries go along by value, so a refresh of the list during the resume does not
    // change what the coroutine works with.
    AppZone::spawn(resume(std::move(entry), m_history.recordsAs<PlayHistoryBean>()));
}

QCoro::Task<> RecentlyPlayViewModel::resume(PlayHistoryBean entry, QList<PlayHistoryBean> loaded)
{
    // The player page first: it shows the loading state while the entry starts.
    AppZone::spawn(NavigateUtils::instance().pushNamed(u"/play/audio"_s));
    // The push above is spawned, not awaited, so playback starts without waiting for the page's
    // task to end.
    try {
        auto task = PlayHistoryUtils::playHistoryItem(std::move(entry), std::move(loaded));
        co_await task;
    } catch (...) {
        logPrint(u"ERROR: RecentlyPlayViewModel.resume: "_s + describeException(std::current_exception()));
        AppUtils::instance().showToast(u"播放失败，请重试"_s);
    }
}

void RecentlyPlayViewModel::deleteEntry(int index)
{
    const QVariant record = m_history.recordAt(index);
    if (!record.isValid())
        return;
    // The id is read now, while the index still points at the tapped row.
    AppZone::spawn(deleteFlow(index, record.value<PlayHistoryBean>().idValue()));
}

QCoro::Task<> RecentlyPlayViewModel::deleteFlow(int index, QString id)
{
    QPointer<RecentlyPlayViewModel> self(this);
    GlobalLoader::instance().show(3, u"正在删除播放记录..."_s);
    bool deleted = false;
    try {
        auto task = deleteOnePlayHistory(index, id);
        deleted = co_await task;
    } catch (...) {
        deleted = false;
    }
    // Reached on success and failure alike, because the catch above turns an error into false; the
    // loader therefore does not stay up.
    GlobalLoader::instance().hide();
    if (deleted && self) {
        // Removal goes by id, so rows that shifted during the request do not make it drop a
        // neighbour.
        self->m_history.removeLoadedById(id);
        AppUtils::instance().showToast(u"删除成功"_s);
    } else {
        AppUtils::instance().showToast(u"删除失败，请重试"_s);
    }
}

// Gives true only when the server confirmed the deletion; a refusal or an error leaves m_entries
// alone.
QCoro::Task<bool> RecentlyPlayViewModel::deleteOnePlayHistory(int index, QString id)
{
    if (id.isEmpty())
        co_return false;
    QPointer<RecentlyPlayViewModel> self(this);
    try {
        auto task = PlayHistoryRepository().deleteOnePlayHistory(id);
        const bool deleted = co_await task;
        if (!deleted)
            co_return false;
        if (self) {
            // m_entries can be shorter than the displayed list, so the row index is checked
            // against it; changed goes out even when nothing was removed.
            if (index >= 0 && index < self->m_entries.size())
                self->m_entries.removeAt(index);
            Q_EMIT self->changed();
        }
        co_return true;
    } catch (...) {
        logPrint(u"ERROR: RecentlyPlayViewModel.deleteOnePlayHistory: "_s
                 + describeException(std::current_exception()));
        co_return false;
    }
}

void RecentlyPlayViewModel::showDeleteAllHistoryDialog()
{
    AppZone::spawn(clearFlow());
}

QCoro::Task<> RecentlyPlayViewModel::clearFlow()
{
    QPointer<RecentlyPlayViewModel> self(this);
    auto dialog = ConfirmDialogs::showCleanTips();
    const std::optional<bool> confirmed = co_await dialog;
    // The comparison with true fails for false and for an empty optional alike, so only an
    // explicit yes goes on.
    if (!self || confirmed != true)
        co_return;
    auto task = self->cleanAllPlayHistory();
    const bool cleared = co_await task;
    // A failed clearing says nothing: the REST client has shown why.
    if (!cleared || !self)
        co_return;
    AppUtils::instance().showToast(u"删除成功"_s);
    // cleanAllPlayHistory empties only m_entries, so the displayed list needs its own refresh.
    self->m_history.refresh();
}

QCoro::Task<bool> RecentlyPlayViewModel::cleanAllPlayHistory()
{
    QPointer<RecentlyPlayViewModel> self(this);
    try {
        auto task = PlayHistoryRepository().deleteUserAllPlayHistory();
        const bool cleared = co_await task;
        if (!cleared)
            co_return false;
        if (self) {
            // Cleared only after the server agreed; otherwise the local entries stay.
            self->m_entries.clear();
            Q_EMIT self->changed();
        }
        co_return true;
    } catch (...) {
        logPrint(u"ERROR: RecentlyPlayViewModel.cleanAllPlayHistory: "_s + describeException(std::current_exception()));
        co_return false;
    }
}
