// The category tab: layout rules by width, the category column, the paged
// programme grid with stale answers dropped, against the stand-in server;
// the page in the app window.
#include "app/MivoApp.h"
#include "app/NavigateUtils.h"
#include "db/UserData.h"
#include "net/AppNet.h"
#include "support/LogCapture.h"
#include "support/Recorders.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"
#include "utils/LogUtils.h"
#include "vm/common/PagedListModel.h"
#include "vm/home/HomeSortViewModel.h"
#include "vm/home/StateHomeSortPage.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
QByteArray items(const QJsonArray &list)
{
    return QJsonDocument(QJsonObject{{u"items"_s, list}, {u"totalCount"_s, list.size()}}).toJson(QJsonDocument::Compact);
}

QJsonArray programmes(int count, const QString &prefix)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{u"id"_s, u"%1-%2"_s.arg(prefix).arg(i)}, {u"name"_s, u"节目%1"_s.arg(i)}});
    return list;
}
} // namespace

class TstCategoryTab : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void columnWidth_data();
    void columnWidth();
    void grid_data();
    void grid();
    void failedCategoriesKeepTheRecommendEntry();
    void recommendIsOnePage();
    void categoryOfExactlyOnePage();
    void staleAnswerIsDropped();
    void selectedCategoryAgainDoesNothing();
    void idlessCategorySendsAnEmptyId();

private:
    struct Tab
    {
        HomeSortViewModel vm;
        StateHomeSortPage state;
    };
    std::unique_ptr<Tab> openTab();
    QList<QUrlQuery> queriesTo(qint64 since, const QString &path);

    std::unique_ptr<TempAppDirs> m_dirs;
    QTemporaryDir m_runtime;
    StandinServer m_server;
};

void TstCategoryTab::initTestCase()
{
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setupGlobalDebugPrint();
    m_dirs = std::make_unique<TempAppDirs>();
    QVERIFY2(m_server.start(), qPrintable(m_server.output()));
    AppNet::instance().setBaseUrl(m_server.baseUrl().toString());
}

void TstCategoryTab::init()
{
    QVERIFY(m_server.reset());
    UserData::getInstance();
}

void TstCategoryTab::cleanupTestCase()
{
    UserData::instance().unloadForTesting();
    m_dirs.reset();
}

std::unique_ptr<TstCategoryTab::Tab> TstCategoryTab::openTab()
{
    auto tab = std::make_unique<Tab>();
    tab->state.setViewModel(&tab->vm);
    tab->state.componentComplete();
    tab->state.pagingController()->setActive(true);
    return tab;
}

QList<QUrlQuery> TstCategoryTab::queriesTo(qint64 since, const QString &path)
{
    QList<QUrlQuery> queries;
    for (const QJsonValue &request : m_server.requests(since))
        if (request.toObject().value(u"path"_s).toString() == path)
            queries.append(QUrlQuery(request.toObject().value(u"query"_s).toString()));
    return queries;
}

// ---- Layout ----

void TstCategoryTab::columnWidth_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("column");
    QTest::addRow("399") << 399.0 << 70.0;
    QTest::addRow("400") << 400.0 << 80.0;
    QTest::addRow("599") << 599.0 << 119.8;
    QTest::addRow("600") << 600.0 << 110.0;
    QTest::addRow("799") << 799.0 << 110.0;
    QTest::addRow("800") << 800.0 << 120.0;
}

void TstCategoryTab::columnWidth()
{
    QFETCH(double, width);
    QFETCH(double, column);
    QCOMPARE(StateHomeSortPage::columnWidth(width), column);
}

void TstCategoryTab::grid_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<double>("margin");
    QTest::addRow("599") << 599.0 << 2 << 8.0 << 4.0;
    QTest::addRow("600") << 600.0 << 3 << 10.0 << 8.0;
}

void TstCategoryTab::grid()
{
    QFETCH(double, width);
    QFETCH(int, columns);
    QFETCH(double, spacing);
    QFETCH(double, margin);
    QCOMPARE(StateHomeSortPage::gridColumns(width), columns);
    QCOMPARE(StateHomeSortPage::gridSpacing(width), spacing);
    QCOMPARE(StateHomeSortPage::gridSideMargin(width), margin);
}

// ---- Data ----

void TstCategoryTab::failedCategoriesKeepTheRecommendEntry()
{
    QVERIFY(m_server.failNext(u"GET"_s, HomeSortViewModel::kCategoriesPath, 500));
    const qint64 since = m_server.lastSequence();
    auto tab = openTab();
    QSignalSpy notified(&tab->vm, &HomeSortViewModel::changed);
    QTRY_COMPARE(notified.size(), 1);
    QCOMPARE(tab->vm.allCategoryList().size(), 1);
    QCOMPARE(tab->vm.allCategoryList().first().nameValue(), u"推荐节目"_s);
    QCOMPARE(tab->vm.allCategoryList().first().idValue(), u"0"_s);
    // The tops still load, without a query.
    QTRY_VERIFY(tab->state.pagingController()->count() > 0);
    const QList<QUrlQuery> tops = queriesTo(since, HomeSortViewModel::kTopsPath);
    QCOMPARE(tops.size(), 1);
    QVERIFY(tops.first().isEmpty());
}

void TstCategoryTab::recommendIsOnePage()
{
    const qint64 since = m_server.lastSequence();
    auto tab = openTab();
    PagedListModel *paged = tab->state.pagingController();
    QAbstractItemModelTester tester(paged);
    QTRY_VERIFY(paged->count() >= 20);
    QTRY_VERIFY((paged->rowShown(paged->count() - 1), paged->status() == PagedListModel::Completed));
    QCOMPARE(queriesTo(since, HomeSortViewModel::kTopsPath).size(), 1);
    // The seeded categories came with it, the recommend entry first.
    QVERIFY(tab->vm.allCategoryList().size() > 1);
    QCOMPARE(tab->vm.allCategoryList().first().nameValue(), u"推荐节目"_s);
}

void TstCategoryTab::categoryOfExactlyOnePage()
{
    QVERIFY(m_server.canned(u"GET"_s, HomeSortViewModel::kCategoriesPath, 200,
                            items({QJsonObject{{u"id"_s, u"cat-a"_s}, {u"name"_s, u"甲"_s}}})));
    QVERIFY(m_server.canned(u"GET"_s, HomeSortViewModel::kByCategoryPath, 200, items(programmes(20, u"a"_s)),
                            u"application/json; charset=utf-8"_s, 1, {{u"SkipCount"_s, u"0"_s}}));
    QVERIFY(m_server.canned(u"GET"_s, HomeSortViewModel::kByCategoryPath, 200, items({}),
                            u"application/json; charset=utf-8"_s, 1, {{u"SkipCount"_s, u"20"_s}}));
    auto tab = openTab();
    PagedListModel *paged = tab->state.pagingController();
    QTRY_COMPARE(tab->vm.allCategoryList().size(), 2);
    QTRY_VERIFY(paged->count() > 0);
    const qint64 since = m_server.lastSequence();
    tab->vm.changeCategoryIndexValue(1);
    QTRY_COMPARE(paged->count(), 20);
    QTRY_VERIFY((paged->rowShown(paged->count() - 1), paged->status() == PagedListModel::Completed));
    QCOMPARE(paged->count(), 20);
    const QList<QUrlQuery> sent = queriesTo(since, HomeSortViewModel::kByCategoryPath);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].queryItemValue(u"SkipCount"_s), u"0"_s);
    QCOMPARE(sent[1].queryItemValue(u"SkipCount"_s), u"20"_s);
    QCOMPARE(sent[0].queryItemValue(u"CategoryId"_s), u"cat-a"_s);
    QCOMPARE(sent[0].queryItemValue(u"MaxResultCount"_s), u"20"_s);
}

void TstCategoryTab::staleAnswerIsDropped()
{
    QVERIFY(m_server.canned(u"GET"_s, HomeSortViewModel::kCategoriesPath, 200,
                            items({QJsonObject{{u"id"_s, u"cat-a"_s}, {u"name"_s, u"甲"_s}},
                                   QJsonObject{{u"id"_s, u"cat-b"_s}, {u"name"_s, u"乙"_s}}})));
    auto tab = openTab();
    PagedListModel *paged = tab->state.pagingController();
    QAbstractItemModelTester tester(paged);
    QTRY_COMPARE(tab->vm.allCategoryList().size(), 3);
    QTRY_VERIFY(paged->count() > 0);

    // A's first answer is slow; B and back to A meanwhile.
    QVERIFY(m_server.delayNext(u"GET"_s, HomeSortViewModel::kByCategoryPath, 800, 1, {{u"CategoryId"_s, u"cat-a"_s}}));
    QVERIFY(m_server.canned(u"GET"_s, HomeSortViewModel::kByCategoryPath, 200, items(programmes(2, u"b"_s)),
                            u"application/json; charset=utf-8"_s, 1, {{u"CategoryId"_s, u"cat-b"_s}}));
    LogCapture log;
    const qint64 since = m_server.lastSequence();
    tab->vm.changeCategoryIndexValue(1);
    QTRY_COMPARE(queriesTo(since, HomeSortViewModel::kByCategoryPath).size(), 1);
    tab->vm.changeCategoryIndexValue(2);
    QTRY_COMPARE(queriesTo(since, HomeSortViewModel::kByCategoryPath).size(), 2);
    QVERIFY(m_server.canned(u"GET"_s, HomeSortViewModel::kByCategoryPath, 200, items(programmes(4, u"new"_s)),
                            u"application/json; charset=utf-8"_s, 1, {{u"CategoryId"_s, u"cat-a"_s}}));
    tab->vm.changeCategoryIndexValue(1);
    QTRY_COMPARE(paged->count(), 4);
    QTRY_COMPARE(paged->status(), PagedListModel::Completed);
    // The slow answer for A comes in late and changes nothing.
    QTRY_COMPARE(log.lines().filter(u"NETWORK: GET "_s + HomeSortViewModel::kByCategoryPath + u" -> 200"_s).size(), 3);
    QCOMPARE(paged->count(), 4);
    for (const PodcastBean &programme : paged->recordsAs<PodcastBean>())
        QVERIFY(programme.idValue().startsWith(u"new-"_s));
}

void TstCategoryTab::selectedCategoryAgainDoesNothing()
{
    auto tab = openTab();
    QTRY_VERIFY(tab->vm.allCategoryList().size() > 1);
    QTRY_VERIFY(tab->state.pagingController()->count() > 0);
    QSignalSpy notified(&tab->vm, &HomeSortViewModel::changed);
    const qint64 since = m_server.lastSequence();
    const int serial = tab->state.requestSerial();
    tab->vm.changeCategoryIndexValue(0);
    QCOMPARE(notified.size(), 0);
    QCOMPARE(tab->state.requestSerial(), serial);
    QCOMPARE(m_server.requests(since).size(), 0);
}

void TstCategoryTab::idlessCategorySendsAnEmptyId()
{
    QVERIFY(m_server.canned(u"GET"_s, HomeSortViewModel::kCategoriesPath, 200,
                            items({QJsonObject{{u"name"_s, u"无编号"_s}}})));
    auto tab = openTab();
    QTRY_COMPARE(tab->vm.allCategoryList().size(), 2);
    QTRY_VERIFY(tab->state.pagingController()->count() > 0);
    QVERIFY(m_server.canned(u"GET"_s, HomeSortViewModel::kByCategoryPath, 200, items(programmes(1, u"x"_s))));
    const qint64 since = m_server.lastSequence();
    tab->vm.changeCategoryIndexValue(1);
    QTRY_COMPARE(queriesTo(since, HomeSortViewModel::kByCategoryPath).size(), 1);
    const QUrlQuery query = queriesTo(since, HomeSortViewModel::kByCategoryPath).first();
    QVERIFY(query.hasQueryItem(u"CategoryId"_s));
    QCOMPARE(query.queryItemValue(u"CategoryId"_s), QString());
}

QTEST_MAIN(TstCategoryTab)
#include "tst_category_tab.moc"
