/*
 * Lists the listener's search history and deletes single entries of it, each with one request that
 * Repo::fetch sends and parses.
 */
#include "repository/SearchRepository.h"

#include "repository/RepositorySupport.h"

using namespace Qt::StringLiterals;

const QString SearchRepository::kHistoryListPath = u"/api/podcast-management/search-history/mine"_s;
const QString SearchRepository::kHistoryPath = u"/api/podcast-management/search-history"_s;

namespace {
// Describes a call for Repo::fetch, so that both methods differ only in the name they give and
// share the standard loader.
RepoCall searchCall(const QString &method)
{
    return RepoCall{u"SearchRepository"_s, method, RepoLoader::standard(), false};
}
} // namespace

QCoro::Task<QList<SearchResultBean>> SearchRepository::querySearchHistoryListData(QueryParams params)
{
    co_return co_await Repo::fetch<QList<SearchResultBean>>(searchCall(u"querySearchHistoryListData"_s),
                                                            RepoRequest::get(kHistoryListPath, std::move(params)),
                                                            &Repo::list<SearchResultBean>);
}

QCoro::Task<bool> SearchRepository::deleteSearchHistory(QString entryId)
{
    // The entry is named in the path, not in a parameter, and the last argument is the value given
    // back for a failure.
    co_return co_await Repo::fetch<bool>(searchCall(u"deleteSearchHistory"_s),
                                         RepoRequest::deleteRequest(RepoPath::join(kHistoryPath, entryId)),
                                         &Repo::boolean, false);
}
