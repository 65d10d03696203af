// HomeRepository against the stand-in server: the requests each method
// sends, the records it reads from real answers, the failure results and the
// tolerant cases through canned answers.

#include "bean/JsonReader.h"
#include "net/AppNet.h"
#include "net/NetTestSupport.h"
#include "repository/HomeRepository.h"
#include "support/AppSignIn.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"

#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Common start of the request paths. Tests join a method's own part to it when they check the log
// or set up an answer, or a "*" to match them all.
const QString kStem = u"/api/podcast-management/flutter-home/"_s;

} // namespace

// Calls HomeRepository methods over real HTTP and checks both ends: the server's log for what was
// sent, and the returned records for how the answer was read. Most tests use the server's seeded
// data; the later ones replace answers to show which irregularities give defaults, which give
// empty results and which raise. All tests share one server and the process-wide AppNet, so init()
// resets the server and signs out before each of them.
class TstHomeRepository : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void requests_data();
    void requests();
    void commitSendsJsonTextAndStoresTags();
    void catalogueAnswersParse();
    void hotTagsPageThroughThirty();
    void todayEpisodesFollowServerClock();
    void countersPerUser();
    void latestVersion();
    void unknownIdsGiveEmptyLists();
    void failuresGiveEmptyResults();
    void tolerantRecords();
    void wrongTypeFailsWholeList();

private:
    std::unique_ptr<TempAppDirs> m_dirs;
    std::unique_ptr<StandinServer> m_server;
    // Built together with the test object, before the server is started. It needs no address of
    // its own, because its requests go through the base address set on AppNet in initTestCase().
    HomeRepository m_repo;
};

void TstHomeRepository::initTestCase()
{
    // The temporary directories come first, so they are in place before the server starts and the
    // network layer is first used.
    m_dirs = std::make_unique<TempAppDirs>();
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->output()));
    // Read only after the server has started, and set once for the whole run.
    AppNet::instance().setBaseUrl(m_server->baseUrl().toString());
}

// Tests change the shared server's rows, clock and answers, and countersPerUser() ends signed in,
// so neither the server nor the sign-in can be carried over to the next test.
void TstHomeRepository::init()
{
    QVERIFY(m_server->reset());
    signOutApp();
}

void TstHomeRepository::requests_data()
{
    // Selects the case in requests(). A new row needs a new number and a matching case there.
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");

    // seedId() gives the same id for the same name, so this function and requests() can each work
    // the ids out and still agree.
    const QString top = StandinServer::seedId(u"category/keji"_s);
    const QString sub = StandinServer::seedId(u"category/keji/1"_s);
    const QString tag = StandinServer::seedId(u"tag/3"_s);
    QTest::addRow("home banners") << 0 << u"get-home-banners"_s << QString();
    QTest::addRow("tab banners") << 1 << u"get-top-category-banners"_s << u"CategoryId="_s + top;
    QTest::addRow("top tabs") << 2 << u"get-top-categories"_s << QString();
    QTest::addRow("home categories") << 3 << u"get-home-category-albums"_s << QString();
    QTest::addRow("tab categories") << 4 << u"get-top-category-albums"_s << u"CategoryId="_s + top;
    // The parameters are expected in key order. requests() lists SkipCount before MaxResultCount,
    // yet the query has MaxResultCount first.
    QTest::addRow("category albums") << 5 << u"get-albums-by-category-id"_s
                                     << u"CategoryId="_s + sub + u"&MaxResultCount=10&SkipCount=0"_s;
    QTest::addRow("hot tags") << 6 << u"get-hot-tags"_s << u"MaxResultCount=10&SkipCount=0"_s;
    // Without paging arguments only TagId is sent; the repository adds no default page.
    QTest::addRow("tag episodes unpaged") << 7 << u"get-home-tag-episodes"_s << u"TagId="_s + tag;
    QTest::addRow("today") << 8 << u"get-today-episodes"_s << u"MaxResultCount=4&SkipCount=0"_s;
    QTest::addRow("unread count") << 9 << u"get-comment-new-notifications-count"_s << QString();
    // The variants without a context must send exactly the same request as their counterparts.
    QTest::addRow("unread count, no context") << 10 << u"get-comment-new-notifications-count"_s << QString();
    QTest::addRow("subscribe count") << 11 << u"get-subscription-new-episodes-count"_s << QString();
    QTest::addRow("subscribe count, no context") << 12 << u"get-subscription-new-episodes-count"_s << QString();
    QTest::addRow("version") << 13 << u"get-latest-version"_s << u"platformType=0"_s;
}

void TstHomeRepository::requests()
{
    QFETCH(int, call);
    QFETCH(QString, path);
    QFETCH(QString, query);

    const QString top = StandinServer::seedId(u"category/keji"_s);
    const QString sub = StandinServer::seedId(u"category/keji/1"_s);
    const QString tag = StandinServer::seedId(u"tag/3"_s);
    // Noted right before the call, so the log read below holds this one method's requests.
    const qint64 since = m_server->lastSequence();
    // Each case also checks the returned value, so a row fails if the right request goes out but
    // its answer is not read. Lists with a known size are compared exactly, the others only have
    // to be non-empty.
    switch (call) {
    case 0: QVERIFY(!waitTask(m_repo.queryHomeRecommendBannerData()).isEmpty()); break;
    case 1: QVERIFY(!waitTask(m_repo.queryBannerByCategoryTab(top)).isEmpty()); break;
    case 2: QCOMPARE(waitTask(m_repo.queryRecommendTopTabData()).size(), 8); break;
    case 3: QVERIFY(!waitTask(m_repo.queryHomeRecommendCategoryData()).isEmpty()); break;
    case 4: QVERIFY(!waitTask(m_repo.queryCategoryAndAlbumData({{u"CategoryId"_s, top}})).isEmpty()); break;
    case 5:
        QVERIFY(!waitTask(m_repo.queryAlbumByCategoryListData(
                           {{u"CategoryId"_s, sub}, {u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 10}}))
                     .isEmpty());
        break;
    case 6: QCOMPARE(waitTask(m_repo.queryHomeRecommendHotTags({{u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 10}})).size(), 10); break;
    case 7: QVERIFY(!waitTask(m_repo.queryAudioListWithTag({{u"TagId"_s, tag}})).isEmpty()); break;
    case 8: QCOMPARE(waitTask(m_repo.queryEveryDayEpisodeData({{u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 4}})).size(), 4); break;
    // These rows run signed out, where the counters answer with status 200 and zero rather than an
    // error.
    case 9: QCOMPARE(waitTask(m_repo.queryHomeUnreadMsgCount()).count, 0); break;
    case 10: QCOMPARE(waitTask(m_repo.queryHomeUnreadMsgCountNoContext()).count, 0); break;
    case 11: QCOMPARE(waitTask(m_repo.queryMySubscribeCount()).count, 0); break;
    case 12: QCOMPARE(waitTask(m_repo.queryMySubscribeCountNoContext()).count, 0); break;
    case 13: QVERIFY(waitTask(m_repo.queryNewAppVersion({{u"platformType"_s, 0}})).versionCode > 0); break;
    }
    const QJsonArray log = m_server->requests(since);
    // Exactly one request for each call: no retry and no companion request.
    QCOMPARE(log.size(), 1);
    const QJsonObject entry = log.first().toObject();
    QCOMPARE(entry.value(u"method"_s).toString(), u"GET"_s);
    QCOMPARE(entry.value(u"path"_s).toString(), kStem + path);
    QCOMPARE(entry.value(u"query"_s).toString(), query);
    QCOMPARE(entry.value(u"status"_s).toInt(), 200);
}

void TstHomeRepository::commitSendsJsonTextAndStoresTags()
{
    signInAs(*m_server, u"user/newbie"_s);
    // Two tags the server knows and one it does not, so that what is sent and what is stored can
    // be told apart.
    const QStringList tags{StandinServer::seedId(u"tag/2"_s), StandinServer::seedId(u"tag/5"_s),
                           StandinServer::seedId(u"unknown/tag"_s)};
    const qint64 since = m_server->lastSequence();
    // Success is reported as an empty string.
    QCOMPARE(waitTask(m_repo.commitUserSelectorTags({{u"tagIds"_s, tags}})), QString());
    const QJsonObject entry = m_server->requests(since).first().toObject();
    QCOMPARE(entry.value(u"method"_s).toString(), u"POST"_s);
    QCOMPARE(entry.value(u"path"_s).toString(), kStem + u"create-podcast-user-tags"_s);
    QCOMPARE(entry.value(u"status"_s).toInt(), 200);
    QVERIFY(entry.value(u"contentType"_s).toString().startsWith(u"application/json"_s));
    QJsonParseError error;
    // The body is parsed here to prove that it is real JSON text, in keeping with the content type
    // checked above.
    const QJsonObject body = QJsonDocument::fromJson(entry.value(u"body"_s).toString().toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // All three ids are sent unfiltered. The server keeps two of them, which the row count below
    // shows.
    QCOMPARE(body.value(u"tagIds"_s).toArray().size(), 3);
    QCOMPARE(m_server->execSql(u"SELECT COUNT(*) FROM user_tags WHERE user_id = ?"_s, {StandinServer::seedId(u"user/newbie"_s)}), 2);

    // Signed out the server answers 401; the result is "" all the same.
    signOutApp();
    QCOMPARE(waitTask(m_repo.commitUserSelectorTags({{u"tagIds"_s, tags}})), QString());
}

void TstHomeRepository::catalogueAnswersParse()
{
    const QList<BannerBean> banners = waitTask(m_repo.queryHomeRecommendBannerData());
    QSet<int> kinds;
    for (const BannerBean &banner : banners) {
        kinds.insert(banner.contentType);
        // Image addresses must come out absolute and start with the server's own address.
        QVERIFY(banner.imageFullUrlValue().startsWith(m_server->baseUrl().toString()));
        // Types 8 and 9 carry a link and have to start with http; the other types here point to
        // something by its content id.
        if (banner.contentType == 8 || banner.contentType == 9)
            QVERIFY(banner.linkValue().startsWith(u"http"_s));
        else
            QVERIFY(!banner.contentIdValue().isEmpty());
    }
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    QCOMPARE(kinds, (QSet<int>{1, 2, 5, 8, 9}));
    // Type 3 is absent from the home banners above, so this also shows that the category's banners
    // are a different list.
    QCOMPARE(waitTask(m_repo.queryBannerByCategoryTab(StandinServer::seedId(u"category/keji"_s))).last().contentType, 3);

    const QList<HomeTopBean> tabs = waitTask(m_repo.queryRecommendTopTabData());
    QCOMPARE(tabs.first().nameValue(), u"人文"_s);

    const QList<HomeCategoryBean> home = waitTask(m_repo.queryHomeRecommendCategoryData());
    QCOMPARE(home.size(), 9); // the featured block, then the eight top categories
    QVERIFY(home.first().hasCategory());
    QCOMPARE(home.first().albums.size(), 6);
    QVERIFY(home.first().albums.first().podcast.has_value());

    const QList<HomeCategoryBean> tab = waitTask(m_repo.queryCategoryAndAlbumData({{u"CategoryId"_s, tabs.at(2).idValue()}}));
    QCOMPARE(tab.size(), 3); // 科技 has three sub-categories
    // A block shows at most six albums, however many its category has. The featured block above
    // has exactly six.
    for (const HomeCategoryBean &block : tab)
        QVERIFY(block.albums.size() <= 6);

    // The sub-category with twelve albums pages as 10 + 2.
    const QString crowded = StandinServer::seedId(u"category/renwen/1"_s);
    QCOMPARE(waitTask(m_repo.queryAlbumByCategoryListData(
                       {{u"CategoryId"_s, crowded}, {u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 10}}))
                 .size(),
             10);
    // Skipping the first ten of twelve leaves a short page of two, which is how a caller can tell
    // that the end is reached.
    QCOMPARE(waitTask(m_repo.queryAlbumByCategoryListData(
                       {{u"CategoryId"_s, crowded}, {u"SkipCount"_s, 10}, {u"MaxResultCount"_s, 10}}))
                 .size(),
             2);

    const QString tag = StandinServer::seedId(u"tag/3"_s);
    const QList<AudioBean> all = waitTask(m_repo.queryAudioListWithTag({{u"TagId"_s, tag}}));
    const QList<AudioBean> first = waitTask(
        m_repo.queryAudioListWithTag({{u"TagId"_s, tag}, {u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 10}}));
    // More than ten episodes are needed here, otherwise the page of ten below would not show that
    // paging cuts the list.
    QVERIFY(all.size() > 10);
    QCOMPARE(first.size(), 10);
    // The page starts with the same episode as the full list, so asking for a page does not change
    // where the list begins.
    QCOMPARE(first.first().id, all.first().id);
}

// Walks the list as a scrolling page would. Skips of 0, 10 and 20 give ten tags each; a skip of 30
// gives none, which is fewer than ten and ends the loop with page at 3.
void TstHomeRepository::hotTagsPageThroughThirty()
{
    QSet<QString> seen;
    int page = 0;
    for (;; ++page) {
        const QList<RecommendHotTagBean> tags =
            waitTask(m_repo.queryHomeRecommendHotTags({{u"SkipCount"_s, page * 10}, {u"MaxResultCount"_s, 10}}));
        for (const RecommendHotTagBean &tag : tags)
            seen.insert(tag.idValue());
        if (tags.size() < 10)
            break;
        // Stops the test if full pages keep coming, for instance because the skip has no effect;
        // the loop has no other upper limit.
        QVERIFY(page < 5);
    }
    QCOMPARE(page, 3);
    // Ids are gathered in a set, so thirty means that no tag was repeated on two pages and none
    // was left out.
    QCOMPARE(seen.size(), 30);
    // Asking for more than there are gives all thirty and no error.
    QCOMPARE(waitTask(m_repo.queryHomeRecommendHotTags({{u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 100}})).size(), 30);
}

void TstHomeRepository::todayEpisodesFollowServerClock()
{
    // Collects the distinct publishing days of the list. An episode without a date becomes an
    // invalid day in the set, so it makes the comparison fail instead of going unnoticed.
    const auto datesOf = [this] {
        QSet<QDate> dates;
        for (const AudioBean &episode : waitTask(m_repo.queryEveryDayEpisodeData({{u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 20}})))
            dates.insert(QDateTime::fromString(episode.publishDate.value_or(QString()), Qt::ISODate).date());
        return dates;
    };
    QVERIFY(m_server->setClock(QDateTime(QDate(2031, 5, 6), QTime(9, 30))));
    QCOMPARE(datesOf(), QSet<QDate>{QDate(2031, 5, 6)});
    // One day later the set must hold only the new day, so the list follows the server's clock and
    // not the clock of the test machine.
    QVERIFY(m_server->setClock(QDateTime(QDate(2031, 5, 7), QTime(9, 30))));
    QCOMPARE(datesOf(), QSet<QDate>{QDate(2031, 5, 7)});
    const QList<AudioBean> today = waitTask(m_repo.queryEveryDayEpisodeData({{u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 20}}));
    // Twenty were asked for, so twelve is the whole day's list and not a full page.
    QCOMPARE(today.size(), 12);
    // The dates are compared as text, which gives the order in time because ISO dates of one form
    // sort that way.
    QVERIFY(today.first().publishDate > today.last().publishDate); // newest first
}

void TstHomeRepository::countersPerUser()
{
    // Watches for the signal that asks for the login page. Signed out, both counters must give 0
    // without sending it.
    QSignalSpy login(&AppNet::instance(), &AppNet::loginPageRequested);
    QCOMPARE(waitTask(m_repo.queryHomeUnreadMsgCount()).count, 0);
    QCOMPARE(waitTask(m_repo.queryMySubscribeCount()).count, 0);
    QCOMPARE(login.size(), 0);

    signInAs(*m_server, u"user/demo"_s);
    const QString demo = StandinServer::seedId(u"user/demo"_s);
    // The expected number is read from the server's own table, so the test does not depend on how
    // many notifications are seeded, only on there being at least one.
    const qint64 unread = m_server->execSql(u"SELECT COUNT(*) FROM notifications WHERE receiver_id = ? AND is_read = 0"_s, {demo});
    QVERIFY(unread > 0);
    QCOMPARE(waitTask(m_repo.queryHomeUnreadMsgCount()).count, unread);
    QCOMPARE(waitTask(m_repo.queryHomeUnreadMsgCountNoContext()).count, unread);
    // Reading one lowers the counter.
    QCOMPARE(m_server->execSql(u"UPDATE notifications SET is_read = 1 WHERE id = (SELECT id FROM notifications WHERE "
                     "receiver_id = ? AND is_read = 0 LIMIT 1)"_s,
                     {demo}),
             1);
    QCOMPARE(waitTask(m_repo.queryHomeUnreadMsgCount()).count, unread - 1);

    const int fresh = waitTask(m_repo.queryMySubscribeCount()).count;
    QVERIFY(fresh > 0);
    QCOMPARE(waitTask(m_repo.queryMySubscribeCountNoContext()).count, fresh);
    // Viewing every subscribed programme clears it.
    m_server->execSql(u"UPDATE subscriptions SET last_viewed_at = '2999-01-01T00:00:00' WHERE user_id = ?"_s, {demo});
    QCOMPARE(waitTask(m_repo.queryMySubscribeCount()).count, 0);
}

void TstHomeRepository::latestVersion()
{
    // Drops the dots and reads the rest as a number, so "1.4.5" becomes 145. The seeded version is
    // expected to follow the same rule.
    const int own = QStringLiteral(HEYIN_VERSION).remove(u'.').toInt();
    UpdateVersionBean version = waitTask(m_repo.queryNewAppVersion({{u"platformType"_s, 0}}));
    QCOMPARE(version.versionCode, own);
    QCOMPARE(version.versionNumberValue(), QStringLiteral(HEYIN_VERSION));

    QVERIFY(m_server->setLatestVersion({{u"versionNumber"_s, u"1.4.5"_s}, {u"versionCode"_s, 145},
                                        {u"forceUpdate"_s, true}, {u"releaseNotes"_s, u"修复问题"_s}}));
    version = waitTask(m_repo.queryNewAppVersion({{u"platformType"_s, 0}}));
    // Needs the build's own number to be below the 145 set above, so the two values belong
    // together.
    QVERIFY(version.versionCode > own);
    QVERIFY(version.forceUpdate);
    QCOMPARE(version.releaseNotesValue(), u"修复问题"_s);

    // With an empty version object the result equals a default-made bean, so a caller meets code 0
    // and no raised error.
    QVERIFY(m_server->setLatestVersion({}));
    QCOMPARE(waitTask(m_repo.queryNewAppVersion({{u"platformType"_s, 0}})), UpdateVersionBean{});
}

void TstHomeRepository::unknownIdsGiveEmptyLists()
{
    const QString unknown = StandinServer::seedId(u"nothing/here"_s);
    QVERIFY(waitTask(m_repo.queryBannerByCategoryTab(unknown)).isEmpty());
    QVERIFY(waitTask(m_repo.queryCategoryAndAlbumData({{u"CategoryId"_s, unknown}})).isEmpty());
    // No paging arguments are given here, so an unknown category gives an empty list without them
    // too.
    QVERIFY(waitTask(m_repo.queryAlbumByCategoryListData({{u"CategoryId"_s, unknown}})).isEmpty());
    QVERIFY(waitTask(m_repo.queryAudioListWithTag({{u"TagId"_s, unknown}})).isEmpty());
    // Text that is not an id at all gives the same empty list as a well-formed id that is unknown.
    QVERIFY(waitTask(m_repo.queryAudioListWithTag({{u"TagId"_s, u"not-an-id"_s}})).isEmpty());
}

void TstHomeRepository::failuresGiveEmptyResults()
{
    // The 6 matches the six calls below, each of which uses up one failure. Adding a call here
    // means raising the number, or the last one gets a real answer.
    QVERIFY(m_server->failNext(u"GET"_s, kStem + u"*"_s, 500, 6));
    QVERIFY(waitTask(m_repo.queryHomeRecommendBannerData()).isEmpty());
    QVERIFY(waitTask(m_repo.queryRecommendTopTabData()).isEmpty());
    QVERIFY(waitTask(m_repo.queryHomeRecommendHotTags({{u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 10}})).isEmpty());
    // Error status 500 becomes a default record or an empty list and nothing is raised, so callers
    // cannot tell a failed request from an empty answer by the result alone.
    QCOMPARE(waitTask(m_repo.queryHomeUnreadMsgCount()), MsgCountBean{});
    QCOMPARE(waitTask(m_repo.queryMySubscribeCount()), MsgCountBean{});
    const UpdateVersionBean version = waitTask(m_repo.queryNewAppVersion({{u"platformType"_s, 0}}));
    QCOMPARE(version.versionCode, 0);
    QCOMPARE(version.forceUpdate, false);
    // The optional fields stay unset rather than becoming empty strings.
    QVERIFY(!version.versionNumber && !version.releaseNotes && !version.id);
}

void TstHomeRepository::tolerantRecords()
{
    // The banner has no contentType, which is read as 0, and the record is kept with its other
    // fields.
    QVERIFY(m_server->canned(u"GET"_s, kStem + u"get-home-banners"_s, 200,
                             R"({"items":[{"id":"b","title":"无类型","imageUrl":"x"}]})"));
    const QList<BannerBean> banners = waitTask(m_repo.queryHomeRecommendBannerData());
    QCOMPARE(banners.size(), 1);
    QCOMPARE(banners.first().contentType, 0);
    QCOMPARE(banners.first().titleValue(), u"无类型"_s);

    // Three irregular blocks: one without a category, one whose albums are null, and one whose
    // albums are an object instead of a list. None is dropped; the last two simply end up with no
    // albums.
    QVERIFY(m_server->canned(u"GET"_s, kStem + u"get-home-category-albums"_s, 200,
                             R"({"items":[{"albums":[{"id":"a1","name":"专辑"}]},)"
                             R"({"category":{"id":"c","name":"分类","rank":2},"albums":null},)"
                             R"({"category":{"id":"d","name":"对象"},"albums":{"id":"x"}}]})"));
    const QList<HomeCategoryBean> blocks = waitTask(m_repo.queryHomeRecommendCategoryData());
    QCOMPARE(blocks.size(), 3);
    QVERIFY(!blocks.at(0).hasCategory());
    QCOMPARE(blocks.at(0).albums.size(), 1);
    QCOMPARE(blocks.at(0).albums.first().nameValue(), u"专辑"_s);
    QCOMPARE(blocks.at(1).categoryValue().nameValue(), u"分类"_s);
    QVERIFY(blocks.at(1).albums.isEmpty());
    QVERIFY(blocks.at(2).albums.isEmpty());

    // An object without the count field is read as 0.
    QVERIFY(m_server->canned(u"GET"_s, kStem + u"get-comment-new-notifications-count"_s, 200, "{}"));
    QCOMPARE(waitTask(m_repo.queryHomeUnreadMsgCount()).count, 0);
}

// Marks the limit of the tolerance above: in these fields a value of the wrong type raises
// JsonTypeError through the awaited task. A missing field or a failed request gives a default
// instead.
void TstHomeRepository::wrongTypeFailsWholeList()
{
    // The first tag is valid, but the number in the second one's name fails the whole call, so no
    // partial list is returned.
    QVERIFY(m_server->canned(u"GET"_s, kStem + u"get-hot-tags"_s, 200,
                             R"({"items":[{"id":"t1","name":"好"},{"id":"t2","name":42}]})"));
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, waitTask(m_repo.queryHomeRecommendHotTags({{u"SkipCount"_s, 0}})));

    // The text "no" is not accepted for the hidden flag; it is neither converted nor ignored.
    QVERIFY(m_server->canned(u"GET"_s, kStem + u"get-top-categories"_s, 200,
                             R"({"items":[{"id":"t1","name":"好","hidden":"no"}]})"));
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, waitTask(m_repo.queryRecommendTopTabData()));

    // Digits inside a string are not turned into a number either, and a single record raises just
    // as a list does.
    QVERIFY(m_server->canned(u"GET"_s, kStem + u"get-latest-version"_s, 200, R"({"versionCode":"145"})"));
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, waitTask(m_repo.queryNewAppVersion({{u"platformType"_s, 0}})));
}

QTEST_MAIN(TstHomeRepository)
#include "tst_home_repository.moc"
