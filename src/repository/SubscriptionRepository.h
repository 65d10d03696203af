#pragma once

#include "bean/SubPodcastBean.h"
#include "net/NetBody.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

// The listener's subscriptions. Stateless.
class SubscriptionRepository
{
public:
    static const QString kSubscriptionsPath;

    // "SkipCount", "MaxResultCount" from the caller. The one list method that
    // raises: every failure is logged and raised (RepoFailure with the
    // failure's message and status), so the callers can show their error state.
    QCoro::Task<QList<SubPodcastBean>> queryMySubscriptionList(QueryParams params, RequestOptions options = {});
};
