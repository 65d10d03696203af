#pragma once

#include "bean/AlbumBean.h"
#include "bean/AudioBean.h"
#include "bean/BannerBean.h"
#include "bean/HomeCategoryBean.h"
#include "bean/HomeTopBean.h"
#include "bean/MsgCountBean.h"
#include "bean/RecommendHotTagBean.h"
#include "bean/UpdateVersionBean.h"
#include "repository/RepositorySupport.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

// The data of the home screens: banners, top categories, categories with
// albums, hot tags and tag episodes, today's episodes, the two counters, the
// latest version and the interest tags. No method shows the global loader;
// a failed request gives the empty result.
class HomeRepository
{
public:
    const QString homeBannerPath = QStringLiteral("/api/podcast-management/flutter-home/get-home-banners");
    const QString homeCategoryAlbumsPath = QStringLiteral("/api/podcast-management/flutter-home/get-home-category-albums");
    const QString hotTagsPath = QStringLiteral("/api/podcast-management/flutter-home/get-hot-tags");
    const QString tagEpisodesPath = QStringLiteral("/api/podcast-management/flutter-home/get-home-tag-episodes");
    const QString topCategoryAlbumsPath = QStringLiteral("/api/podcast-management/flutter-home/get-top-category-albums");
    const QString topCategoryBannersPath = QStringLiteral("/api/podcast-management/flutter-home/get-top-category-banners");
    const QString topCategoriesPath = QStringLiteral("/api/podcast-management/flutter-home/get-top-categories");
    const QString todayEpisodesPath = QStringLiteral("/api/podcast-management/flutter-home/get-today-episodes");
    const QString userTagsPath = QStringLiteral("/api/podcast-management/flutter-home/create-podcast-user-tags");
    const QString unreadCountPath =
        QStringLiteral("/api/podcast-management/flutter-home/get-comment-new-notifications-count");
    const QString subscribeCountPath =
        QStringLiteral("/api/podcast-management/flutter-home/get-subscription-new-episodes-count");
    const QString categoryAlbumsPath = QStringLiteral("/api/podcast-management/flutter-home/get-albums-by-category-id");
    const QString latestVersionPath = QStringLiteral("/api/podcast-management/flutter-home/get-latest-version");

    QCoro::Task<QList<BannerBean>> queryHomeRecommendBannerData() const;
    // {"CategoryId": topTabId}
    QCoro::Task<QList<BannerBean>> queryBannerByCategoryTab(QString topTabId) const;
    QCoro::Task<QList<HomeTopBean>> queryRecommendTopTabData() const;
    // The first entry is the featured block.
    QCoro::Task<QList<HomeCategoryBean>> queryHomeRecommendCategoryData() const;
    // {"CategoryId"}
    QCoro::Task<QList<HomeCategoryBean>> queryCategoryAndAlbumData(QVariantMap query) const;
    // {"CategoryId", "SkipCount", "MaxResultCount"}
    // raiseOnFailure: a request that failed without the server refusing it
    // (a 5xx answer, no answer) raises AppError instead of giving an empty
    // list, for a paged list that shows its error view.
    QCoro::Task<QList<AlbumBean>> queryAlbumByCategoryListData(QVariantMap query, bool raiseOnFailure = false) const;
    // {"SkipCount", "MaxResultCount"}
    QCoro::Task<QList<RecommendHotTagBean>> queryHomeRecommendHotTags(QVariantMap query) const;
    // {"TagId"}, with or without "SkipCount" and "MaxResultCount"
    QCoro::Task<QList<AudioBean>> queryAudioListWithTag(QVariantMap query) const;
    // {"SkipCount", "MaxResultCount"}
    QCoro::Task<QList<AudioBean>> queryEveryDayEpisodeData(QVariantMap query) const;
    // Both of a pair send the same request.
    // `options` lets the counts the app asks by itself at start keep a 401
    // from opening the login page.
    QCoro::Task<MsgCountBean> queryHomeUnreadMsgCount(RequestOptions options = {}) const;
    QCoro::Task<MsgCountBean> queryHomeUnreadMsgCountNoContext() const;
    QCoro::Task<MsgCountBean> queryMySubscribeCount(RequestOptions options = {}) const;
    QCoro::Task<MsgCountBean> queryMySubscribeCountNoContext() const;
    // {"platformType": 0}; a failure gives versionCode 0 (no version data).
    QCoro::Task<UpdateVersionBean> queryNewAppVersion(QVariantMap query) const;
    // {"tagIds": [id, ...]} sent as its JSON text; always "".
    QCoro::Task<QString> commitUserSelectorTags(QVariantMap query) const;

    // The same requests for the recommend tab's load, which tells a failed
    // request (the server away) from an empty answer.
    QCoro::Task<RepoResult<QList<BannerBean>>> homeBannersResult() const;
    QCoro::Task<RepoResult<QList<HomeTopBean>>> topTabsResult() const;
    QCoro::Task<RepoResult<QList<HomeCategoryBean>>> homeCategoriesResult() const;
    // {"CategoryId"}: a category tab's sections.
    QCoro::Task<RepoResult<QList<HomeCategoryBean>>> topCategoryAlbumsResult(QVariantMap query) const;
    QCoro::Task<RepoResult<QList<RecommendHotTagBean>>> hotTagsResult(QVariantMap query) const;
    QCoro::Task<RepoResult<QList<AudioBean>>> todayEpisodesResult(QVariantMap query) const;

private:
    QCoro::Task<MsgCountBean> count(QString method, QString path, RequestOptions options = {}) const;
};
