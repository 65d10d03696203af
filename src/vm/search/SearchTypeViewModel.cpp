/*
 * Searches programmes by keyword into a paged list and opens the details page of a chosen row. The
 * list calls its fetcher with a page index, and the fetcher passes a copy of the current keyword
 * to the static fetchPage, so a new keyword takes effect with the next page asked for.
 */
#include "vm/search/SearchTypeViewModel.h"

#include "base/AppZone.h"
#include "bean/BeanVariant.h"
#include "nav/NavigateUtils.h"
#include "repository/PodcastRepository.h"

using namespace Qt::StringLiterals;

SearchTypeViewModel::SearchTypeViewModel(QObject *parent) : QObject(parent)
{
    m_programmes.setPageSize(kPageSize);
    m_programmes.setFetcher([this](int index) { return fetchPage(m_keyword, index); });
}

SearchTypeViewModel::~SearchTypeViewModel() = default;

void SearchTypeViewModel::setRoute(RouteEntry *route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
}

void SearchTypeViewModel::setKeyword(const QString &keyword)
{
    if (m_keyword == keyword)
        return;
    m_keyword = keyword;
    Q_EMIT keywordChanged();
}

void SearchTypeViewModel::clearKeyword()
{
    setKeyword(QString());
    Q_EMIT keywordCleared();
}

void SearchTypeViewModel::openProgramme(int index)
{
    // The row is copied out of the list first, so the navigation, which is not waited for, carries
    // only the programme's id.
    const PodcastBean programme = m_programmes.recordAt(index).value<PodcastBean>();
    AppZone::spawn(NavigateUtils::instance().pushNamed(u"/program/details"_s,
                                                       QVariantMap{{u"CategoryId"_s, programme.idValue()}}));
}

QCoro::Task<PagedPage> SearchTypeViewModel::fetchPage(QString keyword, int index)
{
    if (keyword.isEmpty())
        co_return PagedPage{{}, true};
    PodcastRepository repository;
    // Pages count from 0: index 3 skips 30 rows. The size is the same constant the constructor
    // gives the list, which keeps offsets and pages in step.
    auto task = repository.searchPodcastListByInput(
        {{u"Filter"_s, keyword}, {u"MaxResultCount"_s, kPageSize}, {u"SkipCount"_s, index * kPageSize}});
    const QList<PodcastBean> rows = co_await task;
    co_return PagedPage::bySize(toVariantList(rows), kPageSize);
}
