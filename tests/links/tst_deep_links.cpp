/*
 * Checks web links in both directions: the text generated for each kind of page, and what is read
 * back from a link, up to the page a Navigator opens for it. The last tests check how addresses
 * are handed to a launcher, with a fake in its place. The tests share the UserData singleton,
 * whose stored web address is the base of generated links. That address is set again before each
 * test, and the routes are set up once before the first.
 */
#include "base/LogUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/AppRouter.h"
#include "nav/DeepLinkUtils.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "support/FakeUrlLauncher.h"
#include "support/LogCapture.h"
#include "support/TempAppDirs.h"

#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

// Qt Test runs the slots in the order declared here and calls a "_data" slot before the test of
// the same name. A new test needs its slot in this section to be run.
class TstDeepLinks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void generators_data();
    void generators();
    void builtInBaseWithoutStoredAddress();
    void builtInBaseIsASetting();
    void parse_data();
    void parse();
    void generatedLinksReadBack();
    void idsRoundTrip_data();
    void idsRoundTrip();
    void invalidLinksLogOnlyWhenParsing();
    void navigateOpensPages_data();
    void navigateOpensPages();
    void navigateWithoutNavigatorFails();
    void launcher_data();
    void launcher();

private:
    // Lives until the test object is destroyed, which is after cleanupTestCase() has unloaded the
    // store.
    std::unique_ptr<TempAppDirs> m_dirs;
    // The slash at the end is deliberate: it shows up as "//#/" in generated links and proves that
    // the base is joined unchanged.
    const QString m_base = u"https://w.example/"_s;
};

void TstDeepLinks::initTestCase()
{
    setupGlobalDebugPrint();
    AppRouter::initialize();
    // The directories have to exist before getInstance() loads the store on the next line.
    m_dirs = std::make_unique<TempAppDirs>();
    UserData::getInstance();
}

// Unloads the store while m_dirs still exists, and lets go of the fake that the last launcher row
// installed.
void TstDeepLinks::cleanupTestCase()
{
    UserData::instance().unloadForTesting();
    UrlLauncherUtils::setLauncher(nullptr);
}

// Runs before each test and each data row, so a test may change webAppUrl without putting it back.
// Other settings are not reset here.
void TstDeepLinks::init()
{
    UserData::instance().setStringValue(PrefKeys::webAppUrl, m_base);
}

// The links are generated while the rows are being built, so the base has to be stored before the
// first row. The test function then just compares two finished strings.
void TstDeepLinks::generators_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("expected");
    UserData::instance().setStringValue(PrefKeys::webAppUrl, m_base); // data rows are made before init()
    const QString b = m_base;
    QTest::addRow("album, stored base kept as is") << DeepLinkUtils::generateAlbumLink(u"1"_s)
                                                   << u"https://w.example//#/album/1"_s;
    // An empty id is not refused; the link simply ends after the kind.
    QTest::addRow("album, empty id") << DeepLinkUtils::generateAlbumLink(QString()) << b + u"/#/album/"_s;
    // Ids in the path are percent-encoded, so a space becomes %20. Values in a query, as in the
    // video and search rows, write it as '+'.
    QTest::addRow("album id as one segment") << DeepLinkUtils::generateAlbumLink(u"a b"_s) << b + u"/#/album/a%20b"_s;
    QTest::addRow("podcast id with slash") << DeepLinkUtils::generatePodcastLink(u"a/b"_s) << b + u"/#/podcast/a%2Fb"_s;
    // Left bare, '?' would start a query and cut the id down to "x". Encoded, "x?t=9#y" stays one
    // segment.
    QTest::addRow("episode id with query marks") << DeepLinkUtils::generateEpisodeLink(u"x?t=9#y"_s)
                                                 << b + u"/#/episode/x%3Ft%3D9%23y"_s;
    QTest::addRow("podcast") << DeepLinkUtils::generatePodcastLink(u"7"_s) << b + u"/#/podcast/7"_s;
    QTest::addRow("today") << DeepLinkUtils::generateTodayUpdateLink() << b + u"/#/home/updateToday"_s;
    QTest::addRow("episode plain") << DeepLinkUtils::generateEpisodeLink(u"e1"_s) << b + u"/#/episode/e1"_s;
    QTest::addRow("episode autoplay and t") << DeepLinkUtils::generateEpisodeLink(u"e1"_s, true, 30)
                                            << b + u"/#/episode/e1?autoplay=true&t=30"_s;
    // Zero is a real start time and is written as t=0, while a call without a time leaves t out,
    // as in "episode plain". An autoplay of false is left out too.
    QTest::addRow("episode t 0 only") << DeepLinkUtils::generateEpisodeLink(u"e1"_s, false, 0)
                                      << b + u"/#/episode/e1?t=0"_s;
    QTest::addRow("episode autoplay only") << DeepLinkUtils::generateEpisodeLink(u"e1"_s, true)
                                           << b + u"/#/episode/e1?autoplay=true"_s;
    QTest::addRow("episode path encoded with options") << DeepLinkUtils::generateEpisodeLink(u"a b"_s, false, 5)
                                                       << b + u"/#/episode/a%20b?t=5"_s;
    // The video id travels as a query item and not as a path segment, hence "v+1" for "v 1".
    QTest::addRow("video") << DeepLinkUtils::generateVideoLink(u"v 1"_s) << b + u"/#/play/video?episodeId=v+1"_s;
    QTest::addRow("search space") << DeepLinkUtils::generateSearchLink(u"a b"_s) << b + u"/#/search/result?q=a+b"_s;
    // Each character is encoded by its UTF-8 bytes, here three per character.
    QTest::addRow("search chinese") << DeepLinkUtils::generateSearchLink(u"圣经"_s)
                                    << b + u"/#/search/result?q=%E5%9C%A3%E7%BB%8F"_s;
    // A literal '+' must become %2B, since a bare one reads back as a space. '~' needs no encoding
    // and stays.
    QTest::addRow("search reserved") << DeepLinkUtils::generateSearchLink(u"C++&x=1~"_s)
                                     << b + u"/#/search/result?q=C%2B%2B%26x%3D1~"_s;
}

void TstDeepLinks::generators()
{
    QFETCH(QString, link);
    QFETCH(QString, expected);
    QCOMPARE(link, expected);
}

void TstDeepLinks::builtInBaseWithoutStoredAddress()
{
    // An empty stored address counts as none, so the built-in base takes over.
    UserData::instance().setStringValue(PrefKeys::webAppUrl, QString());
    const QString builtIn = QString::fromUtf16(DeepLinkUtils::kBuiltInWebAppUrl);
    QVERIFY(builtIn.startsWith(u"https://"_s));
    QCOMPARE(DeepLinkUtils::currentBaseUrl(), builtIn);
    QCOMPARE(DeepLinkUtils::generatePodcastLink(u"7"_s), builtIn + u"/#/podcast/7"_s);

    // Read from the settings file itself: a reopened store gives the same base.
    UserData::instance().setStringValue(PrefKeys::webAppUrl, u"https://x.example"_s);
    // The base falls back at once although an address was set just before, so currentBaseUrl()
    // must ask the store on each call and keep no copy.
    UserData::instance().unloadForTesting();
    QCOMPARE(DeepLinkUtils::currentBaseUrl(), builtIn); // nothing loaded: empty store
    UserData::getInstance();
    QCOMPARE(DeepLinkUtils::currentBaseUrl(), u"https://x.example"_s);
}

// The origin used while the server published none is a setting of its own
// whose default is the app's origin; the server's "webAppUrl" still wins.
void TstDeepLinks::builtInBaseIsASetting()
{
    // The same reference is used again after the unload and reload below, so unloading must leave
    // the object itself in place.
    UserData &prefs = UserData::instance();
    prefs.setStringValue(PrefKeys::webAppUrl, QString());
    // Emptying this setting brings its default back; the same step at the end of the test undoes
    // the mirror address.
    prefs.setStringValue(PrefKeys::builtInWebAppUrl, QString());
    // A reserved placeholder name (RFC 2606), and not the web site's root
    // address that the "me" tab stores when the server publishes none.
    QCOMPARE(DeepLinkUtils::builtInWebAppUrl(), u"https://app.example.com"_s);
    QCOMPARE(DeepLinkUtils::currentBaseUrl(), u"https://app.example.com"_s);
    QVERIFY(DeepLinkUtils::builtInWebAppUrl() != u"https://www.example.com"_s);

    prefs.setStringValue(PrefKeys::builtInWebAppUrl, u"https://mirror.example"_s);
    // Unloading and loading again shows that the mirror address comes from storage and not from
    // memory.
    prefs.unloadForTesting();
    UserData::getInstance();
    QCOMPARE(DeepLinkUtils::builtInWebAppUrl(), u"https://mirror.example"_s);
    QCOMPARE(DeepLinkUtils::generateAlbumLink(u"3"_s), u"https://mirror.example/#/album/3"_s);

    // The mirror is still stored here, so this checks which of the two settings wins and not just
    // a fallback.
    prefs.setStringValue(PrefKeys::webAppUrl, u"https://published.example"_s);
    QCOMPARE(DeepLinkUtils::currentBaseUrl(), u"https://published.example"_s);
    // init() resets webAppUrl alone, so this key has to be cleared here or later tests would
    // inherit the mirror.
    prefs.setStringValue(PrefKeys::builtInWebAppUrl, QString());
}

// "valid" and "parsed" are separate because a link can pass the validity check and still give no
// result: a known kind is enough for the first, while the second also needs the rest of the link.
void TstDeepLinks::parse_data()
{
    using M = QVariantMap;
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QVariant>("parsed"); // invalid: none
    // Without a fragment the path itself is read. The route keeps kind and id, while the query
    // turns into a bool and a number.
    QTest::addRow("path form episode") << u"https://w.example/episode/42?autoplay=true&t=15"_s << true
        << QVariant(M{{u"type"_s, u"episode"_s}, {u"id"_s, u"42"_s}, {u"route"_s, u"/episode/42"_s},
                      {u"autoplay"_s, true}, {u"timestamp"_s, 15}});
    // A fragment wins over the path: "/some/path" is ignored. The host plays no part either, as it
    // differs from the stored base.
    QTest::addRow("fragment without slash") << u"https://other.example/some/path#podcast/7"_s << true
        << QVariant(M{{u"type"_s, u"podcast"_s}, {u"id"_s, u"7"_s}, {u"route"_s, u"/podcast/7"_s}});
    QTest::addRow("fragment with slash") << u"https://w.example/#/podcast/7"_s << true
        << QVariant(M{{u"type"_s, u"podcast"_s}, {u"id"_s, u"7"_s}, {u"route"_s, u"/podcast/7"_s}});
    // Autoplay is on for the word "true" and not for "1", and a time that is no number becomes 0.
    // Neither makes the link fail.
    QTest::addRow("fragment query, t not a number") << u"https://w.example/#/episode/9?autoplay=1&t=x"_s << true
        << QVariant(M{{u"type"_s, u"episode"_s}, {u"id"_s, u"9"_s}, {u"route"_s, u"/episode/9"_s},
                      {u"autoplay"_s, false}, {u"timestamp"_s, 0}});
    // The route is rebuilt from kind and id, so "/more" is missing from it.
    QTest::addRow("album, extra segments ignored") << u"https://w.example/#/album/a1/more"_s << true
        << QVariant(M{{u"type"_s, u"album"_s}, {u"id"_s, u"a1"_s}, {u"route"_s, u"/album/a1"_s}});
    // A missing q still gives a result, with an empty keyword and an empty q in the route.
    QTest::addRow("search without q") << u"https://w.example/#/search/result"_s << true
        << QVariant(M{{u"type"_s, u"search"_s}, {u"keyword"_s, u""_s}, {u"route"_s, u"/search/result?q="_s}});
    // The '+' is decoded to a space in the keyword and encoded again for the route, so the route
    // can be parsed a second time with the same outcome.
    QTest::addRow("search route encoded") << u"https://w.example/#/search/result?q=%E5%9C%A3+%E7%BB%8F"_s << true
        << QVariant(M{{u"type"_s, u"search"_s}, {u"keyword"_s, u"圣 经"_s},
                      {u"route"_s, u"/search/result?q=%E5%9C%A3+%E7%BB%8F"_s}});
    // A decoded keyword must not turn into query items of its own.
    QTest::addRow("search keyword with & = #") << u"https://w.example/#/search/result?q=a%26b%3Dc+%23d"_s << true
        << QVariant(M{{u"type"_s, u"search"_s}, {u"keyword"_s, u"a&b=c #d"_s},
                      {u"route"_s, u"/search/result?q=a%26b%3Dc+%23d"_s}});
    // The path must be split before it is decoded. The other way round, "a%2Fb" would become two
    // segments and the id would be just "a".
    QTest::addRow("podcast id with encoded slash") << u"https://w.example/#/podcast/a%2Fb"_s << true
        << QVariant(M{{u"type"_s, u"podcast"_s}, {u"id"_s, u"a/b"_s}, {u"route"_s, u"/podcast/a%2Fb"_s}});
    // A known kind without an id: valid, yet nothing to open.
    QTest::addRow("single segment") << u"https://w.example/#/podcast"_s << true << QVariant();
    QTest::addRow("search other") << u"https://w.example/#/search/other?q=a"_s << true << QVariant();
    // Here the kind itself is unknown, so the validity check already fails.
    QTest::addRow("unknown kind") << u"https://w.example/#/mine/msg"_s << false << QVariant();
    QTest::addRow("no segments") << u"https://w.example/"_s << false << QVariant();
    QTest::addRow("plain words") << u"not a link at all"_s << false << QVariant();
}

void TstDeepLinks::parse()
{
    QFETCH(QString, link);
    QFETCH(bool, valid);
    QFETCH(QVariant, parsed);
    QCOMPARE(DeepLinkUtils::isValidDeepLink(link), valid);
    const std::optional<QVariantMap> result = DeepLinkUtils::parseDeepLink(link);
    // Rows that expect no result hold a default QVariant, for which isValid() is false.
    QCOMPARE(result.has_value(), parsed.isValid());
    if (result)
        QCOMPARE(*result, parsed.toMap());
}

// Generator and parser are checked against each other, so a change of encoding on one side alone
// fails here. The base from init() ends in a slash, so these links contain "//#/" and must still
// parse.
void TstDeepLinks::generatedLinksReadBack()
{
    struct Case { QString link; QString type; QString key; QString value; };
    const QList<Case> cases{
        {DeepLinkUtils::generatePodcastLink(u"3a12-x"_s), u"podcast"_s, u"id"_s, u"3a12-x"_s},
        {DeepLinkUtils::generateAlbumLink(u"al"_s), u"album"_s, u"id"_s, u"al"_s},
        {DeepLinkUtils::generateEpisodeLink(u"ep"_s), u"episode"_s, u"id"_s, u"ep"_s},
        {DeepLinkUtils::generateSearchLink(u"圣经 C++"_s), u"search"_s, u"keyword"_s, u"圣经 C++"_s},
    };
    for (const Case &c : cases) {
        const auto parsed = DeepLinkUtils::parseDeepLink(c.link);
        // The cases of this loop are no data rows, so the link is printed to tell which one
        // failed.
        QVERIFY2(parsed, qPrintable(c.link));
        QCOMPARE(parsed->value(u"type"_s).toString(), c.type);
        QCOMPARE(parsed->value(c.key).toString(), c.value);
    }
    // The options must survive beside an id that itself needs encoding: "e 1" travels as "e%201".
    const auto episode = DeepLinkUtils::parseDeepLink(DeepLinkUtils::generateEpisodeLink(u"e 1"_s, true, 30));
    QVERIFY(episode);
    QCOMPARE(episode->value(u"id"_s).toString(), u"e 1"_s);
    QCOMPARE(episode->value(u"autoplay"_s), QVariant(true));
    QCOMPARE(episode->value(u"timestamp"_s).toLongLong(), 30);
    // The video link is not a linkable kind of its own.
    QVERIFY(!DeepLinkUtils::parseDeepLink(DeepLinkUtils::generateVideoLink(u"v"_s)));
}

// The ids hold characters with a meaning in URLs, or text that looks encoded already. "a%41" is
// sent as "a%2541": decoded once it is right again, decoded twice it would be "aA".
void TstDeepLinks::idsRoundTrip_data()
{
    QTest::addColumn<QString>("id");
    // The id goes through "%s" because addRow() takes a format string, and some ids contain '%'.
    for (const QString &id : {u"a/b"_s, u"a%41"_s, u"x?y=1"_s, u"x#y"_s, u"a&b"_s, u"C++"_s, u"a b"_s,
                              u"圣经/第1集"_s, u"feedback"_s, u"article_viewer"_s, u"%2F.."_s})
        QTest::addRow("%s", qPrintable(id)) << id;
}

// Every kind: the generated link parses back to the same id, its route holds
// that id as one segment, and navigating to the link opens that kind's page
// with that id.
void TstDeepLinks::idsRoundTrip()
{
    QFETCH(QString, id);
    // The argument key is part of the table because each page names its id differently, down to
    // the first letter's case.
    struct Kind { QString link; QString routePath; QString pageName; QString argumentKey; };
    // Episodes appear twice, so the id is also checked with a query behind it.
    const QList<Kind> kinds{
        {DeepLinkUtils::generatePodcastLink(id), u"/podcast/:podcastId"_s, u"ProgramDetailsPage"_s, u"CategoryId"_s},
        {DeepLinkUtils::generateAlbumLink(id), u"/album/:albumId"_s, u"RecColDetailsPage"_s, u"albumId"_s},
        {DeepLinkUtils::generateEpisodeLink(id), u"/episode/:episodeId"_s, u"AudioPlayingPage"_s, u"EpisodeId"_s},
        {DeepLinkUtils::generateEpisodeLink(id, true, 7), u"/episode/:episodeId"_s, u"AudioPlayingPage"_s,
         u"EpisodeId"_s},
    };
    // One navigator serves all kinds, so each link opens on top of the page before it and
    // current() is checked after each step.
    Navigator navigator;
    navigator.attach();
    navigator.start();
    for (const Kind &kind : kinds) {
        const auto parsed = DeepLinkUtils::parseDeepLink(kind.link);
        QVERIFY2(parsed, qPrintable(kind.link));
        QCOMPARE(parsed->value(u"id"_s).toString(), id);
        // The route of the kind's own pattern carries the id whole.
        const RouteMatch route = AppRouter::matchRoute(kind.routePath, parsed->value(u"route"_s).toString());
        // For "a/b" the route is "/podcast/a%2Fb", and the page argument must hold "a/b" again.
        QCOMPARE(route.pageName, kind.pageName);
        QCOMPARE(route.argument.toMap().value(kind.argumentKey).toString(), id);

        // The match above was given its pattern, whereas this call starts from the link alone. An
        // id such as "feedback" must still lead to the kind's own page.
        QVERIFY(DeepLinkUtils::navigateToDeepLink(kind.link));
        QCOMPARE(navigator.current()->pageName(), kind.pageName);
        QCOMPARE(navigator.current()->argument().toMap().value(kind.argumentKey).toString(), id);
    }
    // The added "&q=2" would become a second q item if the keyword were not encoded, and '#' would
    // end the query.
    const QString keyword = id + u" &q=2 #"_s;
    const auto search = DeepLinkUtils::parseDeepLink(DeepLinkUtils::generateSearchLink(keyword));
    QVERIFY(search);
    QCOMPARE(search->value(u"keyword"_s).toString(), keyword);
    // No pattern is passed here, so the router has to find the search page from the route text
    // alone.
    const RouteMatch route = AppRouter::match(search->value(u"route"_s).toString());
    QCOMPARE(route.pageName, u"SearchResultPage"_s);
    QCOMPARE(route.argument.toMap().value(u"Filter"_s).toString(), keyword);
    navigator.detach();
}

void TstDeepLinks::invalidLinksLogOnlyWhenParsing()
{
    // The bracket of the IPv6 host is never closed, so the URL cannot be parsed. The rest is a
    // good podcast link, which leaves the host as the sole cause of failure.
    const QString broken = u"http://[::1/#/podcast/7"_s;
    LogCapture log;
    QVERIFY(!DeepLinkUtils::isValidDeepLink(broken));
    // The validity check must stay silent, so callers can probe text without filling the log.
    QVERIFY(log.lines().isEmpty());
    QVERIFY(!DeepLinkUtils::parseDeepLink(broken));
    // Counted before navigateToDeepLink() runs, so whatever that call logs does not affect the
    // number.
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(log.lines().constFirst().startsWith(u"深度链接解析失败: "_s));
    QVERIFY(!DeepLinkUtils::navigateToDeepLink(broken));
}

void TstDeepLinks::navigateOpensPages_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("pageName");
    QTest::addColumn<QVariantMap>("argument");
    QTest::addRow("podcast") << u"https://w.example/#/podcast/7"_s << u"/podcast/7"_s << u"ProgramDetailsPage"_s
                             << QVariantMap{{u"CategoryId"_s, u"7"_s}};
    // The fragment lacks its leading slash, but the location has one because it is taken from the
    // rebuilt route.
    QTest::addRow("album") << u"https://w.example/#album/a1"_s << u"/album/a1"_s << u"RecColDetailsPage"_s
                           << QVariantMap{{u"albumId"_s, u"a1"_s}};
    // The parsed time of 0 is written to the location as t=0, while autoplay is left out. The page
    // still receives autoplay true, the same as in the next row.
    QTest::addRow("episode without autoplay") << u"https://w.example/#/episode/42"_s << u"/episode/42?t=0"_s
        << u"AudioPlayingPage"_s
        << QVariantMap{{u"EpisodeId"_s, u"42"_s}, {u"autoplay"_s, true}, {u"timestamp"_s, 0}};
    QTest::addRow("episode autoplay t") << u"https://w.example/#/episode/42?autoplay=true&t=30"_s
        << u"/episode/42?autoplay=true&t=30"_s << u"AudioPlayingPage"_s
        << QVariantMap{{u"EpisodeId"_s, u"42"_s}, {u"autoplay"_s, true}, {u"timestamp"_s, 30}};
    // The location keeps the encoded form and the page argument gets the decoded text.
    QTest::addRow("search") << u"https://w.example/#/search/result?q=a+b"_s << u"/search/result?q=a+b"_s
                            << u"SearchResultPage"_s << QVariantMap{{u"Filter"_s, u"a b"_s}};
    // Ids that name a fixed route still open the page of the link's kind.
    QTest::addRow("podcast named feedback") << u"https://w.example/#/podcast/feedback"_s << u"/podcast/feedback"_s
        << u"ProgramDetailsPage"_s << QVariantMap{{u"CategoryId"_s, u"feedback"_s}};
    QTest::addRow("episode named article_viewer") << u"https://w.example/#/episode/article_viewer"_s
        << u"/episode/article_viewer?t=0"_s << u"AudioPlayingPage"_s
        << QVariantMap{{u"EpisodeId"_s, u"article_viewer"_s}, {u"autoplay"_s, true}, {u"timestamp"_s, 0}};
    QTest::addRow("podcast id with slash") << u"https://w.example/#/podcast/a%2Fb"_s << u"/podcast/a%2Fb"_s
        << u"ProgramDetailsPage"_s << QVariantMap{{u"CategoryId"_s, u"a/b"_s}};
}

void TstDeepLinks::navigateOpensPages()
{
    QFETCH(QString, link);
    QFETCH(QString, location);
    QFETCH(QString, pageName);
    QFETCH(QVariantMap, argument);
    Navigator navigator;
    navigator.attach();
    navigator.start();
    QVERIFY(DeepLinkUtils::navigateToDeepLink(link));
    // start() puts up the first page and the link adds one above it, which makes two.
    QCOMPARE(navigator.depth(), 2);
    QCOMPARE(navigator.current()->location(), location);
    QCOMPARE(navigator.current()->pageName(), pageName);
    // The whole map is compared, so an additional argument fails the test as well.
    QCOMPARE(navigator.current()->argument().toMap(), argument);

    // This link counts as valid but yields no parse result. The call must return false and leave
    // the page stack as it was.
    QVERIFY(!DeepLinkUtils::navigateToDeepLink(u"https://w.example/#/podcast"_s));
    QCOMPARE(navigator.depth(), 2);
}

void TstDeepLinks::navigateWithoutNavigatorFails()
{
    // Precondition: the navigators of earlier tests must be gone by now, or the call below would
    // find one and open a page.
    QCOMPARE(NavigateUtils::instance().navigator(), nullptr);
    LogCapture log;
    // The link is a good one, so the failure can come from the missing navigator alone. It is
    // reported by the return value and one known log text.
    QVERIFY(!DeepLinkUtils::navigateToDeepLink(u"https://w.example/#/podcast/7"_s));
    QVERIFY(log.contains(u"深度链接导航失败: "_s + NavigateUtils::kNoContext));
}

// "can" and "opens" are the fake's answers; "asks" is how often it was asked whether it can open
// the address, and "modes" lists the launch attempts in order.
void TstDeepLinks::launcher_data()
{
    using Mode = UrlLauncher::Mode;
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("can");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("asks");
    QTest::addColumn<QList<int>>("modes");
    QTest::addColumn<bool>("logged");
    // Rejected before the launcher is asked, and without a log entry, unlike the refused schemes
    // below.
    QTest::addRow("empty") << QString() << true << true << false << 0 << QList<int>{} << false;
    // The first mode succeeds, so there is one question and no further attempt.
    QTest::addRow("can open") << u"https://example.org/a"_s << true << true << true << 1
                              << QList<int>{int(Mode::ExternalApplication)} << false;
    // The question is put again for each of the three modes, and a "no" skips that launch.
    QTest::addRow("never can") << u"https://example.org/a"_s << false << true << false << 3 << QList<int>{}
                               << false;
    // Each failed launch moves on to the next mode, so this row fixes the order of all three.
    // Running out of modes gives false without this log entry.
    QTest::addRow("can but fails") << u"mailto:a@example.org"_s << true << false << false << 3
        << QList<int>{int(Mode::ExternalApplication), int(Mode::PlatformDefault),
                      int(Mode::ExternalNonBrowserApplication)}
        << false;
    // The fake would agree to open it, so zero questions show that the scheme is checked first.
    QTest::addRow("file scheme refused") << u"file:///etc/passwd"_s << true << true << false << 0 << QList<int>{}
                                         << true;
    QTest::addRow("custom scheme refused") << u"javascript:alert(1)"_s << true << true << false << 0
                                           << QList<int>{} << true;
}

void TstDeepLinks::launcher()
{
    QFETCH(QString, address);
    QFETCH(bool, can);
    QFETCH(bool, opens);
    QFETCH(bool, result);
    QFETCH(int, asks);
    QFETCH(QList<int>, modes);
    QFETCH(bool, logged);
    // A new fake for each row starts with no questions and no launches counted. It stays installed
    // until the next row or cleanupTestCase() replaces it.
    auto fake = std::make_shared<FakeUrlLauncher>();
    fake->can = can;
    fake->opens = opens;
    UrlLauncherUtils::setLauncher(fake);
    // Has to exist before the call below, whose log output is checked at the end.
    LogCapture log;
    QCOMPARE(UrlLauncherUtils::tryLaunchUrl(address), result);
    QCOMPARE(fake->asks, asks);
    QList<int> seen;
    for (const auto &[url, mode] : fake->launches) {
        // Each retry must pass the same address on; the mode alone changes.
        QCOMPARE(url, QUrl(address));
        seen << int(mode);
    }
    QCOMPARE(seen, modes);
    QCOMPARE(log.containsPart(u"UrlLauncherUtils: 打开链接失败 - "_s), logged);
}

// Runs with a QCoreApplication and needs no display, so the pages opened above are checked through
// the navigator's data alone. The .moc include is needed because the Q_OBJECT class is defined in
// a .cpp file.
QTEST_GUILESS_MAIN(TstDeepLinks)
#include "tst_deep_links.moc"
