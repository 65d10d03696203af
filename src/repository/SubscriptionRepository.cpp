/*
 * Reads the listener's subscriptions through Repo::fetchResult, whose result has to be checked
 * here, and turns both ways of failing, a raise and a result that is not ok, into a log line and a
 * raise to the caller.
 */
#include "repository/SubscriptionRepository.h"

#include "base/LogUtils.h"
#include "repository/RepositorySupport.h"

using namespace Qt::StringLiterals;

const QString SubscriptionRepository::kSubscriptionsPath = u"/api/subscription/flutter/mine"_s;

namespace {
const QString kErrorLine = u"SubscriptionRepository queryMySubscriptionList error: "_s;
}

QCoro::Task<QList<SubPodcastBean>> SubscriptionRepository::queryMySubscriptionList(QueryParams params,
                                                                                 RequestOptions options)
{
    const RepoCall call{u"SubscriptionRepository"_s, u"queryMySubscriptionList"_s};
    // Declared outside the try block, as it is checked and read after it.
    RepoResult<QList<SubPodcastBean>> result;
    try {
        result = co_await Repo::fetchResult<QList<SubPodcastBean>>(
            call, RepoRequest::get(kSubscriptionsPath, std::move(params), std::move(options)), &Repo::list<SubPodcastBean>);
    } catch (...) {
        // An answer of another shape or a member of the wrong type.
        logPrint(kErrorLine + describeException(std::current_exception()));
        throw;
    }
    if (!result.ok()) {
        // A failure without a message is raised with an empty text and its status.
        const QString message = result.failure().message.value_or(QString());
        logPrint(kErrorLine + message);
        throw RepoFailure(message, result.statusCode());
    }
    co_return result.value();
}
