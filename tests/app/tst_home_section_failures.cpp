// The home's recommend tab in the whole app when part of its load fails in a
// way the failure table does not drive: an answer far larger than any real
// one, and sections whose answer cannot be read or did not come. The failure
// shows (the tab's error view, or the sections' own error with 重试), never a
// home that simply lacks its 精选推荐, and 重试 brings it back.
#include "support/AudioAppRig.h"

using namespace Qt::StringLiterals;

namespace {

const QString kHomeStem = u"/api/podcast-management/flutter-home/"_s;
// A record of the wrong type: the sections cannot be read.
const QByteArray kUnreadableSections = R"({"items":[{"category":{"name":5},"albums":[]}]})";

} // namespace

class TstHomeSectionFailures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void oversizedAnswerShowsTheErrorViewThenRecovers_data();
    void oversizedAnswerShowsTheErrorViewThenRecovers();
    void failedSectionsShowTheirErrorThenRecover_data();
    void failedSectionsShowTheirErrorThenRecover();

private:
    QQuickItem *root() const { return m_rig.window()->contentItem(); }
    bool idle() const { return PlainTransport::inFlightCount() == 0; }

    AudioAppRig m_rig;
};

void TstHomeSectionFailures::initTestCase()
{
    QVERIFY(m_rig.start());
    m_rig.stopApp();
}

void TstHomeSectionFailures::init()
{
    failOnAnyWarning();
}

void TstHomeSectionFailures::cleanup()
{
    m_rig.stopApp();
    QVERIFY(m_rig.server.reset());
    ToastHost::instance().dismiss();
}

void TstHomeSectionFailures::cleanupTestCase()
{
    m_rig.stop();
}

void TstHomeSectionFailures::oversizedAnswerShowsTheErrorViewThenRecovers_data()
{
    QTest::addColumn<bool>("chunked");
    QTest::addRow("with its length") << false;
    QTest::addRow("chunked") << true;
}

// The featured categories answer with 200 MB of valid JSON at start: the
// tab's error view with 重试 and one toast instead of a home without its
// 精选推荐; 重试 with the server sane again shows the sections.
void TstHomeSectionFailures::oversizedAnswerShowsTheErrorViewThenRecovers()
{
    QFETCH(bool, chunked);
    QVERIFY(m_rig.server.oversizedNext(u"GET"_s, kHomeStem + u"get-home-category-albums"_s, R"({"items":[]})",
                                       200ll * 1000 * 1000, chunked));
    ToastSpy toasts;
    QVERIFY(m_rig.startApp());
    QQuickItem *retry = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((retry = PageRig::visibleItem(root(), u"errorRetry"_s)) && idle(), 20000);
    QCOMPARE(PageRig::visibleItem(root(), u"errorMessage"_s)->property("text").toString(), u"加载推荐数据失败，请重试"_s);
    QVERIFY(!PageRig::visibleItem(root(), u"featuredSection"_s));
    QCOMPARE(toasts.texts().count(u"网络异常，稍后再试"_s), 1);

    m_rig.click(retry);
    QTRY_VERIFY_WITH_TIMEOUT(PageRig::visibleItem(root(), u"featuredSection"_s) && idle(), 15000);
    QVERIFY(!PageRig::visibleItem(root(), u"errorRetry"_s));
    QVERIFY(!PageRig::visibleItem(root(), u"sectionsError"_s));
    QVERIFY(m_rig.grab(u"oversized-recovered-"_s + QString::fromLatin1(QTest::currentDataTag())));
}

void TstHomeSectionFailures::failedSectionsShowTheirErrorThenRecover_data()
{
    QTest::addColumn<bool>("onCategoryTab");
    QTest::addColumn<bool>("unreadable"); // else a 5xx answer
    QTest::addRow("推荐, unreadable") << false << true;
    QTest::addRow("category tab, unreadable") << true << true;
    QTest::addRow("category tab, 5xx") << true << false;
}

// The sections' answer fails while the rest of the tab loads: in their place
// the sections' error with 重试 (not an empty stretch), which brings them.
void TstHomeSectionFailures::failedSectionsShowTheirErrorThenRecover()
{
    QFETCH(bool, onCategoryTab);
    QFETCH(bool, unreadable);
    const QString path = kHomeStem + (onCategoryTab ? u"get-top-category-albums"_s : u"get-home-category-albums"_s);
    const auto fault = [&] {
        return unreadable ? m_rig.server.canned(u"GET"_s, path, 200, kUnreadableSections)
                          : m_rig.server.failNext(u"GET"_s, path, 503);
    };
    if (!onCategoryTab)
        QVERIFY(fault());
    QVERIFY(m_rig.startApp());
    if (onCategoryTab) {
        QTRY_VERIFY_WITH_TIMEOUT(PageRig::visibleItem(root(), u"featuredSection"_s) && idle(), 15000);
        QVERIFY(fault());
        const QList<QQuickItem *> tabs = PageRig::visibleItems(root(), u"topTab"_s);
        QVERIFY(tabs.size() > 1);
        m_rig.click(tabs.at(1));
    }
    QQuickItem *retry = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((retry = PageRig::visibleItem(root(), u"sectionsRetry"_s)) && idle(), 15000);
    QVERIFY(PageRig::visibleItem(root(), u"sectionsError"_s));
    QVERIFY(!PageRig::visibleItem(root(), u"sectionName"_s));
    QVERIFY(!PageRig::visibleItem(root(), u"errorRetry"_s));
    QVERIFY(m_rig.grab(u"sections-failed-"_s + QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-').remove(u',')));

    PageRig::scrollIntoView(retry);
    m_rig.click(retry);
    QTRY_VERIFY_WITH_TIMEOUT(PageRig::visibleItem(root(), u"sectionName"_s) && idle(), 15000);
    QVERIFY(!PageRig::visibleItem(root(), u"sectionsError"_s));
}

QTEST_MAIN(TstHomeSectionFailures)
#include "tst_home_section_failures.moc"
