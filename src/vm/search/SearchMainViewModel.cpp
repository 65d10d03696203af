/*
 * Loads hot tags and search history into two lists for the search start page, and deletes a
 * history entry on the server before dropping its row here. The server calls are coroutines that
 * this object starts through AppZone::spawn. Each holds a QPointer to the object, because the page
 * can close while an answer is under way, and list members are touched after the wait only once
 * that pointer has been checked.
 */
#include "vm/search/SearchMainViewModel.h"

#include "base/AppZone.h"
#include "bean/BeanVariant.h"
#include "repository/HomeRepository.h"
#include "repository/SearchRepository.h"
#include "utils/AppUtils.h"

using namespace Qt::StringLiterals;

SearchMainViewModel::SearchMainViewModel(QObject *parent) : QObject(parent) {}

SearchMainViewModel::~SearchMainViewModel() = default;

void SearchMainViewModel::setRoute(RouteEntry *route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
}

void SearchMainViewModel::setKeyword(const QString &keyword)
{
    if (m_keyword == keyword)
        return;
    m_keyword = keyword;
    Q_EMIT keywordChanged();
}

QVariantList SearchMainViewModel::hotTagsList() const
{
    return toVariantList(m_hotTags);
}

QVariantList SearchMainViewModel::historyList() const
{
    return toVariantList(m_history);
}

void SearchMainViewModel::componentComplete()
{
    // Both start at once; neither waits for the other.
    AppZone::spawn(querySearchHistoryList());
    AppZone::spawn(querySearchHotTags());
}

QCoro::Task<> SearchMainViewModel::querySearchHotTags()
{
    QPointer<SearchMainViewModel> self(this);
    HomeRepository repository;
    auto task = repository.queryHomeRecommendHotTags({{u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 10}});
    const QList<RecommendHotTagBean> tags = co_await task;
    if (!self)
        co_return;
    // Every tag the server answers shows, also beyond the 10 asked for.
    if (!tags.isEmpty())
        self->m_hotTags.append(tags);
    Q_EMIT self->hotTagsChanged();
}

// Appends instead of replacing, so a second call would add its rows after the present ones. The
// change signal goes out for an empty answer too.
QCoro::Task<> SearchMainViewModel::querySearchHistoryList()
{
    QPointer<SearchMainViewModel> self(this);
    SearchRepository repository;
    auto task = repository.querySearchHistoryListData({{u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 10}});
    const QList<SearchResultBean> entries = co_await task;
    if (!self)
        co_return;
    if (!entries.isEmpty())
        self->m_history.append(entries);
    Q_EMIT self->historyChanged();
}

void SearchMainViewModel::deleteSearchHistory(int index)
{
    if (index < 0 || index >= m_history.size())
        return;
    // The coroutine takes its own copy of the entry, which stays valid when the list changes
    // during the wait.
    AppZone::spawn(deleteEntry(m_history.at(index), index));
}

QCoro::Task<> SearchMainViewModel::deleteEntry(SearchResultBean entry, int index)
{
    QPointer<SearchMainViewModel> self(this);
    SearchRepository repository;
    auto task = repository.deleteSearchHistory(entry.idValue());
    const bool deleted = co_await task;
    if (!deleted) {
        // The toast needs nothing of this object, so it appears even when the page is gone by now.
        AppUtils::instance().showToast(u"删除失败"_s);
        co_return;
    }
    if (!self)
        co_return;
    // Another deletion may have answered first and moved the rows up: the
    // entry is looked for from its old place backwards, so the row removed is
    // the one that was deleted.
    QList<SearchResultBean> &history = self->m_history;
    // With rows A, B, C, deleting B and C sends indexes 1 and 2. If B is removed first, the search
    // for C starts at min(2, 1) = 1 and finds it. An emptied list gives -1 and the loop does not
    // run.
    for (int at = qMin(index, int(history.size()) - 1); at >= 0; --at) {
        const SearchResultBean &row = history.at(at);
        if (row.id == entry.id && row.keyword == entry.keyword) {
            history.removeAt(at);
            Q_EMIT self->historyChanged();
            co_return;
        }
    }
}

void SearchMainViewModel::cleanInputKeyword()
{
    setKeyword(QString());
}
