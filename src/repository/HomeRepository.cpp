/*
 * Loads the content of the home screens and posts the chosen interest tags. Parameters arrive as a
 * QVariantMap, become query parameters or a JSON body, and leave with a converter that turns the
 * answer into beans. Several requests exist twice, once giving a plain value and once a RepoResult
 * that keeps a failure apart from an empty answer. Some plain forms unwrap their RepoResult twin
 * and others repeat the request, so a change to a path's parameters or converter may be needed in
 * two places. The counters share one private helper.
 */
#include "repository/HomeRepository.h"

#include "repository/RepositorySupport.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

// The methods hand their request to Repo::fetch and return its task; only
// commitUserSelectorTags waits itself.
namespace {
RepoCall homeCall(const QString &method)
{
    return RepoCall{u"HomeRepository"_s, method};
}
} // namespace

QCoro::Task<QList<BannerBean>> HomeRepository::queryHomeRecommendBannerData() const
{
    // homeBannersResult repeats this request with the same path and converter; change the two
    // together.
    return Repo::fetch<QList<BannerBean>>(homeCall(u"queryHomeRecommendBannerData"_s),
                                                      RepoRequest::get(homeBannerPath), &Repo::list<BannerBean>);
}

QCoro::Task<QList<BannerBean>> HomeRepository::queryBannerByCategoryTab(QString topTabId) const
{
    // The tab id is the only parameter, sent under the key "CategoryId", so callers pass the bare
    // id and not a map.
    return Repo::fetch<QList<BannerBean>>(
        homeCall(u"queryBannerByCategoryTab"_s), RepoRequest::get(topCategoryBannersPath, QueryParams{{u"CategoryId"_s, topTabId}}),
        &Repo::list<BannerBean>);
}

QCoro::Task<QList<HomeTopBean>> HomeRepository::queryRecommendTopTabData() const
{
    return Repo::fetch<QList<HomeTopBean>>(homeCall(u"queryRecommendTopTabData"_s),
                                                       RepoRequest::get(topCategoriesPath), &Repo::list<HomeTopBean>);
}

QCoro::Task<QList<HomeCategoryBean>> HomeRepository::queryHomeRecommendCategoryData() const
{
    return Repo::fetch<QList<HomeCategoryBean>>(homeCall(u"queryHomeRecommendCategoryData"_s),
                                                            RepoRequest::get(homeCategoryAlbumsPath),
                                                            &Repo::list<HomeCategoryBean>);
}

QCoro::Task<QList<HomeCategoryBean>> HomeRepository::queryCategoryAndAlbumData(QVariantMap query) const
{
    // Unwraps the twin's result, so the request is described once. The map is moved into the
    // twin's own parameter, because this function returns its task before the answer arrives and
    // its locals end there.
    return Repo::valueOf(topCategoryAlbumsResult(std::move(query)));
}

QCoro::Task<RepoResult<QList<HomeCategoryBean>>> HomeRepository::topCategoryAlbumsResult(QVariantMap query) const
{
    // The call is named after queryCategoryAndAlbumData, which comes through here as well, so both
    // entry points carry one name.
    return Repo::fetchResult<QList<HomeCategoryBean>>(
        homeCall(u"queryCategoryAndAlbumData"_s), RepoRequest::get(topCategoryAlbumsPath, QueryParams::fromMap(query)),
        &Repo::list<HomeCategoryBean>);
}

QCoro::Task<QList<AlbumBean>> HomeRepository::queryAlbumByCategoryListData(QVariantMap query, bool raiseOnFailure) const
{
    RepoCall c = homeCall(u"queryAlbumByCategoryListData"_s);
    // The flag must be set before the call is moved into fetch. With the default false, failures
    // end in an empty list; with true, a 5xx answer raises and a refusal by the server still gives
    // the empty list.
    c.raiseUnlessRefused = raiseOnFailure;
    return Repo::fetch<QList<AlbumBean>>(std::move(c), RepoRequest::get(categoryAlbumsPath, QueryParams::fromMap(query)),
                                         &Repo::list<AlbumBean>);
}

QCoro::Task<QList<RecommendHotTagBean>> HomeRepository::queryHomeRecommendHotTags(QVariantMap query) const
{
    // hotTagsResult sends the same request; a paging or converter change belongs in both.
    return Repo::fetch<QList<RecommendHotTagBean>>(
        homeCall(u"queryHomeRecommendHotTags"_s), RepoRequest::get(hotTagsPath, QueryParams::fromMap(query)),
        &Repo::list<RecommendHotTagBean>);
}

QCoro::Task<QList<AudioBean>> HomeRepository::queryAudioListWithTag(QVariantMap query) const
{
    // Tag episodes have no RepoResult twin, so a caller cannot tell a failed request from a tag
    // without episodes.
    return Repo::fetch<QList<AudioBean>>(
        homeCall(u"queryAudioListWithTag"_s), RepoRequest::get(tagEpisodesPath, QueryParams::fromMap(query)),
        &Repo::list<AudioBean>);
}

QCoro::Task<QList<AudioBean>> HomeRepository::queryEveryDayEpisodeData(QVariantMap query) const
{
    // Goes through todayEpisodesResult, which therefore holds the only description of this
    // request.
    return Repo::valueOf(todayEpisodesResult(std::move(query)));
}

QCoro::Task<RepoResult<QList<BannerBean>>> HomeRepository::homeBannersResult() const
{
    return Repo::fetchResult<QList<BannerBean>>(homeCall(u"queryHomeRecommendBannerData"_s),
                                                RepoRequest::get(homeBannerPath), &Repo::list<BannerBean>);
}

QCoro::Task<RepoResult<QList<HomeTopBean>>> HomeRepository::topTabsResult() const
{
    return Repo::fetchResult<QList<HomeTopBean>>(homeCall(u"queryRecommendTopTabData"_s),
                                                 RepoRequest::get(topCategoriesPath), &Repo::list<HomeTopBean>);
}

QCoro::Task<RepoResult<QList<HomeCategoryBean>>> HomeRepository::homeCategoriesResult() const
{
    // The list keeps the featured block as its first entry, just as in
    // queryHomeRecommendCategoryData, so callers must not sort it before taking that entry.
    return Repo::fetchResult<QList<HomeCategoryBean>>(homeCall(u"queryHomeRecommendCategoryData"_s),
                                                      RepoRequest::get(homeCategoryAlbumsPath),
                                                      &Repo::list<HomeCategoryBean>);
}

QCoro::Task<RepoResult<QList<RecommendHotTagBean>>> HomeRepository::hotTagsResult(QVariantMap query) const
{
    return Repo::fetchResult<QList<RecommendHotTagBean>>(
        homeCall(u"queryHomeRecommendHotTags"_s), RepoRequest::get(hotTagsPath, QueryParams::fromMap(query)),
        &Repo::list<RecommendHotTagBean>);
}

QCoro::Task<RepoResult<QList<AudioBean>>> HomeRepository::todayEpisodesResult(QVariantMap query) const
{
    return Repo::fetchResult<QList<AudioBean>>(
        homeCall(u"queryEveryDayEpisodeData"_s), RepoRequest::get(todayEpisodesPath, QueryParams::fromMap(query)),
        &Repo::list<AudioBean>);
}

QCoro::Task<MsgCountBean> HomeRepository::count(QString method, QString path, RequestOptions options) const
{
    // The method name is passed in because two callers share each path and the name is what sets
    // their calls apart. The empty braces are the query, needed only to reach the options argument
    // behind it.
    return Repo::fetch<MsgCountBean>(RepoCall{u"HomeRepository"_s, method},
                                     RepoRequest::get(path, {}, std::move(options)),
                                                 &Repo::object<MsgCountBean>);
}

QCoro::Task<MsgCountBean> HomeRepository::queryHomeUnreadMsgCount(RequestOptions options) const
{
    // The options travel through to the request, which is how a count asked at start can keep a
    // 401 from opening the login page.
    return count(u"queryHomeUnreadMsgCount"_s, unreadCountPath, std::move(options));
}

QCoro::Task<MsgCountBean> HomeRepository::queryHomeUnreadMsgCountNoContext() const
{
    // Leaves the options at their default, so a 401 gets the default treatment here.
    return count(u"queryHomeUnreadMsgCountNoContext"_s, unreadCountPath);
}

QCoro::Task<MsgCountBean> HomeRepository::queryMySubscribeCount(RequestOptions options) const
{
    return count(u"queryMySubscribeCount"_s, subscribeCountPath, std::move(options));
}

QCoro::Task<MsgCountBean> HomeRepository::queryMySubscribeCountNoContext() const
{
    return count(u"queryMySubscribeCountNoContext"_s, subscribeCountPath);
}

QCoro::Task<UpdateVersionBean> HomeRepository::queryNewAppVersion(QVariantMap query) const
{
    // The answer is one object and not a list, hence Repo::object. A failed check gives
    // versionCode 0, which callers must treat as no version data and not as an old version.
    return Repo::fetch<UpdateVersionBean>(homeCall(u"queryNewAppVersion"_s),
                                                      RepoRequest::get(latestVersionPath, QueryParams::fromMap(query)),
                                                      &Repo::object<UpdateVersionBean>);
}

QCoro::Task<QString> HomeRepository::commitUserSelectorTags(QVariantMap query) const
{
    // The map is serialised here and sent as ready text: tagIds with 1 and 2 becomes
    // {"tagIds":[1,2]}, without spaces or line breaks. An empty map becomes {}.
    const JsonText body{QJsonDocument(QJsonObject::fromVariantMap(query)).toJson(QJsonDocument::Compact)};
    // The answer is not read: success and failure both give "".
    (void)co_await Repo::send(homeCall(u"commitUserSelectorTags"_s), RepoRequest::post(userTagsPath, body));
    co_return QString();
}
