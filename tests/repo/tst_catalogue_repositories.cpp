// Episode, album and programme repositories against the stand-in server.
#include "RepoTestSupport.h"
#include "ServerRepoFixture.h"

#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "bean/JsonReader.h"
#include "net/AppNet.h"
#include "repository/AlbumRepository.h"
#include "repository/EpisodeRepository.h"
#include "repository/PodcastRepository.h"
#include "repository/SubscriptionRepository.h"
#include "support/LogCapture.h"

#include <QSet>
#include <QSignalSpy>
#include <QtTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
const QString kApi = u"/api/podcast-management/"_s;

// Runs the coroutine to its end from a plain test slot and hands back its result. A task cannot be
// copied, hence the move. An exception thrown inside the task comes out of this call, which
// nullAnswers() depends on.
template<typename T>
T wait(QCoro::Task<T> task)
{
    return waitTask(std::move(task));
}

QStringList idsOf(const QList<AudioBean> &episodes)
{
    QStringList ids;
    for (const AudioBean &e : episodes)
        ids << e.idValue();
    return ids;
}
} // namespace

class TstCatalogueRepositories : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void pathsReachTheServer_data();
    void pathsReachTheServer();
    void episodeFavouriteToggles();
    void albumFavouriteToggles();
    void subscriptionFollowsRequests();
    void pagingThroughAProgramme();
    void filtersMatchLiterally_data();
    void filtersMatchLiterally();
    void searchesOfSignedInUsersAreRemembered();
    void unknownIdsGiveEmptyResults();
    void anonymousTogglesAreRefused();
    void favouriteToggleAnswerShapes_data();
    void favouriteToggleAnswerShapes();
    void nullAnswers();
    void albumsFromAnyShape_data();
    void albumsFromAnyShape();
    void loaderOnlyWhenAsked();
    void everySeededAnswerParses();

private:
    ServerRepoFixture m_fx;
};

// One server serves all tests of the class, and what it printed is shown when it does not start. A
// failure here makes Qt Test skip the test functions.
void TstCatalogueRepositories::initTestCase()
{
    setupGlobalDebugPrint();
    QVERIFY2(m_fx.start(), qPrintable(m_fx.server().output()));
}

// Qt Test calls this before each test function and again before each data row, so a toggle, search
// or subscription made by one row is gone for the next. Signing out as well makes anonymous the
// starting state; tests that need a user sign in themselves.
void TstCatalogueRepositories::init()
{
    QVERIFY(m_fx.server().reset());
    m_fx.signOut();
}

void TstCatalogueRepositories::pathsReachTheServer_data()
{
    // The call column is a key into the table of lambdas in the test, so a new row needs an entry
    // of the same name there. A name without one would yield an empty std::function, and calling
    // it throws.
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    const QString e1 = m_fx.id(u"episode/1/1"_s);
    const QString al1 = m_fx.id(u"album/1/1"_s);
    const QString p1 = m_fx.id(u"podcast/1"_s);
    QTest::addRow("episode list") << u"episodeList"_s << QByteArray("GET") << kApi + u"episode/flutter"_s;
    QTest::addRow("episode favourites") << u"episodeFavourites"_s << QByteArray("GET") << kApi + u"episode/flutter/favorite"_s;
    QTest::addRow("episode by id") << u"episodeById"_s << QByteArray("GET") << kApi + u"episode/flutter/"_s + e1;
    // One episode can be had by two routes, with and without flutter in the path. The two
    // repository calls also differ in how they take a null answer, as nullAnswers() shows.
    QTest::addRow("get episode") << u"getEpisode"_s << QByteArray("GET") << kApi + u"episode/"_s + e1;
    QTest::addRow("episode is favourite") << u"episodeIsFavourite"_s << QByteArray("GET")
                                          << kApi + u"episode/"_s + e1 + u"/is-favorited"_s;
    QTest::addRow("episode toggle") << u"episodeToggle"_s << QByteArray("POST")
                                    << kApi + u"episode/"_s + e1 + u"/fav-unfav"_s;
    QTest::addRow("album contents") << u"albumContents"_s << QByteArray("GET") << kApi + u"album-episode/flutter"_s;
    QTest::addRow("album details") << u"albumDetails"_s << QByteArray("GET") << kApi + u"album/flutter/"_s + al1;
    QTest::addRow("album is favourite") << u"albumIsFavourite"_s << QByteArray("GET")
                                        << kApi + u"album/"_s + al1 + u"/is-favorited"_s;
    QTest::addRow("album toggle") << u"albumToggle"_s << QByteArray("POST") << kApi + u"album/"_s + al1 + u"/fav-unfav"_s;
    QTest::addRow("album favourites") << u"albumFavourites"_s << QByteArray("GET") << kApi + u"album/flutter/favorite"_s;
    QTest::addRow("album search") << u"albumSearch"_s << QByteArray("GET") << kApi + u"album/flutter"_s;
    // Reached through queryRegisterHotTags(), whose name does not hint at the tops route.
    QTest::addRow("tops") << u"tops"_s << QByteArray("GET") << kApi + u"podcast/flutter/tops"_s;
    QTest::addRow("programme search") << u"podcastSearch"_s << QByteArray("GET") << kApi + u"podcast/flutter"_s;
    QTest::addRow("programme details") << u"podcastDetails"_s << QByteArray("GET") << kApi + u"podcast/flutter/"_s + p1;
    QTest::addRow("subscribed state") << u"subscribedState"_s << QByteArray("GET")
                                      << kApi + u"podcast/"_s + p1 + u"/is-subscribed"_s;
    QTest::addRow("subscribe") << u"subscribe"_s << QByteArray("POST") << kApi + u"podcast/"_s + p1 + u"/subscribe"_s;
    QTest::addRow("unsubscribe") << u"unsubscribe"_s << QByteArray("POST") << kApi + u"podcast/"_s + p1 + u"/unsubscribe"_s;
}

void TstCatalogueRepositories::pathsReachTheServer()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    // The toggles and subscriptions are refused to anonymous users, and the status check at the
    // end expects 200.
    m_fx.signIn();
    const QString e1 = m_fx.id(u"episode/1/1"_s);
    const QString al1 = m_fx.id(u"album/1/1"_s);
    const QString p1 = m_fx.id(u"podcast/1"_s);
    const QVariantMap page{{u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 10}};
    const EpisodeRepository episodes;
    const AlbumRepository albums;
    const PodcastRepository podcasts;
    // The lambdas are only stored here; one of them runs per row. They capture the locals by
    // reference, which holds because the table never outlives this function. The false passed in
    // two of them keeps the loader away, as loaderOnlyWhenAsked() checks.
    const QHash<QString, std::function<void()>> calls{
        {u"episodeList"_s, [&] { wait(episodes.queryPodcastAllEpisodeList(page)); }},
        {u"episodeFavourites"_s, [&] { wait(episodes.queryMyCollectEpisodeList(page)); }},
        {u"episodeById"_s, [&] { wait(episodes.queryEpisodeByEpisodeId(e1)); }},
        {u"getEpisode"_s, [&] { wait(episodes.getEpisodeById(e1)); }},
        {u"episodeIsFavourite"_s, [&] { wait(episodes.queryEpisodeIsFavorite(e1)); }},
        {u"episodeToggle"_s, [&] { wait(episodes.addOrCancelEpisodeFavorite(e1)); }},
        {u"albumContents"_s, [&] { wait(albums.queryAllAudioListByAlbum({{u"albumId"_s, al1}}, false)); }},
        {u"albumDetails"_s, [&] { wait(albums.queryAlbumDetails(al1)); }},
        {u"albumIsFavourite"_s, [&] { wait(albums.queryAlbumIsFavorite(al1)); }},
        {u"albumToggle"_s, [&] { wait(albums.addOrCancelFavoriteAlbum(al1)); }},
        {u"albumFavourites"_s, [&] { wait(albums.queryMyCollectAlbumList(page)); }},
        {u"albumSearch"_s, [&] { wait(albums.searchAlbumInPlatform(page)); }},
        {u"tops"_s, [&] { wait(podcasts.queryRegisterHotTags()); }},
        {u"podcastSearch"_s, [&] { wait(podcasts.searchPodcastListByInput(page)); }},
        {u"podcastDetails"_s, [&] { wait(podcasts.podcastDetailsData(p1, false)); }},
        {u"subscribedState"_s, [&] { wait(podcasts.queryPodcastSubscribeState(p1)); }},
        {u"subscribe"_s, [&] { wait(podcasts.addSubscribePodcast(p1)); }},
        {u"unsubscribe"_s, [&] { wait(podcasts.cancelSubscribePodcast(p1)); }},
    };
    // Marked after signing in, so requests made for that are not counted.
    const qint64 since = m_fx.server().lastSequence();
    calls.value(call)();
    const QJsonArray requests = m_fx.requestsSince(since);
    // Exactly one request shows that the repository neither repeats the call nor sends an extra
    // one, and it makes at(0) below valid.
    QCOMPARE(requests.size(), 1);
    const QJsonObject request = requests.at(0).toObject();
    QCOMPARE(request.value(u"method"_s).toString().toLatin1(), method);
    QCOMPARE(request.value(u"path"_s).toString(), path);
    QCOMPARE(request.value(u"status"_s).toInt(), 200);
}

void TstCatalogueRepositories::episodeFavouriteToggles()
{
    m_fx.signIn(u"user/newbie"_s);
    const EpisodeRepository repo;
    const QString id = m_fx.id(u"episode/3/2"_s);
    // The contains() checks see one page of 50, so the user's favourites must fit into it for an
    // absent id to mean anything.
    const QVariantMap page{{u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 50}};
    // The favourite must be absent at first, since one and the same call adds and removes: the
    // first toggle then answers true for the new state and the second false.
    QVERIFY(!wait(repo.queryEpisodeIsFavorite(id)));
    QVERIFY(!idsOf(wait(repo.queryMyCollectEpisodeList(page))).contains(id));

    QCOMPARE(wait(repo.addOrCancelEpisodeFavorite(id)), true);
    QVERIFY(wait(repo.queryEpisodeIsFavorite(id)));
    // value(0) gives an empty text for an empty list, so a missing favourite fails the comparison
    // instead of reading out of bounds.
    QCOMPARE(idsOf(wait(repo.queryMyCollectEpisodeList(page))).value(0), id); // latest favourite first

    QCOMPARE(wait(repo.addOrCancelEpisodeFavorite(id)), false);
    QVERIFY(!wait(repo.queryEpisodeIsFavorite(id)));
    QVERIFY(!idsOf(wait(repo.queryMyCollectEpisodeList(page))).contains(id));
}

void TstCatalogueRepositories::albumFavouriteToggles()
{
    m_fx.signIn(u"user/newbie"_s);
    const AlbumRepository repo;
    const QString id = m_fx.id(u"album/5/1"_s);
    const QVariantMap page{{u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 50}};
    auto favouriteIds = [&] {
        QStringList ids;
        for (const AlbumBean &a : wait(repo.queryMyCollectAlbumList(page)))
            ids << a.idValue();
        return ids;
    };
    QVERIFY(!favouriteIds().contains(id));
    QCOMPARE(wait(repo.addOrCancelFavoriteAlbum(id)), true);
    QVERIFY(wait(repo.queryAlbumIsFavorite(id)));
    QVERIFY(favouriteIds().contains(id));
    QCOMPARE(wait(repo.addOrCancelFavoriteAlbum(id)), false);
    QVERIFY(!wait(repo.queryAlbumIsFavorite(id)));
    QVERIFY(!favouriteIds().contains(id));
}

void TstCatalogueRepositories::subscriptionFollowsRequests()
{
    m_fx.signIn(u"user/newbie"_s);
    const PodcastRepository repo;
    const QString id = m_fx.id(u"podcast/20"_s);
    const QString user = m_fx.id(u"user/newbie"_s);
    // Reads the stored flag directly: 0 while the subscription runs, 1 once it has ended. It lets
    // the test tell a row marked as ended from what the list call merely leaves out.
    const QString state = u"SELECT unsubscribed FROM subscriptions WHERE user_id = ? AND podcast_id = ?"_s;
    QVERIFY(!wait(repo.queryPodcastSubscribeState(id)));
    QCOMPARE(wait(repo.cancelSubscribePodcast(id)), false); // nothing to end

    auto subscribedIds = [] {
        QStringList ids;
        SubscriptionRepository subscriptions;
        for (const SubPodcastBean &s :
             wait(subscriptions.queryMySubscriptionList({{u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 100}})))
            ids << s.podcastIdValue();
        return ids;
    };
    QCOMPARE(wait(repo.addSubscribePodcast(id)), true);
    QCOMPARE(wait(repo.addSubscribePodcast(id)), true); // also when already subscribed
    QVERIFY(wait(repo.queryPodcastSubscribeState(id)));
    QCOMPARE(m_fx.dbValue(state, {user, id}).toInt(), 0);
    // Subscribing twice must leave one entry, which contains() would not reveal.
    QCOMPARE(subscribedIds().count(id), 1);

    QCOMPARE(wait(repo.cancelSubscribePodcast(id)), true);
    QVERIFY(!wait(repo.queryPodcastSubscribeState(id)));
    QCOMPARE(m_fx.dbValue(state, {user, id}).toInt(), 1); // the row stays, marked
    QVERIFY(!subscribedIds().contains(id));

    // Opening the programme marks it viewed, for subscribers only.
    QVERIFY(wait(repo.addSubscribePodcast(id)));
    // The clock is set after subscribing, so 2031-01-02T03:04:05 can come into last_viewed_at only
    // by opening the programme, and a fixed time allows an exact comparison.
    m_fx.server().setClock(QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5)));
    QVERIFY(wait(repo.podcastDetailsData(id, false)).has_value());
    m_fx.server().setClock({});
    QCOMPARE(m_fx.dbValue(u"SELECT last_viewed_at FROM subscriptions WHERE user_id = ? AND podcast_id = ?"_s, {user, id})
                 .toString(),
             u"2031-01-02T03:04:05"_s);
}

void TstCatalogueRepositories::pagingThroughAProgramme()
{
    const EpisodeRepository repo;
    const QString podcast = m_fx.id(u"podcast/1"_s);
    QSet<QString> seen;
    QList<int> sizes;
    // Dates are compared as texts, and "9999" sorts after a text starting with an earlier year, so
    // the first episode passes.
    QString previousDate = u"9999"_s;
    // With 45 episodes and pages of 10, skips of 0 to 30 give full pages, 40 gives the last 5, and
    // 50 lies beyond the end and must give an empty list, not an error.
    for (int pageIndex = 0; pageIndex < 6; ++pageIndex) {
        const QList<AudioBean> page = wait(repo.queryPodcastAllEpisodeList(
            {{u"PodcastId"_s, podcast}, {u"MaxResultCount"_s, 10}, {u"SkipCount"_s, pageIndex * 10}}));
        sizes << int(page.size());
        for (const AudioBean &e : page) {
            QCOMPARE(e.podcastIdValue(), podcast);
            // previousDate is kept across pages, so the order is also checked where one page meets
            // the next. Equal dates are allowed.
            QVERIFY2(e.publishDateValue() <= previousDate, "newest first");
            previousDate = e.publishDateValue();
            seen.insert(e.idValue());
        }
    }
    // The parentheses keep the macro from taking the commas inside the braces as separate
    // arguments.
    QCOMPARE(sizes, (QList<int>{10, 10, 10, 10, 5, 0}));
    // The page sizes add up to 45, so 45 different ids mean that no episode came twice.
    QCOMPARE(seen.size(), 45);
}

void TstCatalogueRepositories::filtersMatchLiterally_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("expectMatches");
    QTest::addRow("Chinese") << u"诗"_s << true;
    // In an SQL LIKE pattern % matches any run of characters and _ any single one, so if the
    // filter were used as a pattern these rows would find episodes. The quote and the backslash
    // probe string literals and escaping.
    QTest::addRow("percent") << u"%"_s << false;
    QTest::addRow("underscore") << u"_"_s << false;
    QTest::addRow("quote") << u"'"_s << false;
    // A plus sign can be decoded as a space in a query string; "C++" has to arrive as typed.
    QTest::addRow("C++") << u"C++"_s << false;
    QTest::addRow("backslash") << u"\\"_s << false;
}

void TstCatalogueRepositories::filtersMatchLiterally()
{
    QFETCH(QString, filter);
    QFETCH(bool, expectMatches);
    const EpisodeRepository repo;
    const QList<AudioBean> found = wait(
        repo.searchAllEpisodeByPlatform({{u"Filter"_s, filter}, {u"MaxResultCount"_s, 100}, {u"SkipCount"_s, 0}}));
    QCOMPARE(!found.isEmpty(), expectMatches);
    for (const AudioBean &e : found)
        QVERIFY(e.nameValue().contains(filter) || e.descriptionValue().contains(filter));
    // The same filter reaches programmes and albums unchanged.
    const QVariantMap params{{u"Filter"_s, filter}, {u"MaxResultCount"_s, 30}, {u"SkipCount"_s, 0}};
    // expectMatches speaks of episodes alone; for programmes and albums only the hits that come
    // back are checked.
    for (const PodcastBean &p : wait(PodcastRepository().searchPodcastListByInput(params)))
        QVERIFY(p.nameValue().contains(filter) || p.oneWordValue().contains(filter) || p.descriptionValue().contains(filter));
    for (const AlbumBean &a : wait(AlbumRepository().searchAlbumInPlatform(params)))
        QVERIFY(a.nameValue().contains(filter) || a.descriptionValue().contains(filter));
}

void TstCatalogueRepositories::searchesOfSignedInUsersAreRemembered()
{
    const QString user = m_fx.id(u"user/newbie"_s);
    const QString countSql = u"SELECT search_count FROM search_history WHERE owner_id = ? AND keyword = ?"_s;
    // The spaces around the keyword are there to be removed: the history is looked up under the
    // trimmed text.
    const QVariantMap params{{u"Filter"_s, u"  历史 "_s}, {u"MaxResultCount"_s, 10}, {u"SkipCount"_s, 0}};
    wait(EpisodeRepository().searchAllEpisodeByPlatform(params)); // anonymous: no trace
    // No row means an invalid QVariant; toInt() alone would turn that into 0 and hide the
    // difference between no row and a zero count.
    QVERIFY(!m_fx.dbValue(countSql, {user, u"历史"_s}).isValid());

    m_fx.signIn(u"user/newbie"_s);
    wait(EpisodeRepository().searchAllEpisodeByPlatform(params));
    QCOMPARE(m_fx.dbValue(countSql, {user, u"历史"_s}).toInt(), 1);
    wait(AlbumRepository().searchAlbumInPlatform(params));
    wait(PodcastRepository().searchPodcastListByInput(params));
    // Episode, album and programme searches share one counter per user and keyword: 1 from before,
    // plus one for each of the two calls above, gives 3.
    QCOMPARE(m_fx.dbValue(countSql, {user, u"历史"_s}).toInt(), 3);
    // A programme's own list without a filter is no search.
    wait(EpisodeRepository().queryPodcastAllEpisodeList({{u"PodcastId"_s, m_fx.id(u"podcast/1"_s)}}));
    // Counts rows, not searches: the three searches share one row, and a second row would mean the
    // unfiltered list had been recorded.
    QCOMPARE(m_fx.dbValue(u"SELECT COUNT(*) FROM search_history WHERE owner_id = ?"_s, {user}).toInt(), 1);
}

void TstCatalogueRepositories::unknownIdsGiveEmptyResults()
{
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    const QString unknown = u"00000000-0000-4000-8000-000000000000"_s;
    QCOMPARE(wait(EpisodeRepository().queryEpisodeByEpisodeId(unknown)), AudioBean{});
    QVERIFY(!wait(EpisodeRepository().getEpisodeById(unknown)).has_value());
    QCOMPARE(wait(EpisodeRepository().queryEpisodeIsFavorite(unknown)), false);
    QCOMPARE(wait(AlbumRepository().queryAlbumDetails(unknown)), AlbumBean{});
    QCOMPARE(wait(AlbumRepository().queryAlbumIsFavorite(unknown)), false);
    QVERIFY(!wait(PodcastRepository().podcastDetailsData(unknown, false)).has_value());
    QCOMPARE(wait(PodcastRepository().queryPodcastSubscribeState(unknown)), false);
    // One toast per call so far, in call order: index 0 is the first episode call, 3 the first
    // album call and 5 the first programme call. The album contents are asked for after this count
    // and so do not enter it.
    QCOMPARE(toasts.size(), 7);
    QCOMPARE(toasts.at(0).at(0).toString(), u"单集不存在"_s);
    QCOMPARE(toasts.at(3).at(0).toString(), u"专辑不存在"_s);
    QCOMPARE(toasts.at(5).at(0).toString(), u"节目不存在"_s);
    // An unknown album has no contents.
    QVERIFY(wait(AlbumRepository().queryAllAudioListByAlbum({{u"albumId"_s, unknown}}, false)).isEmpty());
}

void TstCatalogueRepositories::anonymousTogglesAreRefused()
{
    QSignalSpy login(&AppNet::instance(), &AppNet::loginPageRequested);
    // init() has signed out, so these run without a user. Each refusal answers false and asks for
    // the login page once, hence the 4 below.
    QCOMPARE(wait(EpisodeRepository().addOrCancelEpisodeFavorite(m_fx.id(u"episode/1/1"_s))), false);
    QCOMPARE(wait(AlbumRepository().addOrCancelFavoriteAlbum(m_fx.id(u"album/1/1"_s))), false);
    QCOMPARE(wait(PodcastRepository().addSubscribePodcast(m_fx.id(u"podcast/1"_s))), false);
    QCOMPARE(wait(PodcastRepository().cancelSubscribePodcast(m_fx.id(u"podcast/1"_s))), false);
    QCOMPARE(login.size(), 4);
    // State queries answer false to anonymous listeners, without a 401.
    QCOMPARE(wait(EpisodeRepository().queryEpisodeIsFavorite(m_fx.id(u"episode/1/1"_s))), false);
    QCOMPARE(login.size(), 4);
    // Counts the rows of all users, so it also relies on the seed holding no favourite for this
    // episode.
    QCOMPARE(m_fx.dbValue(u"SELECT COUNT(*) FROM episode_favorites WHERE episode_id = ?"_s,
                          {m_fx.id(u"episode/1/1"_s)})
                 .toInt(),
             0);
}

void TstCatalogueRepositories::favouriteToggleAnswerShapes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("contentType");
    // Two columns because the toggles read the same body by different rules: the episode toggle
    // also takes the text true in any letter case, the album toggle takes a JSON boolean and
    // nothing else.
    QTest::addColumn<bool>("episodeToggle");
    QTest::addColumn<bool>("albumToggle");
    const QString json = u"application/json; charset=utf-8"_s;
    QTest::addRow("true") << QByteArray("true") << json << true << true;
    QTest::addRow("false") << QByteArray("false") << json << false << false;
    QTest::addRow("text true") << QByteArray("\"true\"") << json << true << false;
    QTest::addRow("text TRUE") << QByteArray("\"TRUE\"") << json << true << false;
    QTest::addRow("text TrUe") << QByteArray("\"TrUe\"") << json << true << false;
    // Not JSON, so the body can only be read as text; the episode toggle still accepts it.
    QTest::addRow("plain text True") << QByteArray("True") << u"text/plain"_s << true << false;
    QTest::addRow("text yes") << QByteArray("\"yes\"") << json << false << false;
    QTest::addRow("number 1") << QByteArray("1") << json << false << false;
    QTest::addRow("object") << QByteArray("{}") << json << false << false;
    QTest::addRow("null") << QByteArray("null") << json << false << false;
    QTest::addRow("empty") << QByteArray() << json << false << false;
}

void TstCatalogueRepositories::favouriteToggleAnswerShapes()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, contentType);
    QFETCH(bool, episodeToggle);
    QFETCH(bool, albumToggle);
    m_fx.signIn();
    const QString e1 = m_fx.id(u"episode/1/1"_s);
    const QString al1 = m_fx.id(u"album/1/1"_s);
    // The prepared answer is tied to method and path and must be in place before the call. It
    // takes the place of the real toggle, so the result depends on the body and its content type
    // alone.
    QVERIFY(m_fx.server().canned(u"POST"_s, kApi + u"episode/"_s + e1 + u"/fav-unfav"_s, 200, body, contentType));
    QCOMPARE(wait(EpisodeRepository().addOrCancelEpisodeFavorite(e1)), episodeToggle);
    QVERIFY(m_fx.server().canned(u"POST"_s, kApi + u"album/"_s + al1 + u"/fav-unfav"_s, 200, body, contentType));
    QCOMPARE(wait(AlbumRepository().addOrCancelFavoriteAlbum(al1)), albumToggle);
    QVERIFY(m_fx.server().canned(u"GET"_s, kApi + u"episode/"_s + e1 + u"/is-favorited"_s, 200, body, contentType));
    QCOMPARE(wait(EpisodeRepository().queryEpisodeIsFavorite(e1)), albumToggle); // only a JSON boolean
}

void TstCatalogueRepositories::nullAnswers()
{
    const QString e1 = m_fx.id(u"episode/1/1"_s);
    // getEpisodeById() returns an optional and takes null as no episode, while
    // queryEpisodeByEpisodeId() must return a record and throws on the same answer.
    QVERIFY(m_fx.server().canned(u"GET"_s, kApi + u"episode/"_s + e1, 200, "null"));
    QVERIFY(!wait(EpisodeRepository().getEpisodeById(e1)).has_value());
    QVERIFY(m_fx.server().canned(u"GET"_s, kApi + u"episode/flutter/"_s + e1, 200, "null"));
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, wait(EpisodeRepository().queryEpisodeByEpisodeId(e1)));
    // Must replace the null set for the same path above, since null would give an empty optional
    // and no exception. An array is an answer of the wrong shape, not a missing one.
    QVERIFY(m_fx.server().canned(u"GET"_s, kApi + u"episode/"_s + e1, 200, "[1]"));
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, wait(EpisodeRepository().getEpisodeById(e1)));
    const QString p1 = m_fx.id(u"podcast/1"_s);
    QVERIFY(m_fx.server().canned(u"GET"_s, kApi + u"podcast/flutter/"_s + p1, 200, "\"p1\""));
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, wait(PodcastRepository().podcastDetailsData(p1, false)));
    QVERIFY(m_fx.server().canned(u"GET"_s, kApi + u"episode/flutter"_s, 200, R"({"items": [{"id": 1}]})"));
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, wait(EpisodeRepository().searchAllEpisodeByPlatform({})));
}

void TstCatalogueRepositories::albumsFromAnyShape_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("logLines"); // lines that must appear
    const QByteArray a1 = R"({"id": "a1", "name": "甲"})";
    const QByteArray a2 = R"({"id": "a2", "name": "乙"})";
    const QStringList both{u"a1"_s, u"a2"_s};
    // The count is of albums that were read, not of elements received: the rows with a bad element
    // still expect 2.
    const QString done = u"📚 AlbumRepository: 成功解析 2 个专辑"_s;
    QTest::addRow("items") << QByteArray(R"({"items": [)" + a1 + ", " + a2 + "]}") << both
                           << QStringList{u"📚 AlbumRepository: 响应是Map，keys: (items)"_s,
                                          u"📚 AlbumRepository: 找到数据字段，类型 - List"_s,
                                          u"📚 AlbumRepository: 数据是List，长度 - 2"_s, done};
    QTest::addRow("Items") << QByteArray(R"({"Items": [)" + a1 + ", " + a2 + "]}") << both << QStringList{done};
    QTest::addRow("data") << QByteArray(R"({"data": [)" + a1 + ", " + a2 + "]}") << both << QStringList{done};
    QTest::addRow("result") << QByteArray(R"({"result": [)" + a1 + ", " + a2 + "]}") << both << QStringList{done};
    // The null under items does not count as found, so the lookup goes on to data.
    QTest::addRow("items null, data") << QByteArray(R"({"items": null, "data": [)" + a1 + ", " + a2 + "]}") << both
                                      << QStringList{done};
    // The lookup goes one level deep. result is found but is a map, so the items inside it are not
    // reached and the list stays empty.
    QTest::addRow("result holding items") << QByteArray(R"({"result": {"items": [)" + a1 + "]}}") << QStringList()
                                          << QStringList{u"📚 AlbumRepository: 找到数据字段，类型 - Map"_s,
                                                         u"📚 AlbumRepository: 数据不是List类型"_s};
    // Length 3 counts the number as well; it is then skipped, which leaves 2 albums.
    QTest::addRow("bare array with a number") << QByteArray("[" + a1 + ", 3, " + a2 + "]") << both
                                              << QStringList{u"📚 AlbumRepository: 响应数据类型 - List"_s,
                                                             u"📚 AlbumRepository: 未找到数据字段"_s,
                                                             u"📚 AlbumRepository: 响应本身是List，长度 - 3"_s, done};
    // Only the record with the numeric id is dropped. Elsewhere, as in nullAnswers(), the same
    // mistake fails a whole episode list.
    QTest::addRow("element of wrong type") << QByteArray(R"({"items": [)" + a1 + R"(, {"id": 5}, )" + a2 + "]}")
                                           << both << QStringList{done};
    QTest::addRow("no data member") << QByteArray(R"({"totalCount": 0})") << QStringList()
                                    << QStringList{u"📚 AlbumRepository: 未找到数据字段"_s};
    QTest::addRow("a text") << QByteArray("\"x\"") << QStringList()
                            << QStringList{u"📚 AlbumRepository: 响应数据类型 - String"_s,
                                           u"📚 AlbumRepository: 未找到数据字段"_s};
}

void TstCatalogueRepositories::albumsFromAnyShape()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, logLines);
    LogCapture log;
    QVERIFY(m_fx.server().canned(u"GET"_s, kApi + u"album/flutter"_s, 200, body));
    const QVariantMap params{{u"PodcastId"_s, u"p1"_s}, {u"MaxResultCount"_s, 30}, {u"SkipCount"_s, 0}};
    QStringList got;
    for (const AlbumBean &a : wait(AlbumRepository().queryAllAlbumByPodcast(params)))
        got << a.idValue();
    QCOMPARE(got, ids);
    // A QVariantMap is sorted by key, so the log shows MaxResultCount first even though PodcastId
    // was given first.
    QVERIFY(log.contains(u"📚 AlbumRepository: 请求参数 - {MaxResultCount: 30, PodcastId: p1, SkipCount: 0}"_s));
    QVERIFY(log.containsPart(u"📚 AlbumRepository: 响应数据 - "_s));
    for (const QString &line : logLines)
        QVERIFY2(log.contains(line), qPrintable(line + u"\n"_s + log.lines().join(u'\n')));
    // Recognises the rows with a bad element by their raw text, so the spacing in the data
    // function matters: {"id": 5} and ", 3, " must stay as written.
    if (body.contains("{\"id\": 5}") || body.contains(", 3, "))
        QVERIFY(log.containsPart(u"📚 AlbumRepository: 解析单个album失败 - "_s));
}

void TstCatalogueRepositories::loaderOnlyWhenAsked()
{
    // No window here: a shown loader logs that it found no overlay.
    LogCapture log;
    const QString p1 = m_fx.id(u"podcast/1"_s);
    wait(PodcastRepository().podcastDetailsData(p1, false));
    wait(AlbumRepository().queryAllAudioListByAlbum({{u"albumId"_s, m_fx.id(u"album/1/1"_s)}}, false));
    QVERIFY(!log.containsPart(u"GlobalLoader"_s));
    wait(PodcastRepository().podcastDetailsData(p1));
    // Left out, the second argument means that the loader is shown. The log is not cleared, so the
    // later check expects 3: this call, the album contents and the tops.
    QCOMPARE(log.lines().filter(u"GlobalLoader: no overlay found"_s).size(), 1);
    wait(AlbumRepository().queryAllAudioListByAlbum({{u"albumId"_s, m_fx.id(u"album/1/1"_s)}}));
    wait(PodcastRepository().queryRegisterHotTags());
    QCOMPARE(log.lines().filter(u"GlobalLoader: no overlay found"_s).size(), 3);
}

void TstCatalogueRepositories::everySeededAnswerParses()
{
    // Every GET route of the catalogue on the seeded server, read with the
    // records: no type error anywhere.
    m_fx.signIn();
    const EpisodeRepository episodes;
    const AlbumRepository albums;
    const PodcastRepository podcasts;
    QStringList episodeIds;
    // Ends at the first page with fewer than 100 episodes. A total that is an exact multiple of
    // 100 costs one more request, which returns an empty page.
    for (int skip = 0;; skip += 100) {
        const QList<AudioBean> page =
            wait(episodes.searchAllEpisodeByPlatform({{u"MaxResultCount"_s, 100}, {u"SkipCount"_s, skip}}));
        episodeIds << idsOf(page);
        if (page.size() < 100)
            break;
    }
    QVERIFY(episodeIds.size() > 300);
    for (const QString &slug : {u"episode/1/1"_s, u"episode/2/5"_s, u"episode/2/6"_s, u"episode/2/7"_s,
                                u"episode/2/8"_s, u"episode/2/9"_s}) {
        const AudioBean one = wait(episodes.queryEpisodeByEpisodeId(m_fx.id(slug)));
        QCOMPARE(one.idValue(), m_fx.id(slug));
        QVERIFY(one.podcast.has_value());
        QCOMPARE(wait(episodes.getEpisodeById(m_fx.id(slug)))->idValue(), m_fx.id(slug));
    }
    QCOMPARE(wait(episodes.queryEpisodeByEpisodeId(m_fx.id(u"episode/2/5"_s))).episodeType, EpisodeTypeEnum::video);
    // The result is not looked at; the call is here because a field of the wrong type would throw.
    wait(episodes.queryMyCollectEpisodeList({{u"MaxResultCount"_s, 100}}));

    const QList<PodcastBean> tops = wait(podcasts.queryRegisterHotTags());
    QCOMPARE(tops.size(), 35);
    for (const PodcastBean &p : tops)
        QCOMPARE(wait(podcasts.podcastDetailsData(p.idValue(), false))->idValue(), p.idValue());

    int albumCount = 0;
    for (const PodcastBean &p : tops) {
        for (const AlbumBean &a : wait(albums.searchAlbumInPlatform({{u"PodcastId"_s, p.idValue()}, {u"MaxResultCount"_s, 30}}))) {
            ++albumCount;
            QCOMPARE(wait(albums.queryAlbumDetails(a.idValue())), a);
            const QList<AlbumEpisodesBean> contents =
                wait(albums.queryAllAudioListByAlbum({{u"albumId"_s, a.idValue()}, {u"MaxResultCount"_s, 100}}, false));
            // Holds as long as no album has more than 100 episodes, the page size asked for.
            QCOMPARE(contents.size(), a.episodeCount);
        }
    }
    QCOMPARE(albumCount, 79);
    const AlbumBean material = wait(albums.queryAlbumDetails(m_fx.id(u"album/3/2"_s)));
    QCOMPARE(material.attachments.size(), 1);
    QCOMPARE(material.attachments.at(0).nameValue(), u"专辑资料"_s);
    QCOMPARE(wait(albums.queryAlbumDetails(m_fx.id(u"album/4/2"_s))).attachments.size(), 1);
    wait(albums.queryMyCollectAlbumList({{u"MaxResultCount"_s, 100}}));

    // The category tab's direct GETs.
    const QJsonValue categories = wait(AppNet::instance().get(kApi + u"category/flutter/podcast-categories"_s)).json();
    const QJsonArray items = categories.toObject().value(u"items"_s).toArray();
    QCOMPARE(items.size(), 8);
    int inCategories = 0;
    for (const QJsonValue &category : items) {
        const NetResult page = wait(AppNet::instance().get(
            kApi + u"podcast/flutter/by-category-id"_s,
            {{u"CategoryId"_s, category[u"id"_s].toString()}, {u"MaxResultCount"_s, 20}, {u"SkipCount"_s, 0}}));
        // listOf() throws on a bad element, so this route is type-checked too.
        inCategories += int(listOf<PodcastBean>(page.json()).size());
    }
    // The same 35 as the tops: a programme listed under two categories would be counted twice, and
    // one without a category would be missing.
    QCOMPARE(inCategories, 35);
}

// No GUI application and so no window, the state loaderOnlyWhenAsked() counts on.
QTEST_GUILESS_MAIN(TstCatalogueRepositories)
#include "tst_catalogue_repositories.moc"
