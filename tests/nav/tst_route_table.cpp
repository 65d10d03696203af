#include "RouteRows.h"
#include "base/LogUtils.h"
#include "bean/AudioBean.h"
#include "nav/AppRouter.h"
#include "support/LogCapture.h"

#include <QtTest>
#include <stdexcept>

using namespace Qt::StringLiterals;

class TstRouteTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void secondInitializeThrows();
    void everyRoute_data();
    void everyRoute();
    void edgeCases_data();
    void edgeCases();
    void episodeRecordExtras();
    void episodeRouteLogsItsParameters();
    void queryDecoding_data();
    void queryDecoding();
    void pageFileAddresses_data();
    void pageFileAddresses();
    void placeholdersUntilPagesExist();
};

void TstRouteTable::initTestCase()
{
    setupGlobalDebugPrint();
    AppRouter::initialize();
}

void TstRouteTable::secondInitializeThrows()
{
    QCOMPARE(AppRouter::routes().size(), AppRouter::kRouteCount);
    try {
        AppRouter::initialize();
        QFAIL("a second initialize() must throw");
    } catch (const std::logic_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), u"Field 'router' has already been initialized."_s);
    }
    QCOMPARE(AppRouter::routes().size(), AppRouter::kRouteCount);
}

void TstRouteTable::everyRoute_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QVariant>("extra");
    QTest::addColumn<QString>("pageName");
    QTest::addColumn<QString>("qmlFile");
    QTest::addColumn<QVariant>("argument");
    const QList<RouteRow> rows = routeRows();
    QCOMPARE(rows.size(), AppRouter::kRouteCount);
    for (int i = 0; i < rows.size(); ++i) {
        const RouteRow &r = rows[i];
        QTest::addRow("%d %s", i + 1, qPrintable(r.location))
            << i << r.location << r.extra << r.pageName << r.qmlFile << r.argument;
    }
}

void TstRouteTable::everyRoute()
{
    QFETCH(int, index);
    QFETCH(QString, location);
    QFETCH(QVariant, extra);
    QFETCH(QString, pageName);
    QFETCH(QString, qmlFile);
    QFETCH(QVariant, argument);

    // The table holds the routes in this order.
    const RouteDef &def = AppRouter::routes().at(index);
    QCOMPARE(def.pageName, pageName);
    QCOMPARE(def.qmlFile, qmlFile);

    const RouteMatch m = AppRouter::match(location, extra);
    QVERIFY(m.routed);
    QCOMPARE(m.location, location);
    QCOMPARE(m.pageName, pageName);
    QCOMPARE(m.qmlFile, qmlFile);
    QCOMPARE(m.argument.isValid(), argument.isValid());
    if (argument.isValid()) {
        QCOMPARE(m.argument.metaType(), QMetaType::fromType<QVariantMap>());
        QCOMPARE(m.argument.toMap(), argument.toMap());
    }
}

void TstRouteTable::edgeCases_data()
{
    using M = QVariantMap;
    QTest::addColumn<QString>("location");
    QTest::addColumn<QVariant>("extra");
    QTest::addColumn<QString>("pageName");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QString>("logPart");

    QTest::addRow("episode autoplay false t 90") << u"/episode/42?autoplay=false&t=90"_s << QVariant()
        << u"AudioPlayingPage"_s << QVariant(M{{u"EpisodeId"_s, u"42"_s}, {u"autoplay"_s, false}, {u"timestamp"_s, 90}})
        << QString();
    QTest::addRow("episode t not a number") << u"/episode/42?t=abc"_s << QVariant() << u"AudioPlayingPage"_s
        << QVariant(M{{u"EpisodeId"_s, u"42"_s}, {u"autoplay"_s, true}, {u"timestamp"_s, 0}}) << QString();
    QTest::addRow("episode autoplay other text stays true") << u"/episode/x?autoplay=no"_s << QVariant()
        << u"AudioPlayingPage"_s
        << QVariant(M{{u"EpisodeId"_s, u"x"_s}, {u"autoplay"_s, true}, {u"timestamp"_s, 0}}) << QString();
    QTest::addRow("episode id percent-decoded, kept as text") << u"/episode/a%20b"_s << QVariant()
        << u"AudioPlayingPage"_s
        << QVariant(M{{u"EpisodeId"_s, u"a b"_s}, {u"autoplay"_s, true}, {u"timestamp"_s, 0}}) << QString();
    QTest::addRow("play audio bare") << u"/play/audio"_s << QVariant() << u"AudioPlayingPage"_s
        << QVariant(M{{u"autoplay"_s, false}, {u"timestamp"_s, 0}}) << QString();
    QTest::addRow("play audio autoplay only if true") << u"/play/audio?autoplay=TRUE&t=-5"_s << QVariant()
        << u"AudioPlayingPage"_s << QVariant(M{{u"autoplay"_s, false}, {u"timestamp"_s, -5}}) << QString();
    QTest::addRow("play video map extra, no id") << u"/play/video"_s << QVariant(M{{u"a"_s, 1}})
        << u"VideoPlayingPage"_s
        << QVariant(M{{u"autoplay"_s, false}, {u"timestamp"_s, 0}, {u"data"_s, M{{u"a"_s, 1}}}}) << QString();
    QTest::addRow("search without q") << u"/search/result"_s << QVariant() << u"SearchResultPage"_s
        << QVariant(M{{u"Filter"_s, u""_s}}) << QString();
    QTest::addRow("search percent and plus") << u"/search/result?q=%E5%9C%A3%E7%BB%8F+C%2B%2B"_s << QVariant()
        << u"SearchResultPage"_s << QVariant(M{{u"Filter"_s, u"圣经 C++"_s}}) << QString();
    QTest::addRow("program details without argument") << u"/program/details"_s << QVariant()
        << u"ProgramDetailsPage"_s << QVariant(M{}) << QString();
    QTest::addRow("non-map extra gives an empty map") << u"/program/details"_s << QVariant(u"7"_s)
        << u"ProgramDetailsPage"_s << QVariant(M{}) << u"is not a map"_s;
    QTest::addRow("list extra gives an empty map") << u"/web"_s << QVariant(QVariantList{1, 2})
        << u"WebPage"_s << QVariant(M{}) << u"is not a map"_s;
    QTest::addRow("trailing slash") << u"/mine/msg/"_s << QVariant() << u"MyMsgPage"_s << QVariant()
        << QString();
    QTest::addRow("feedback name has no route") << u"/program/feedback"_s << QVariant() << u"NoExitsPage"_s
        << QVariant() << QString();
    QTest::addRow("unknown path") << u"/no/such"_s << QVariant() << u"NoExitsPage"_s << QVariant() << QString();
    QTest::addRow("episode without id") << u"/episode/"_s << QVariant() << u"NoExitsPage"_s << QVariant()
        << QString();
    QTest::addRow("case matters") << u"/Mine/msg"_s << QVariant() << u"NoExitsPage"_s << QVariant() << QString();
}

void TstRouteTable::edgeCases()
{
    QFETCH(QString, location);
    QFETCH(QVariant, extra);
    QFETCH(QString, pageName);
    QFETCH(QVariant, argument);
    QFETCH(QString, logPart);
    LogCapture log;
    const RouteMatch m = AppRouter::match(location, extra);
    QCOMPARE(m.pageName, pageName);
    QCOMPARE(m.routed, pageName != u"NoExitsPage"_s);
    QCOMPARE(m.argument.isValid(), argument.isValid());
    if (argument.isValid())
        QCOMPARE(m.argument.toMap(), argument.toMap());
    if (!logPart.isEmpty())
        QVERIFY2(log.containsPart(logPart), qPrintable(log.lines().join(u'\n')));
    if (!m.routed) {
        QCOMPARE(m.qmlUrl, QUrl(u"qrc:/qt/qml/Heyin/qml/screen/NoExitsPage.qml"_s));
        QVERIFY(AppRouter::hasQmlFile(AppRouter::kNoExitsQml));
    }
}

void TstRouteTable::episodeRecordExtras()
{
    AudioBean bean;
    bean.id = u"e9"_s;
    const QVariant record = QVariant::fromValue(bean);

    const RouteMatch video = AppRouter::match(u"/play/video?episodeId=7"_s, record);
    const QVariantMap map = video.argument.toMap();
    QCOMPARE(map.keys(), (QStringList{u"autoplay"_s, u"episode"_s, u"episodeId"_s, u"timestamp"_s}));
    QCOMPARE(map.value(u"autoplay"_s), QVariant(false));
    QCOMPARE(map.value(u"timestamp"_s).toLongLong(), 0);
    QCOMPARE(map.value(u"episodeId"_s), QVariant(u"7"_s));
    QCOMPARE(map.value(u"episode"_s).metaType(), QMetaType::fromType<AudioBean>());
    QCOMPARE(map.value(u"episode"_s).value<AudioBean>().idValue(), u"e9"_s);

    const RouteMatch article = AppRouter::match(u"/episode/article_viewer"_s, record);
    QCOMPARE(article.argument.metaType(), QMetaType::fromType<AudioBean>());
    QCOMPARE(article.argument.value<AudioBean>().idValue(), u"e9"_s);

    LogCapture log;
    const RouteMatch wrong = AppRouter::match(u"/episode/article_viewer"_s, QVariantMap{{u"id"_s, 1}});
    QCOMPARE(wrong.pageName, u"ArticleViewerPage"_s);
    QVERIFY(!wrong.argument.isValid());
    QCOMPARE(log.lines().size(), 1);
}

void TstRouteTable::episodeRouteLogsItsParameters()
{
    LogCapture log;
    AppRouter::match(u"/episode/42?autoplay=false&t=90"_s);
    QCOMPARE(log.lines(), (QStringList{u"=== Episode Deeplink Route ==="_s, u"Episode ID: 42"_s,
                                       u"Autoplay: false"_s, u"Timestamp: 90"_s}));
    log.clear();
    AppRouter::match(u"/play/audio?t=3"_s);
    QVERIFY(log.lines().isEmpty());
}

void TstRouteTable::queryDecoding_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QVariantMap>("expected");
    QTest::addRow("empty") << QString() << QVariantMap{};
    QTest::addRow("plus is a space") << u"q=a+b"_s << QVariantMap{{u"q"_s, u"a b"_s}};
    QTest::addRow("encoded plus stays") << u"q=C%2B%2B"_s << QVariantMap{{u"q"_s, u"C++"_s}};
    QTest::addRow("utf-8") << u"q=%E5%9C%A3%E7%BB%8F"_s << QVariantMap{{u"q"_s, u"圣经"_s}};
    QTest::addRow("last value wins") << u"t=1&t=2"_s << QVariantMap{{u"t"_s, u"2"_s}};
    QTest::addRow("name without value") << u"flag&x="_s << QVariantMap{{u"flag"_s, u""_s}, {u"x"_s, u""_s}};
    QTest::addRow("no name skipped") << u"=v&&a=1"_s << QVariantMap{{u"a"_s, u"1"_s}};
    QTest::addRow("value with equals") << u"a=b=c"_s << QVariantMap{{u"a"_s, u"b=c"_s}};
}

void TstRouteTable::queryDecoding()
{
    QFETCH(QString, query);
    QFETCH(QVariantMap, expected);
    const QMap<QString, QString> parsed = AppRouter::parseQuery(query);
    QVariantMap actual;
    for (auto it = parsed.cbegin(); it != parsed.cend(); ++it)
        actual.insert(it.key(), it.value());
    QCOMPARE(actual, expected);
}

void TstRouteTable::pageFileAddresses_data()
{
    QTest::addColumn<QString>("qmlFile");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QUrl>("url");
    QTest::addRow("placeholder page") << u"screen/PlaceholderPage.qml"_s << true
                                      << QUrl(u"qrc:/qt/qml/Heyin/qml/screen/PlaceholderPage.qml"_s);
    QTest::addRow("no-exits page") << u"screen/NoExitsPage.qml"_s << true
                                   << QUrl(u"qrc:/qt/qml/Heyin/qml/screen/NoExitsPage.qml"_s);
    QTest::addRow("missing page") << u"screen/nowhere/NoSuchPage.qml"_s << false
                                  << QUrl(u"qrc:/qt/qml/Heyin/qml/screen/nowhere/NoSuchPage.qml"_s);
    QTest::addRow("qrc address as it is") << u"qrc:/elsewhere/Page.qml"_s << false
                                          << QUrl(u"qrc:/elsewhere/Page.qml"_s);
    QTest::addRow("file address as it is") << u"file:///tmp/Page.qml"_s << false
                                           << QUrl(u"file:///tmp/Page.qml"_s);
}

void TstRouteTable::pageFileAddresses()
{
    QFETCH(QString, qmlFile);
    QFETCH(bool, exists);
    QFETCH(QUrl, url);
    QCOMPARE(AppRouter::hasQmlFile(qmlFile), exists);
    QCOMPARE(AppRouter::qmlUrl(qmlFile), url);
}

// A route shows its page's own file once the file is in the QML module, and
// the placeholder until then. The module's content is read straight from the
// resources, so the rows hold for whichever pages exist.
void TstRouteTable::placeholdersUntilPagesExist()
{
    const QUrl placeholder(u"qrc:/qt/qml/Heyin/qml/screen/PlaceholderPage.qml"_s);
    QStringList waiting;
    for (const RouteRow &row : routeRows()) {
        const bool pageExists = QFile::exists(u":/qt/qml/Heyin/qml/"_s + row.qmlFile);
        const QUrl expected = pageExists ? QUrl(u"qrc:/qt/qml/Heyin/qml/"_s + row.qmlFile) : placeholder;
        const RouteMatch byName = AppRouter::matchPage(row.pageName, {});
        QCOMPARE(byName.placeholder, !pageExists);
        QCOMPARE(byName.qmlUrl, expected);
        const RouteMatch byLocation = AppRouter::match(row.location, row.extra);
        QCOMPARE(byLocation.placeholder, !pageExists);
        QCOMPARE(byLocation.qmlUrl, expected);
        if (!pageExists && !waiting.contains(row.pageName))
            waiting << row.pageName;
    }
    qInfo("%lld routed pages still show the placeholder: %s", qlonglong(waiting.size()),
          qPrintable(waiting.join(u", "_s)));
}

QTEST_GUILESS_MAIN(TstRouteTable)
#include "tst_route_table.moc"
