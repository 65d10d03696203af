/*
 * Fills the episode list of one collection page by page and keeps the favourite star in step with
 * the server. The route has to be set before componentComplete(), which reads the title and id
 * from its argument; the list's fetcher and the star's requests work with that id afterwards.
 * Requests that write members after a wait hold a QPointer to the object, because the page may be
 * gone when the answer arrives.
 */
#include "vm/program/ZipCollectionContentViewModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "bean/AlbumBean.h"
#include "bean/BeanVariant.h"
#include "repository/AlbumRepository.h"
#include "service/share/ShareService.h"
#include "utils/AppUtils.h"
#include "vm/common/EpisodeListTap.h"

using namespace Qt::StringLiterals;

ZipCollectionContentViewModel::ZipCollectionContentViewModel(QObject *parent) : QObject(parent)
{
    m_episodes.setPageSize(kPageSize);
    // The id is read at each call, not here, where it is still empty.
    m_episodes.setFetcher([this](int index) { return fetchPage(m_albumId, index); });
}

ZipCollectionContentViewModel::~ZipCollectionContentViewModel() = default;

void ZipCollectionContentViewModel::setRoute(RouteEntry *route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
}

void ZipCollectionContentViewModel::componentComplete()
{
    const QVariantMap args = m_route ? m_route->argument().toMap() : QVariantMap();
    const QVariant title = args.value(u"zipTitle"_s);
    // Only a real string is accepted; a missing or otherwise typed argument leaves the field as it
    // was.
    if (title.typeId() == QMetaType::QString)
        m_title = title.toString();
    const QVariant id = args.value(u"albumId"_s);
    if (id.typeId() == QMetaType::QString)
        m_albumId = id.toString();
    // Emitted even when nothing was read, while the favourite query below needs an id.
    Q_EMIT argumentsRead();
    if (!m_albumId.isEmpty())
        AppZone::spawn(queryAlbumFavoriteState());
}

QCoro::Task<QList<AudioBean>> ZipCollectionContentViewModel::queryAlbumEpisodesAsync(QVariantMap params)
{
    AlbumRepository repository;
    QList<AlbumEpisodesBean> entries;
    try {
        // A failed request raises: the list shows its error view, not "暂无数据".
        auto task = repository.queryAllAudioListByAlbum(params, false, true);
        entries = co_await task;
    } catch (const AppError &e) {
        throw AppError(u"加载失败: "_s + e.message());
    } catch (const std::exception &e) {
        throw AppError(u"加载失败: "_s + QString::fromUtf8(e.what()));
    }
    QList<AudioBean> episodes;
    for (const AlbumEpisodesBean &entry : entries) {
        if (entry.episode)
            episodes.append(*entry.episode);
    }
    co_return episodes;
}

// The last-page test counts the kept episodes: a page with entries lacking
// an episode ends the list.
QCoro::Task<PagedPage> ZipCollectionContentViewModel::fetchPage(QString albumId, int index)
{
    // The skip counts server entries, not kept episodes, so entries dropped for lack of an episode
    // do not shift later pages: index 2 skips 2 * 10 = 20 entries.
    auto task = queryAlbumEpisodesAsync(
        {{u"albumId"_s, albumId}, {u"SkipCount"_s, index * kPageSize}, {u"MaxResultCount"_s, kPageSize}});
    const QList<AudioBean> rows = co_await task;
    co_return PagedPage::bySize(toVariantList(rows), kPageSize);
}

QCoro::Task<> ZipCollectionContentViewModel::queryAlbumFavoriteState()
{
    QPointer<ZipCollectionContentViewModel> self(this);
    AlbumRepository repository;
    auto task = repository.queryAlbumIsFavorite(m_albumId);
    const bool favorite = co_await task;
    if (!self)
        co_return;
    self->m_isFavorite = favorite;
    Q_EMIT self->favoriteChanged();
}

void ZipCollectionContentViewModel::setBusy(bool busy)
{
    m_busy = busy;
    Q_EMIT favoriteChanged();
}

void ZipCollectionContentViewModel::collectionProgram()
{
    if (m_busy)
        return;
    // Set before the task starts, so a second tap meets the guard above.
    setBusy(true);
    AppZone::spawn(toggleFavorite());
}

QCoro::Task<> ZipCollectionContentViewModel::toggleFavorite()
{
    QPointer<ZipCollectionContentViewModel> self(this);
    AlbumRepository repository;
    try {
        auto task = repository.addOrCancelFavoriteAlbumResult(m_albumId);
        const RepoResult<bool> result = co_await task;
        // A failed request was reported by the REST client; the star stays.
        if (result.ok() && self) {
            // The star takes the state the server answers with; it is not flipped locally
            // beforehand, so a failure needs no rollback.
            self->m_isFavorite = result.value();
            AppUtils::instance().showToast(result.value() ? u"收藏成功"_s : u"取消收藏成功"_s);
        }
    } catch (...) {
        AppUtils::instance().showToast(u"操作失败，请重试"_s);
    }
    // Reached after success, a failed result and an exception alike, so the star does not stay
    // locked.
    if (self)
        self->setBusy(false);
}

void ZipCollectionContentViewModel::share(QQuickItem *button)
{
    if (m_albumId.isEmpty()) {
        AppUtils::instance().showToast(u"专辑信息加载中，请稍后重试"_s);
        return;
    }
    // Only the name and id are known on this page; the other fields keep their defaults.
    ShareService::instance().shareAlbumAt(AlbumBean{.name = m_title, .id = m_albumId}, button);
}

void ZipCollectionContentViewModel::tapEpisode(int index)
{
    tapEpisodeInList(m_episodes.recordsAs<AudioBean>(), index);
}
