/*
 * Turns programme lists, details and subscriptions into single requests run by Repo::fetch or
 * Repo::fetchResult. Both public details methods go through podcastDetails, and the plain
 * subscribe question goes through its Result variant, with Repo::valueOf dropping the failure. No
 * call sets the raising flags of RepoCall, so a failed request comes back as an empty or failed
 * result, while a converter may still raise on an answer of another shape.
 */
#include "repository/PodcastRepository.h"

#include "repository/RepositorySupport.h"

using namespace Qt::StringLiterals;

namespace {
// The loader stays unset, so a call runs without one unless the method fills c.loader before
// handing it over.
RepoCall podcastCall(const char *method)
{
    return {u"PodcastRepository"_s, QString::fromLatin1(method)};
}
} // namespace

QCoro::Task<QList<PodcastBean>> PodcastRepository::queryRegisterHotTags() const
{
    RepoCall c = podcastCall("queryRegisterHotTags");
    c.loader = RepoLoader::standard();
    return Repo::fetch<QList<PodcastBean>>(std::move(c), RepoRequest::get(m_topsPath), &Repo::list<PodcastBean>);
}

QCoro::Task<QList<PodcastBean>> PodcastRepository::searchPodcastListByInput(QVariantMap params) const
{
    return Repo::fetch<QList<PodcastBean>>(podcastCall("searchPodcastListByInput"),
                                           RepoRequest::get(m_searchPath, QueryParams::fromMap(params)),
                                           &Repo::list<PodcastBean>);
}

QCoro::Task<std::optional<PodcastBean>> PodcastRepository::podcastDetailsData(QString podcastId,
                                                                              bool showLoader) const
{
    RepoCall c = podcastCall("podcastDetailsData");
    if (showLoader)
        c.loader = RepoLoader::standard();
    // Two layers meet here: RepoResult says whether the request worked, the optional inside holds
    // the programme. valueOf folds a failure into the empty optional.
    return Repo::valueOf(podcastDetails(std::move(c), std::move(podcastId)), std::optional<PodcastBean>());
}

QCoro::Task<RepoResult<std::optional<PodcastBean>>> PodcastRepository::podcastDetailsResult(QString podcastId) const
{
    // Logged under the same method name as podcastDetailsData, since both send the same request.
    RepoCall c = podcastCall("podcastDetailsData");
    c.loader = RepoLoader::standard();
    return podcastDetails(std::move(c), std::move(podcastId));
}

QCoro::Task<RepoResult<std::optional<PodcastBean>>> PodcastRepository::podcastDetails(RepoCall call,
                                                                                     QString podcastId) const
{
    // The id "a/b" ends up as "a%2Fb" behind the stem. An empty id is refused, which gives a
    // failed result without a request.
    return Repo::fetchResult<std::optional<PodcastBean>>(
        std::move(call), RepoRequest::get(RepoPath::join(m_flutterStem, podcastId)),
        [](const NetResult &answer) -> std::optional<PodcastBean> { return Repo::jsonObject<PodcastBean>(answer); });
}

QCoro::Task<bool> PodcastRepository::queryPodcastSubscribeState(QString podcastId) const
{
    // A failed request reads as false here, the same as "not subscribed".
    return Repo::valueOf(queryPodcastSubscribeStateResult(std::move(podcastId)));
}

QCoro::Task<RepoResult<bool>> PodcastRepository::queryPodcastSubscribeStateResult(QString podcastId) const
{
    // An answer that is not JSON is no state (and fails with its toast),
    // never "not subscribed".
    return Repo::fetchResult<bool>(podcastCall("queryPodcastSubscribeState"),
                                   RepoRequest::get(RepoPath::join(m_podcastStem, podcastId, m_isSubscribedSuffix)),
                                   [](const NetResult &answer) {
                                       // Must precede Repo::boolean, which turns whatever is not a
                                       // boolean into false. The exception makes fetchResult
                                       // report a failure instead.
                                       Repo::requireJson(answer);
                                       // Only a bare JSON true counts; "data" is not unwrapped, so
                                       // {"data":true} gives false.
                                       return Repo::boolean(answer);
                                   });
}

// false covers a failed request as well as a JSON answer other than true, so it does not prove
// that the server declined.
QCoro::Task<bool> PodcastRepository::addSubscribePodcast(QString podcastId) const
{
    return Repo::fetch<bool>(podcastCall("addSubscribePodcast"),
                             RepoRequest::post(RepoPath::join(m_podcastStem, podcastId, m_subscribeSuffix)),
                             &Repo::boolean);
}

// The result speaks about this request, not about the state after it: true means the cancellation
// went through.
QCoro::Task<bool> PodcastRepository::cancelSubscribePodcast(QString podcastId) const
{
    return Repo::fetch<bool>(podcastCall("cancelSubscribePodcast"),
                             RepoRequest::post(RepoPath::join(m_podcastStem, podcastId, m_unsubscribeSuffix)),
                             &Repo::boolean);
}
