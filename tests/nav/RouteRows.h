/*
 * Supplies sample navigations together with the page each one must open, as plain data without
 * logic of its own. A row pairs an input, the location and the extra value pushed with it, with
 * the expected page name, QML file and argument. Nothing here is derived from the app's own route
 * table, so a route that is added, moved or renamed there needs its row changed here by hand.
 */
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// One navigation per route of the table, in table order, with the argument
// the page must receive (invalid: the page takes none).
struct RouteRow
{
    // Rows are filled by position, so the order of these fields matters: pageName and qmlFile are
    // both strings, and swapping them would still compile. The location is a concrete one with ids
    // and query filled in, such as /podcast/7, not a pattern.
    QString location;
    // Either a map or invalid. When it is invalid, an expected argument has to come from the
    // location itself.
    QVariant extra;
    // Not a unique key: /podcast/7 and /program/details both lead to ProgramDetailsPage, and
    // /episode/42 and /play/audio both to AudioPlayingPage.
    QString pageName;
    // The folder does not follow from the location: /album/9 opens a file under screen/program and
    // /web one under screen/episode, so the path is written out for each row.
    QString qmlFile;
    // Key spelling and value types are part of the expectation. Ids taken from a path stay
    // strings, as in CategoryId "7", while timestamp is a number and autoplay a bool.
    QVariant argument;
};

// Inline, so that several sources can include the header without a duplicate definition. The using
// lines sit inside the body, which keeps the literals out of the including file. Each call builds
// a new list.
inline QList<RouteRow> routeRows()
{
    using namespace Qt::StringLiterals;
    using M = QVariantMap;
    // A default-constructed QVariant is invalid, which differs from one that holds an empty map.
    // It serves both as "no extra" and as "no argument".
    const QVariant none;
    // Goes into the /program/handouts row, where an extra is passed and the expected argument is
    // still invalid: that page must not receive what the caller handed over.
    const QVariantMap fromExtra{{u"k"_s, u"v"_s}};
    // Arguments come from three places. From the path, /episode/42 gives EpisodeId "42" with
    // autoplay true and timestamp 0. From the query, q=a+b arrives decoded as Filter "a b", and
    // t=15 as timestamp 15. From the extra, the map is passed on unchanged, as for /web. The
    // /play/video row combines two of them: episodeId=7 comes from the query and the extra is
    // nested under data. Fixed paths such as /podcast/feedback must win over the id form, or
    // "feedback" would be taken for an id.
    return {
        {u"/"_s, none, u"HomeParentPage"_s, u"screen/home/HomeParentPage.qml"_s, none},
        {u"/podcast/feedback"_s, M{{u"EpisodeId"_s, u"e1"_s}}, u"PodcastFeedbackPage"_s,
         u"screen/program/PodcastFeedbackPage.qml"_s, M{{u"EpisodeId"_s, u"e1"_s}}},
        {u"/podcast/7"_s, none, u"ProgramDetailsPage"_s, u"screen/program/ProgramDetailsPage.qml"_s,
         M{{u"CategoryId"_s, u"7"_s}}},
        {u"/episode/42"_s, none, u"AudioPlayingPage"_s, u"screen/play/AudioPlayingPage.qml"_s,
         M{{u"EpisodeId"_s, u"42"_s}, {u"autoplay"_s, true}, {u"timestamp"_s, 0}}},
        {u"/album/9"_s, none, u"RecColDetailsPage"_s, u"screen/program/RecColDetailsPage.qml"_s,
         M{{u"albumId"_s, u"9"_s}}},
        {u"/search/result?q=a+b"_s, none, u"SearchResultPage"_s, u"screen/search/SearchResultPage.qml"_s,
         M{{u"Filter"_s, u"a b"_s}}},
        {u"/play/audio?autoplay=true&t=15"_s, none, u"AudioPlayingPage"_s, u"screen/play/AudioPlayingPage.qml"_s,
         M{{u"autoplay"_s, true}, {u"timestamp"_s, 15}}},
        {u"/play/video?episodeId=7"_s, M{{u"localPath"_s, u"/x.mp4"_s}}, u"VideoPlayingPage"_s,
         u"screen/play/VideoPlayingPage.qml"_s,
         M{{u"autoplay"_s, false}, {u"timestamp"_s, 0}, {u"data"_s, M{{u"localPath"_s, u"/x.mp4"_s}}},
           {u"episodeId"_s, u"7"_s}}},
        {u"/episode/article_viewer"_s, none, u"ArticleViewerPage"_s, u"screen/episode/ArticleViewerPage.qml"_s, none},
        {u"/login/main"_s, none, u"LoginPage"_s, u"screen/login/LoginPage.qml"_s, none},
        {u"/login/register"_s, none, u"RegisterPage"_s, u"screen/login/RegisterPage.qml"_s, none},
        {u"/login/findPwd"_s, M{{u"displayId"_s, u"u1"_s}}, u"FindPwdPage"_s, u"screen/login/FindPwdPage.qml"_s,
         M{{u"displayId"_s, u"u1"_s}}},
        {u"/login/editPwd"_s, none, u"EditPwdPage"_s, u"screen/login/EditPwdPage.qml"_s, none},
        {u"/login/favoriteTags"_s, none, u"FavoriteTagsPage"_s, u"screen/login/FavoriteTagsPage.qml"_s, none},
        {u"/login/finderFirst"_s, none, u"FinderFirstPage"_s, u"screen/login/FinderFirstPage.qml"_s, none},
        {u"/login/recSubProgram"_s, none, u"RecSubProgramPage"_s, u"screen/login/RecSubProgramPage.qml"_s, none},
        {u"/home/me"_s, none, u"HomeMePage"_s, u"screen/home/HomeMePage.qml"_s, none},
        {u"/home/updateToday"_s, none, u"UpdateTodayPage"_s, u"screen/home/UpdateTodayPage.qml"_s, none},
        {u"/mine/subscription"_s, none, u"MySubscriptionPage"_s, u"screen/mine/MySubscriptionPage.qml"_s, none},
        {u"/mine/msg"_s, none, u"MyMsgPage"_s, u"screen/mine/MyMsgPage.qml"_s, none},
        {u"/mine/collect"_s, none, u"MyCollectPage"_s, u"screen/mine/MyCollectPage.qml"_s, none},
        {u"/mine/recently"_s, none, u"RecentlyPlayPage"_s, u"screen/mine/RecentlyPlayPage.qml"_s, none},
        {u"/mine/downloadManager"_s, none, u"DownloadManagerPage"_s, u"screen/mine/DownloadManagerPage.qml"_s, none},
        {u"/mine/setting"_s, none, u"SettingPage"_s, u"screen/mine/SettingPage.qml"_s, none},
        {u"/mine/service"_s, none, u"MyServicePage"_s, u"screen/mine/MyServicePage.qml"_s, none},
        {u"/mine/shareApp"_s, none, u"ShareAppPage"_s, u"screen/mine/ShareAppPage.qml"_s, none},
        {u"/mine/question"_s, none, u"QuestionPage"_s, u"screen/mine/QuestionPage.qml"_s, none},
        {u"/mine/feedback"_s, none, u"MyFeedbackPage"_s, u"screen/mine/MyFeedbackPage.qml"_s, none},
        {u"/mine/feedbackHistory"_s, none, u"FeedbackHistoryPage"_s, u"screen/mine/FeedbackHistoryPage.qml"_s, none},
        {u"/mine/editProfile"_s, none, u"EditProfilePage"_s, u"screen/mine/EditProfilePage.qml"_s, none},
        {u"/mine/editEmail"_s, none, u"EditEmailPage"_s, u"screen/mine/EditEmailPage.qml"_s, none},
        {u"/mine/feedChat"_s, M{{u"data"_s, u"f1"_s}}, u"FeedChatPage"_s, u"screen/mine/FeedChatPage.qml"_s,
         M{{u"data"_s, u"f1"_s}}},
        {u"/mine/account-deletion"_s, none, u"AccountDeletionPage"_s, u"screen/mine/AccountDeletionPage.qml"_s, none},
        {u"/program/details"_s, M{{u"CategoryId"_s, u"3"_s}}, u"ProgramDetailsPage"_s,
         u"screen/program/ProgramDetailsPage.qml"_s, M{{u"CategoryId"_s, u"3"_s}}},
        {u"/program/collectionRec"_s, M{{u"podcastName"_s, u"n"_s}, {u"podcastId"_s, u"p"_s}}, u"CollectionRecPage"_s,
         u"screen/program/CollectionRecPage.qml"_s, M{{u"podcastName"_s, u"n"_s}, {u"podcastId"_s, u"p"_s}}},
        {u"/program/handouts"_s, fromExtra, u"HandoutsPage"_s, u"screen/program/HandoutsPage.qml"_s, none},
        {u"/collect/recDetails"_s, M{{u"albumId"_s, u"a"_s}}, u"RecColDetailsPage"_s,
         u"screen/program/RecColDetailsPage.qml"_s, M{{u"albumId"_s, u"a"_s}}},
        {u"/program/zipCollection"_s, M{{u"zipTitle"_s, u"z"_s}, {u"albumId"_s, u"a"_s}},
         u"ZipCollectionContentPage"_s, u"screen/program/ZipCollectionContentPage.qml"_s,
         M{{u"zipTitle"_s, u"z"_s}, {u"albumId"_s, u"a"_s}}},
        {u"/search/main"_s, none, u"SearchMainPage"_s, u"screen/search/SearchMainPage.qml"_s, none},
        {u"/search/type"_s, none, u"SearchTypePage"_s, u"screen/search/SearchTypePage.qml"_s, none},
        {u"/search/programCollection"_s, M{{u"isAlbumTab"_s, true}, {u"PodcastId"_s, u"p"_s}, {u"Filter"_s, u"f"_s}},
         u"SearchProgramCollectionPage"_s, u"screen/search/SearchProgramCollectionPage.qml"_s,
         M{{u"isAlbumTab"_s, true}, {u"PodcastId"_s, u"p"_s}, {u"Filter"_s, u"f"_s}}},
        {u"/web"_s, M{{u"webTitle"_s, u"t"_s}, {u"webUrl"_s, u"https://example.org/"_s}}, u"WebPage"_s,
         u"screen/episode/WebPage.qml"_s, M{{u"webTitle"_s, u"t"_s}, {u"webUrl"_s, u"https://example.org/"_s}}},
        {u"/scan/qr"_s, none, u"QRScannerPage"_s, u"screen/scan/QRScannerPage.qml"_s, none},
        {u"/scan/improve_network_stability"_s, none, u"ImproveNetworkStabilityPage"_s,
         u"screen/scan/ImproveNetworkStabilityPage.qml"_s, none},
        {u"/images/preview"_s, M{{u"text"_s, u"https://example.org/a.png"_s}, {u"id"_s, u"h"_s}},
         u"ImagePreviewPage"_s, u"screen/episode/ImagePreviewPage.qml"_s,
         M{{u"text"_s, u"https://example.org/a.png"_s}, {u"id"_s, u"h"_s}}},
        {u"/demo/deeplink"_s, none, u"DeepLinkDemoPage"_s, u"screen/support/DeepLinkDemoPage.qml"_s, none},
    };
}
