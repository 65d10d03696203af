/*
 * Fills one episode list from either a hot tag or a keyword, as the route argument decides when
 * the component is complete. A tag wins: while one is set, fetchPage ignores the keyword, and the
 * tag's episodes arrive as a single page. Without a tag, pages come from the episode search of
 * SearchProgramCollectionViewModel.
 */
#include "vm/search/SearchResultViewModel.h"

#include "bean/BeanVariant.h"
#include "repository/HomeRepository.h"
#include "vm/common/EpisodeListTap.h"
#include "vm/search/SearchProgramCollectionViewModel.h"

using namespace Qt::StringLiterals;

SearchResultViewModel::SearchResultViewModel(QObject *parent) : QObject(parent)
{
    // Must match that class's kEpisodePageSize, also 10, because its fetch computes the row offset
    // from its own constant.
    m_episodes.setPageSize(kPageSize);
    m_episodes.setFetcher([this](int index) { return fetchPage(index); });
}

SearchResultViewModel::~SearchResultViewModel() = default;

void SearchResultViewModel::setRoute(RouteEntry *route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
}

void SearchResultViewModel::setKeyword(const QString &keyword)
{
    if (m_keyword == keyword)
        return;
    m_keyword = keyword;
    Q_EMIT keywordChanged();
}

void SearchResultViewModel::componentComplete()
{
    const QVariantMap args = m_route ? m_route->argument().toMap() : QVariantMap();
    const QVariant tag = args.value(u"hotTagId"_s);
    if (tag.typeId() == QMetaType::QString && !tag.toString().isEmpty()) {
        m_tagId = tag.toString();
        Q_EMIT tagIdChanged();
        // Leaves before the filter is read, so an argument with both values never counts as a
        // search link.
        return;
    }
    // A search link: its keyword goes into the box and is searched.
    const QVariant filter = args.value(u"Filter"_s);
    if (filter.typeId() == QMetaType::QString && !filter.toString().isEmpty()) {
        setKeyword(filter.toString());
        m_searchLink = true;
        // The tag is still empty here, but searchLink and keywordSearch share this signal, and QML
        // would miss the change of searchLink without it.
        Q_EMIT tagIdChanged();
    }
}

void SearchResultViewModel::clearKeyword()
{
    setKeyword(QString());
    Q_EMIT keywordCleared();
}

void SearchResultViewModel::tapEpisode(int index)
{
    tapEpisodeInList(m_episodes.recordsAs<AudioBean>(), index);
}

// The values are read before the first suspension: the model may outlive
// nothing of this object afterwards.
QCoro::Task<PagedPage> SearchResultViewModel::fetchPage(int index)
{
    if (!m_tagId.isEmpty())
        return fetchTagPage(m_tagId, index);
    // The empty programme id selects the platform-wide search.
    return SearchProgramCollectionViewModel::fetchEpisodePage(m_keyword, QString(), index);
}

QCoro::Task<PagedPage> SearchResultViewModel::fetchTagPage(QString tagId, int index)
{
    // The whole list is page 0; a later key never asks the server.
    if (index > 0)
        co_return PagedPage{{}, true};
    HomeRepository repository;
    auto task = repository.queryAudioListWithTag({{u"TagId"_s, tagId}});
    const QList<AudioBean> rows = co_await task;
    // The true marks the list as complete, whatever the number of rows.
    co_return PagedPage{toVariantList(rows), true};
}
