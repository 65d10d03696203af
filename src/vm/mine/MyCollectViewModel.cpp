/*
 * Keeps the favourite episodes and albums in two paged lists and acts on taps in them. Both lists
 * fill through static fetchers that raise on a failed request, so they need no live view model.
 * Playback goes through the AppUtils singleton and its audio service, with the loaded episode rows
 * as the queue. Removal runs as a coroutine that confirms, asks the server, and takes the row out
 * by id only when the server says the item is no longer a favourite; a QPointer is checked after
 * each wait before the object is used.
 */
#include "vm/mine/MyCollectViewModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/GlobalLoader.h"
#include "base/LogUtils.h"
#include "bean/BeanVariant.h"
#include "repository/AlbumRepository.h"
#include "repository/EpisodeRepository.h"
#include "service/audio/AudioPlayerService.h"
#include "ui/ConfirmDialogs.h"
#include "utils/AppUtils.h"
#include "vm/common/EpisodeNavigationUtils.h"

using namespace Qt::StringLiterals;

namespace {

// An episode of unknown type counts as audio. The other types are opened through
// EpisodeNavigationUtils when tapped.
bool playsInQueue(const AudioBean &episode)
{
    return episode.episodeType == EpisodeTypeEnum::audio || episode.episodeType == EpisodeTypeEnum::unknown;
}

// Turns a page index into an offset: with 10 a page, index 2 skips 20 rows.
QVariantMap pageRequest(int index)
{
    return {{u"MaxResultCount"_s, MyCollectViewModel::kPageSize}, {u"SkipCount"_s, index * MyCollectViewModel::kPageSize}};
}

} // namespace

MyCollectViewModel::MyCollectViewModel(QObject *parent) : QObject(parent)
{
    m_episodes.setPageSize(kPageSize);
    m_episodes.setFetcher(&MyCollectViewModel::fetchEpisodePage);
    m_albums.setPageSize(kPageSize);
    m_albums.setFetcher(&MyCollectViewModel::fetchAlbumPage);
    // Without an audio service only this connection is left out; currentEpisodeId looks the
    // service up again at each read.
    if (AudioPlayerService *service = AppUtils::instance().audioService)
        connect(service, &AudioPlayerService::currentMediaItemChanged, this,
                &MyCollectViewModel::currentEpisodeChanged);
}

MyCollectViewModel::~MyCollectViewModel() = default;

void MyCollectViewModel::setRoute(RouteEntry *route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
}

// No service and no current item both give the empty string.
QString MyCollectViewModel::currentEpisodeId() const
{
    AudioPlayerService *service = AppUtils::instance().audioService;
    const auto item = service ? service->currentMediaItem() : std::nullopt;
    return item ? episodeIdOf(*item) : QString();
}

QCoro::Task<PagedPage> MyCollectViewModel::fetchEpisodePage(int index)
{
    auto task = EpisodeRepository().queryMyCollectEpisodeListResult(pageRequest(index));
    const RepoResult<QList<AudioBean>> answer = co_await task;
    // A reference into answer, so answer has to outlive the conversion below.
    const QList<AudioBean> &rows = answer.valueOrRaise();
    co_return PagedPage::bySize(toVariantList(rows), kPageSize);
}

QCoro::Task<PagedPage> MyCollectViewModel::fetchAlbumPage(int index)
{
    auto task = AlbumRepository().queryMyCollectAlbumListResult(pageRequest(index));
    const RepoResult<QList<AlbumBean>> answer = co_await task;
    const QList<AlbumBean> &rows = answer.valueOrRaise();
    co_return PagedPage::bySize(toVariantList(rows), kPageSize);
}

void MyCollectViewModel::changeCheckedTabIndexValue(int index)
{
    if (index != 0 && index != 1)
        return;
    PagedListModel &list = index == 0 ? m_episodes : m_albums;
    // Before the tab shows: the list asks its page 0 once it is on screen, and
    // a refresh after that would ask it a second time.
    if (!list.itemsLoaded())
        list.refresh();
    // Tested after the refresh on purpose: choosing the tab already shown still reloads a list
    // that has no page yet.
    if (m_checkedTabIndex == index)
        return;
    m_checkedTabIndex = index;
    Q_EMIT checkedTabIndexChanged();
}

// Queues the rows loaded so far, from the first one. Pages not yet fetched are not part of it, and
// the rows are not filtered by type.
void MyCollectViewModel::playAll()
{
    AppUtils::instance().startNewPlayback(m_episodes.recordsAs<AudioBean>(), 0);
}

// The order of the tests matters: first the type, then whether the episode is already queued, then
// its size. An episode found in the queue is thus played from there even when its size is below 1.
void MyCollectViewModel::tapEpisode(int index)
{
    const QList<AudioBean> loaded = m_episodes.recordsAs<AudioBean>();
    if (index < 0 || index >= loaded.size())
        return;
    const AudioBean &episode = loaded.at(index);
    if (!playsInQueue(episode)) {
        EpisodeNavigationUtils::navigateToEpisode(episode);
        return;
    }
    AudioPlayerService *service = AppUtils::instance().audioService;
    // A result of 0 or more is a place in the present queue, so playback jumps there and the queue
    // is not replaced.
    if (service && service->findPlayTagInQueue(episode.idValue()) >= 0) {
        AppUtils::instance().jumpAndPlayAudio(episode);
        return;
    }
    if (episode.size < 1) {
        // The tapped episode cannot be played: starting the others instead
        // would play something the listener did not choose. The conversion
        // still tells which episodes cannot be played.
        QList<AudioBean> playable;
        for (const AudioBean &row : loaded)
            if (playsInQueue(row))
                playable.append(row);
        AppUtils::instance().convertToListMediaItem(playable);
        return;
    }
    // The unfiltered list goes along because index counts its rows. If row 1 were filtered out,
    // index 3 would point at the row that was fourth after it began as 4.
    AppUtils::instance().startNewPlayback(loaded, index);
}

// The flow gets a copy of the record, since rows may move while the dialog is open; the removal
// later goes by id, not by index.
void MyCollectViewModel::unfavoriteEpisode(int index)
{
    const QVariant record = m_episodes.recordAt(index);
    if (!record.isValid())
        return;
    AppZone::spawn(episodeUnfavoriteFlow(record.value<AudioBean>()));
}

void MyCollectViewModel::unfavoriteAlbum(int index)
{
    const QVariant record = m_albums.recordAt(index);
    if (!record.isValid())
        return;
    AppZone::spawn(albumUnfavoriteFlow(record.value<AlbumBean>()));
}

QCoro::Task<> MyCollectViewModel::episodeUnfavoriteFlow(AudioBean episode)
{
    QPointer<MyCollectViewModel> self(this);
    auto dialog = ConfirmDialogs::showCancelCollection();
    const std::optional<bool> confirmed = co_await dialog;
    // A dialog closed without an answer gives an empty optional, which differs from true just as
    // false does.
    if (!self || confirmed != true)
        co_return;
    const QString id = episode.idValue();
    // Tested before the loader is shown, so this way out has nothing to hide.
    if (id.isEmpty()) {
        AppUtils::instance().showToast(u"无效的节目ID"_s);
        co_return;
    }
    GlobalLoader::instance().show(3, u"正在取消收藏..."_s);
    try {
        // A failed request is told apart from "no longer a favourite": only
        // the server's answer removes the row.
        auto task = EpisodeRepository().toggleEpisodeFavorite(id);
        const std::optional<bool> stillFavourite = co_await task;
        // Hidden as soon as the answer is in, which covers both the failure and the success below;
        // the catch block hides it for an exception.
        GlobalLoader::instance().hide();
        // The call toggles, so its answer is the new state: false means removed, true means the
        // episode is a favourite now, and empty means no usable answer. Only false goes on.
        if (!stillFavourite || *stillFavourite) {
            AppUtils::instance().showToast(u"取消收藏失败，请重试"_s);
            co_return;
        }
        // The object may have gone during the request. The toast belongs to a singleton and is
        // shown either way.
        if (self)
            self->m_episodes.removeLoadedById(id);
        AppUtils::instance().showToast(u"取消收藏成功"_s);
    } catch (...) {
        GlobalLoader::instance().hide();
        logPrint(u"ERROR: MyCollectViewModel.episodeUnfavoriteFlow: "_s + describeException(std::current_exception()));
        AppUtils::instance().showToast(u"取消收藏失败，请重试"_s);
    }
}

// Shows no toast or loader of its own, because cancelCollectionProgram does both, and its false
// simply leaves the row in place.
QCoro::Task<> MyCollectViewModel::albumUnfavoriteFlow(AlbumBean album)
{
    QPointer<MyCollectViewModel> self(this);
    auto dialog = ConfirmDialogs::showCancelCollection();
    const std::optional<bool> confirmed = co_await dialog;
    if (!self || confirmed != true)
        co_return;
    const QString id = album.idValue();
    auto task = self->cancelCollectionProgram(id);
    const bool removed = co_await task;
    if (removed && self)
        self->m_albums.removeLoadedById(id);
}

QCoro::Task<bool> MyCollectViewModel::cancelCollectionProgram(QString albumId)
{
    QPointer<MyCollectViewModel> self(this);
    GlobalLoader::instance().show(3, u"正在取消收藏..."_s);
    bool removed = false;
    try {
        auto task = AlbumRepository().addOrCancelFavoriteAlbumResult(albumId);
        const RepoResult<bool> answer = co_await task;
        // A failed request is not a removal: the row stays.
        removed = answer.ok() && !answer.value();
        AppUtils::instance().showToast(removed ? u"取消收藏成功"_s : u"取消收藏失败"_s);
        // Sent before albumUnfavoriteFlow takes the row out, so a slot connected directly still
        // finds the album in the list.
        if (removed && self)
            Q_EMIT self->changed();
    } catch (...) {
        logPrint(u"ERROR: MyCollectViewModel.cancelCollectionProgram: "_s
                 + describeException(std::current_exception()));
        AppUtils::instance().showToast(u"取消收藏失败"_s);
    }
    // Placed after the try block so that success, refusal and exception all pass through it once.
    GlobalLoader::instance().hide();
    co_return removed;
}
