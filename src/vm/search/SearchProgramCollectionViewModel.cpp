/*
 * Runs one keyword search over two paged lists, episodes and collections, either across the
 * platform or inside one programme. The route argument sets the tab, programme and keyword once
 * the component is complete; after that, submitting or changing tabs refreshes the selected list.
 * A refreshed list calls its fetcher, which copies the current keyword and programme into a static
 * fetch, and both fetches end in the shared searchPage template. Typing alone changes the keyword
 * and starts no search.
 */
#include "vm/search/SearchProgramCollectionViewModel.h"

#include "bean/BeanVariant.h"
#include "repository/AlbumRepository.h"
#include "repository/EpisodeRepository.h"
#include "vm/common/EpisodeListTap.h"

using namespace Qt::StringLiterals;

namespace {

// A route value that is there and not null.
bool present(const QVariant &value)
{
    return value.isValid() && !value.isNull();
}

// The page index counts from 0 and becomes a row offset: index 2 with 30 a page skips 60 rows.
QVariantMap searchParams(const QString &keyword, int pageSize, int index)
{
    return {{u"Filter"_s, keyword}, {u"MaxResultCount"_s, pageSize}, {u"SkipCount"_s, index * pageSize}};
}

// One page of a search over the whole platform, or inside the programme
// `podcastId` names.
template<typename Repository, typename Row>
QCoro::Task<PagedPage> searchPage(QString keyword, QString podcastId, int index, int pageSize,
                                  QCoro::Task<QList<Row>> (Repository::*platformWide)(QVariantMap) const,
                                  QCoro::Task<QList<Row>> (Repository::*inProgramme)(QVariantMap) const)
{
    // An empty box never reaches the server; the list shows its prompt.
    if (keyword.isEmpty())
        co_return PagedPage{{}, true};
    QVariantMap params = searchParams(keyword, pageSize, index);
    Repository repository;
    QList<Row> rows;
    // Without a programme the platform-wide query runs; otherwise the same paging values go to the
    // programme's query with PodcastId added.
    if (podcastId.isEmpty()) {
        auto task = (repository.*platformWide)(params);
        rows = co_await task;
    } else {
        params.insert(u"PodcastId"_s, podcastId);
        auto task = (repository.*inProgramme)(params);
        rows = co_await task;
    }
    co_return PagedPage::bySize(toVariantList(rows), pageSize);
}

} // namespace

SearchProgramCollectionViewModel::SearchProgramCollectionViewModel(QObject *parent) : QObject(parent)
{
    // These sizes must equal the ones the fetches pass to searchPage, since the row offset is
    // computed from those.
    m_episodes.setPageSize(kEpisodePageSize);
    m_albums.setPageSize(kAlbumPageSize);
    // The fetches read the box and the programme when the page is asked for.
    m_episodes.setFetcher([this](int index) { return fetchEpisodePage(m_keyword, m_podcastId, index); });
    m_albums.setFetcher([this](int index) { return fetchAlbumPage(m_keyword, m_podcastId, index); });
}

SearchProgramCollectionViewModel::~SearchProgramCollectionViewModel() = default;

void SearchProgramCollectionViewModel::setRoute(RouteEntry *route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
}

void SearchProgramCollectionViewModel::setKeyword(const QString &keyword)
{
    if (m_keyword == keyword)
        return;
    m_keyword = keyword;
    Q_EMIT keywordChanged();
}

void SearchProgramCollectionViewModel::componentComplete()
{
    start();
}

void SearchProgramCollectionViewModel::start()
{
    // Tab and programme are taken over before the keyword, because the refresh at the end picks
    // its list by the tab and its query by the programme. Without an argument nothing is searched.
    const QVariantMap args = m_route ? m_route->argument().toMap() : QVariantMap();
    if (args.isEmpty())
        return;
    const QVariant tab = args.value(u"isAlbumTab"_s);
    // Only a real bool counts: a string such as "true" leaves the episodes tab selected.
    if (present(tab) && tab.typeId() == QMetaType::Bool && tab.toBool() != m_isAlbumTab) {
        m_isAlbumTab = tab.toBool();
        Q_EMIT isAlbumTabChanged();
    }
    const QVariant podcast = args.value(u"PodcastId"_s);
    if (present(podcast) && podcast.typeId() == QMetaType::QString) {
        m_podcastId = podcast.toString();
        Q_EMIT podcastIdChanged();
    }
    const QVariant filter = args.value(u"Filter"_s);
    if (present(filter) && filter.typeId() == QMetaType::QString) {
        setKeyword(filter.toString());
        // Refreshes even when the keyword equals the present one, where setKeyword returns early.
        // An empty filter gets here too and yields an empty page without a request.
        selectedList().refresh();
    }
}

void SearchProgramCollectionViewModel::changeTab(bool isAlbumTab)
{
    if (m_isAlbumTab == isAlbumTab)
        return;
    m_isAlbumTab = isAlbumTab;
    Q_EMIT isAlbumTabChanged();
    // A tab that has received a page keeps it, even for an older keyword.
    if (!selectedList().itemsLoaded())
        selectedList().refresh();
}

void SearchProgramCollectionViewModel::submit()
{
    // An unchanged keyword is searched again, and the other tab's list is left as it is.
    selectedList().refresh();
}

void SearchProgramCollectionViewModel::clearKeyword()
{
    setKeyword(QString());
    Q_EMIT keywordCleared();
}

void SearchProgramCollectionViewModel::tapEpisode(int index)
{
    tapEpisodeInList(m_episodes.recordsAs<AudioBean>(), index);
}

QCoro::Task<PagedPage> SearchProgramCollectionViewModel::fetchEpisodePage(QString keyword, QString podcastId, int index)
{
    // The row type is deduced from the two method pointers, so both queries must return lists of
    // the same bean. The strings are moved into the coroutine's own parameters and outlive this
    // call.
    return searchPage(std::move(keyword), std::move(podcastId), index, kEpisodePageSize,
                      &EpisodeRepository::searchAllEpisodeByPlatform, &EpisodeRepository::queryPodcastAllEpisodeList);
}

QCoro::Task<PagedPage> SearchProgramCollectionViewModel::fetchAlbumPage(QString keyword, QString podcastId, int index)
{
    return searchPage(std::move(keyword), std::move(podcastId), index, kAlbumPageSize,
                      &AlbumRepository::searchAlbumInPlatform, &AlbumRepository::queryAllAlbumByPodcast);
}
