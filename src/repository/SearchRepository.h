#pragma once

#include "bean/SearchResultBean.h"
#include "net/NetBody.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

// The listener's search history. Stateless.
class SearchRepository
{
public:
    static const QString kHistoryListPath;
    static const QString kHistoryPath;

    // "SkipCount", "MaxResultCount" from the caller; with the default loader.
    QCoro::Task<QList<SearchResultBean>> querySearchHistoryListData(QueryParams params);
    // A boolean answer as it stands; anything else, or a failure, false.
    QCoro::Task<bool> deleteSearchHistory(QString entryId);
};
