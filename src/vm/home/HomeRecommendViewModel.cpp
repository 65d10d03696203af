/*
 * Loads and holds what the home's recommend page shows: today's covers, tabs, banners, sections,
 * tag chips with their episodes, and the message count. requestPermission starts the first load,
 * which runs six requests side by side in loadParts; refreshDoSomething runs the same six while no
 * category tab is selected. A tab switch goes through changeCheckedTabIndexValue to loadTabData,
 * which asks for the banners first and the sections after them. Answers can arrive after the
 * selection has moved on, so banners, sections and tag episodes are checked against a tab id, a
 * request number or a generation before they are stored.
 */
#include "vm/home/HomeRecommendViewModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "bean/BeanVariant.h"
#include "repository/HomeRepository.h"

#include <QDate>
#include <QPointer>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// The size of the first page, not a page number: it is sent as MaxResultCount with SkipCount 0,
// for the hot tags and for a tag's episodes.
constexpr int kFirstPage = 10;
constexpr int kMaxTopTabs = 15;
const QString kLoadFailedText = QStringLiteral("加载推荐数据失败，请重试");

struct StepOutcome
{
    // Null when the step ended without an exception.
    std::exception_ptr error;
};

// Lets six steps run side by side and keeps each one's failure for later.
QCoro::Task<StepOutcome> captured(QCoro::Task<> step)
{
    StepOutcome outcome;
    try {
        co_await step;
    } catch (...) {
        // Held instead of thrown, so that one failing step cannot end the loop in loadParts before
        // the other steps are done.
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// Text for the log only. With the ids 3 and 4 the given words are followed by (requestId: 3,
// currentRequestId: 4).
QString staleLine(const QString &what, int requestId, int currentRequestId)
{
    return what + u" (requestId: "_s + QString::number(requestId) + u", currentRequestId: "_s
           + QString::number(currentRequestId) + u")"_s;
}

} // namespace

HomeRecommendViewModel::HomeRecommendViewModel(QObject *parent) : QObject(parent) {}

HomeRecommendViewModel::~HomeRecommendViewModel()
{
    *m_alive = false;
}

// Each of these converts its list at the time of the call, so there is no second copy to update
// when the list changes.
QVariantList HomeRecommendViewModel::bannerListVariant() const { return toVariantList(m_bannerList); }
QVariantList HomeRecommendViewModel::topTabListVariant() const { return toVariantList(m_topTabList); }
QVariantList HomeRecommendViewModel::categoryListVariant() const { return toVariantList(m_categoryList); }
QVariantList HomeRecommendViewModel::hotTagListVariant() const { return toVariantList(m_hotTagList); }
QVariantList HomeRecommendViewModel::tagEpisodeListVariant() const { return toVariantList(m_tagEpisodeList); }
QVariantList HomeRecommendViewModel::featuredAlbumListVariant() const { return toVariantList(m_featuredAlbumList); }

void HomeRecommendViewModel::setBannerList(const QList<BannerBean> &banners)
{
    m_bannerList = banners;
    Q_EMIT changed();
}

// Does not emit changed, and neither does clearError: the caller emits after its other field
// writes, so listeners see them together.
void HomeRecommendViewModel::setError(const QString &text)
{
    m_isError = true;
    m_errorMsg = text;
}

void HomeRecommendViewModel::clearError()
{
    m_isError = false;
    m_errorMsg.clear();
}

// ---- initial load ----

void HomeRecommendViewModel::requestPermission()
{
    // Only the first call starts the initial load. The flag is not reset here, so later reloads go
    // through refreshDoSomething.
    if (m_permissionRequested)
        return;
    m_permissionRequested = true;
    AppZone::spawn(initialLoad());
}

// The six parts of the tab, asked at once (a task starts when created).
// `byItself`: the app, not the listener, asks, so a 401 opens no sign-in page.
QCoro::Task<HomeRecommendViewModel::PartsOutcome> HomeRecommendViewModel::loadParts(bool byItself)
{
    auto day = captured(queryDayData());
    auto tabs = captured(queryHomeTopTabData());
    auto categories = captured(queryHomeBigCategoryData());
    auto tags = captured(queryTagLabelData());
    auto messages = captured(queryMsgCount(byItself));
    auto subscriptions = captured(querySubscribeCount(byItself));
    std::exception_ptr failure;
    for (QCoro::Task<StepOutcome> *step : {&day, &tabs, &categories, &tags, &messages, &subscriptions}) {
        const StepOutcome outcome = co_await *step;
        // The steps are awaited in the order of the list, not in the order they finish. Only the
        // category and tag steps let an exception out, the other four turn theirs into an error
        // text; if both raise, the one from the categories is kept.
        if (outcome.error && !failure)
            failure = outcome.error;
    }
    co_return PartsOutcome{failure};
}

QCoro::Task<> HomeRecommendViewModel::initialLoad()
{
    // Clears itself when the view model is destroyed. Each coroutine here that touches members
    // after a wait holds such a pointer and must test it first, because the page may be gone by
    // then.
    QPointer<HomeRecommendViewModel> self(this);
    const QDate today = QDate::currentDate();
    // Plain numbers without a leading zero: 7 March gives "3" and "7". Both are set before
    // setInitialLoading emits, so the date shows while the load still runs.
    m_monthStr = QString::number(today.month());
    m_dayStr = QString::number(today.day());
    setInitialLoading(true);
    // m_failedRequests only grows, so a load compares it with its own starting value. If it stood
    // at 2 and the tabs and the banners both fail, it ends at 4 and the difference tells of the
    // failure.
    const int failedBefore = m_failedRequests;

    // The app asks these by itself at start: a stored sign-in the server no
    // longer takes must not put the login page over the home.
    const std::exception_ptr failure = (co_await loadParts(true)).failure;
    if (!self)
        co_return;
    setInitialLoading(false);
    if (m_failedRequests != failedBefore && !failure) {
        // The server was not reached (or refused): the tab offers "重试" instead
        // of an empty home that looks as if there were nothing to listen to.
        setError(kLoadFailedText);
        Q_EMIT changed();
        co_return;
    }
    if (failure) {
        // Logged as an unhandled error; the version check waits for a clean start.
        AppZone::reportError(failure);
        co_return;
    }
    // Started only after a clean load and not waited for; its result arrives through its own
    // changed signal.
    AppZone::spawn(queryNewAppVersion());
}

void HomeRecommendViewModel::setInitialLoading(bool loading)
{
    m_isInitialLoading = loading;
    Q_EMIT changed();
}

QCoro::Task<> HomeRecommendViewModel::queryDayData()
{
    QPointer<HomeRecommendViewModel> self(this);
    Q_EMIT changed();
    try {
        HomeRepository repo;
        // The loop below stops at four too. With two episodes it rewrites covers 0 and 1 and
        // leaves 2 and 3 alone.
        auto request = repo.todayEpisodesResult({{u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 4}});
        const RepoResult<QList<AudioBean>> answer = co_await request;
        if (!self)
            co_return;
        // An answer that is not ok raises no exception, so it is counted here for initialLoad and
        // refreshRecommendTab to notice afterwards.
        if (!answer.ok())
            ++m_failedRequests;
        const QList<AudioBean> episodes = answer.valueOr({});
        // Covers beyond the answer keep what they showed.
        for (qsizetype i = 0; i < std::min<qsizetype>(4, episodes.size()); ++i)
            m_todayCovers[size_t(i)] = episodes.at(i).podcastValue().logoFullUrlValue();
    } catch (...) {
        if (!self)
            co_return;
        setError(u"加载每日推荐数据失败，请重试"_s);
    }
    Q_EMIT changed();
}

QCoro::Task<> HomeRecommendViewModel::queryHomeTopTabData()
{
    QPointer<HomeRecommendViewModel> self(this);
    clearError();
    Q_EMIT changed();
    try {
        HomeRepository repo;
        auto request = repo.topTabsResult();
        const RepoResult<QList<HomeTopBean>> answer = co_await request;
        if (!self)
            co_return;
        if (answer.ok()) {
            // Built afresh, so that a refresh after a failed start brings the
            // tabs back instead of adding a second set.
            m_topTabList.clear();
            // The empty id is what marks this tab: while m_selectedTabId is empty, the home
            // banners and home sections are loaded. If the server sends 20 tabs, the list ends
            // with 16, this one and the first 15.
            m_topTabList.append(HomeTopBean{.name = u"推荐"_s, .id = u""_s});
            m_topTabList.append(answer.value().mid(0, kMaxTopTabs));
        } else {
            ++m_failedRequests;
            // "推荐" is there even without the server's tabs.
            if (m_topTabList.isEmpty())
                m_topTabList.append(HomeTopBean{.name = u"推荐"_s, .id = u""_s});
        }
        // queryBannerData emits changed before its first wait, so the new tabs show without
        // waiting for the banners.
        auto banners = queryBannerData();
        co_await banners;
        if (!self)
            co_return;
        clearError();
    } catch (...) {
        if (!self)
            co_return;
        setError(u"加载推荐数据失败，请重试"_s);
    }
    Q_EMIT changed();
}

// The id is taken by value, as in the other loaders with an id: the coroutine keeps its own copy,
// while a reference could dangle once the caller has returned.
QCoro::Task<> HomeRecommendViewModel::queryBannerData(QString topTabId)
{
    QPointer<HomeRecommendViewModel> self(this);
    Q_EMIT changed();
    try {
        HomeRepository repo;
        QList<BannerBean> banners;
        if (topTabId.isEmpty()) {
            auto request = repo.homeBannersResult();
            const RepoResult<QList<BannerBean>> answer = co_await request;
            if (!self)
                co_return;
            if (!answer.ok())
                ++m_failedRequests;
            banners = answer.valueOr({});
        } else {
            // This request gives a bare list without an ok state, so only the home banners above
            // can add to m_failedRequests.
            auto request = repo.queryBannerByCategoryTab(topTabId);
            banners = co_await request;
        }
        if (!self)
            co_return;
        // A late answer for a tab the listener left would show its banners on another tab.
        if (topTabId == m_selectedTabId)
            m_bannerList = banners;
        else
            logPrint(u"请求已过期，忽略 (banners of "_s + topTabId + u")"_s);
        clearError();
    } catch (...) {
        if (!self)
            co_return;
        setError(u"加载广告数据失败"_s);
    }
    Q_EMIT changed();
}

QCoro::Task<> HomeRecommendViewModel::queryHomeBigCategoryData()
{
    QPointer<HomeRecommendViewModel> self(this);
    HomeRepository repo;
    auto request = repo.homeCategoriesResult();
    // Only a starting value, so that the answer can be used after the try block. It is not read as
    // it stands, since the catch below always throws again.
    RepoResult<QList<HomeCategoryBean>> answer = RepoResult<QList<HomeCategoryBean>>::failed({});
    try {
        answer = co_await request;
    } catch (...) {
        // Records the app cannot read: the sections' place says so (the
        // error still goes to the caller, which logs it).
        if (self && m_selectedTabId.isEmpty()) {
            m_sectionsFailed = true;
            Q_EMIT changed();
        }
        throw;
    }
    if (!self)
        co_return;
    // Counted before the tab check, so that a failed request is noticed even if the listener has
    // meanwhile gone to a category tab.
    if (!answer.ok())
        ++m_failedRequests;
    const QList<HomeCategoryBean> categories = answer.valueOr({});
    if (!m_selectedTabId.isEmpty()) {
        // The listener is on a category tab now; these sections belong to "推荐".
        logPrint(u"请求已过期，忽略 (home categories)"_s);
        co_return;
    }
    // A failed request and a server without categories both leave the list empty; this flag tells
    // them apart.
    m_sectionsFailed = !answer.ok();
    m_categoryList.clear();
    if (!categories.isEmpty()) {
        // The first record becomes the featured section and the rest the list: five records give
        // one featured and four listed.
        m_featuredCategory = categories.first();
        m_categoryList = categories.mid(1);
    }
    Q_EMIT changed();
}

QCoro::Task<> HomeRecommendViewModel::queryTagLabelData()
{
    QPointer<HomeRecommendViewModel> self(this);
    HomeRepository repo;
    auto request = repo.hotTagsResult({{u"SkipCount"_s, 0}, {u"MaxResultCount"_s, kFirstPage}});
    const RepoResult<QList<RecommendHotTagBean>> answer = co_await request;
    if (!self)
        co_return;
    if (!answer.ok())
        ++m_failedRequests;
    const QList<RecommendHotTagBean> tags = answer.valueOr({});
    // An empty or failed answer keeps the present chips, the selected tag and its episodes.
    if (tags.isEmpty())
        co_return;
    m_hotTagList = tags;
    // The list is the first page again, so the tag sheet pages on from there.
    m_tagSkipCount = 0;
    Q_EMIT changed();
    // Not awaited, so loadParts can finish before the episodes arrive, and an exception from that
    // load does not reach it.
    AppZone::spawn(queryContentDataWithCheckedTag(tags.first().idValue()));
}

QCoro::Task<> HomeRecommendViewModel::queryContentDataWithCheckedTag(QString tagId)
{
    // Returns before the generation and the loading flag are touched, so a load under way is not
    // disturbed.
    if (tagId.isEmpty())
        co_return;
    QPointer<HomeRecommendViewModel> self(this);
    // Each call takes the next number. If tag A starts as 5 and tag B as 6, the answer for A finds
    // 5 against 6: its rows are dropped and the loading flag is left for B to end.
    const quint64 generation = ++m_tagGeneration;
    m_isTagLoading = true;
    m_selectedTagId = tagId;
    Q_EMIT changed();
    m_tagEpisodeList.clear();
    std::exception_ptr failure;
    try {
        HomeRepository repo;
        auto request = repo.queryAudioListWithTag(
            {{u"SkipCount"_s, 0}, {u"MaxResultCount"_s, kFirstPage}, {u"TagId"_s, tagId}});
        const QList<AudioBean> episodes = co_await request;
        if (!self)
            co_return;
        // Only the latest tag load fills the rows; an earlier one arriving late is dropped.
        if (generation == m_tagGeneration)
            m_tagEpisodeList.append(episodes);
        else
            logPrint(u"请求已过期，忽略 (tag episodes of "_s + tagId + u")"_s);
    } catch (...) {
        // Kept until the loading flag is reset and changed is emitted below. Thrown on at once, it
        // would leave the tag rows loading for good.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (generation == m_tagGeneration)
        m_isTagLoading = false;
    Q_EMIT changed();
    if (failure)
        std::rethrow_exception(failure);
}

void HomeRecommendViewModel::changeMineRecTabIndexValue(const QString &tagId)
{
    // Tapping the selected tag again loads nothing. applyTagSheetResult does not come through
    // here, so a choice in the sheet reloads even the same tag.
    if (tagId == m_selectedTagId)
        return;
    m_selectedTagId = tagId;
    Q_EMIT changed();
    AppZone::spawn(queryContentDataWithCheckedTag(tagId));
}

QCoro::Task<> HomeRecommendViewModel::queryMsgCount(bool background)
{
    QPointer<HomeRecommendViewModel> self(this);
    Q_EMIT changed();
    try {
        HomeRepository repo;
        // The flag is turned round: the first load passes background as true and a 401 opens no
        // sign-in page, while a refresh by the listener passes false and it may.
        auto request = repo.queryHomeUnreadMsgCount(RequestOptions{.headers = {}, .openLoginOn401 = !background});
        const MsgCountBean count = co_await request;
        if (!self)
            co_return;
        m_msgCount = count.count;
    } catch (...) {
        if (!self)
            co_return;
        // The exception ends here as a text, so loadParts sees this step as finished normally and
        // m_msgCount keeps its last value.
        setError(u"加载留言数量失败，请重试"_s);
    }
    Q_EMIT changed();
}

QCoro::Task<> HomeRecommendViewModel::querySubscribeCount(bool background)
{
    QPointer<HomeRecommendViewModel> self(this);
    Q_EMIT changed();
    try {
        HomeRepository repo;
        auto request = repo.queryMySubscribeCount(RequestOptions{.headers = {}, .openLoginOn401 = !background});
        co_await request;
        if (!self)
            co_return;
    } catch (...) {
        if (!self)
            co_return;
        setError(u"加载订阅数量失败，请重试"_s);
    }
    Q_EMIT changed();
}

QCoro::Task<> HomeRecommendViewModel::queryMsgCountNoContext()
{
    QPointer<HomeRecommendViewModel> self(this);
    HomeRepository repository;
    auto request = repository.queryHomeUnreadMsgCountNoContext();
    // There is no catch here, unlike in queryMsgCount: a failure goes to whoever awaits this
    // coroutine, and the old count stays.
    const MsgCountBean answer = co_await request;
    if (!self)
        co_return;
    m_msgCount = answer.count;
    Q_EMIT changed();
}

QCoro::Task<> HomeRecommendViewModel::querySubscribeCountNoContext()
{
    QPointer<HomeRecommendViewModel> self(this);
    HomeRepository repository;
    auto request = repository.queryMySubscribeCountNoContext();
    co_await request;
    if (self)
        Q_EMIT changed();
}

// Runs the two requests one after the other, not side by side. If the message count raises, the
// subscription request is not started.
QCoro::Task<> HomeRecommendViewModel::updateReadCount()
{
    QPointer<HomeRecommendViewModel> self(this);
    auto messages = queryMsgCountNoContext();
    co_await messages;
    if (!self)
        co_return;
    auto subscriptions = querySubscribeCountNoContext();
    co_await subscriptions;
}

void HomeRecommendViewModel::startUpdateReadCount()
{
    AppZone::spawn(updateReadCount());
}

void HomeRecommendViewModel::startQueryMsgCountNoContext()
{
    AppZone::spawn(queryMsgCountNoContext());
}

// ---- top tabs ----

void HomeRecommendViewModel::changeCheckedTabIndexValue(const QString &tabId)
{
    if (tabId == m_selectedTabId)
        return;
    logPrint(u"=== 标签页切换 START ==="_s);
    // Each switch gets a new number, which makes the loads of earlier switches stale. Going to tab
    // A as request 7 and then to B as 8 means that A's sections are dropped when they arrive.
    // Coming back to A gives 9, so even an old answer for the same tab is told apart.
    ++m_requestCounter;
    m_currentRequestId = m_requestCounter;
    m_selectedTabId = tabId;
    // The old tab's sections are emptied at once, so they do not stand under the new tab. The
    // banners are left in place until queryBannerData replaces them.
    m_categoryList.clear();
    m_featuredCategory.reset();
    m_featuredAlbumList.clear();
    m_sectionsFailed = false;
    m_isInitialLoading = true;
    clearError();
    Q_EMIT changed();
    // The number goes along with the id, so loadTabData can tell after each wait whether its
    // switch is still the latest.
    AppZone::spawn(loadTabData(tabId, m_currentRequestId));
}

QCoro::Task<> HomeRecommendViewModel::loadTabData(QString tabId, int requestNo)
{
    QPointer<HomeRecommendViewModel> self(this);
    if (!isCurrent(requestNo)) {
        logPrint(staleLine(u"请求已过期，忽略"_s, requestNo, m_currentRequestId));
        co_return;
    }
    try {
        auto banners = queryBannerData(tabId);
        co_await banners;
        if (!self)
            co_return;
        // Checked between the two requests, so no sections are asked for a tab that was left while
        // its banners loaded.
        if (!isCurrent(requestNo)) {
            logPrint(staleLine(u"请求已过期，忽略"_s, requestNo, m_currentRequestId));
        } else {
            if (!tabId.isEmpty()) {
                auto sections = queryCategoryAndAlbumListByTab(tabId, requestNo);
                co_await sections;
            } else {
                auto sections = queryHomeBigCategoryData();
                co_await sections;
            }
            if (!self)
                co_return;
            if (!isCurrent(requestNo))
                logPrint(staleLine(u"请求已过期，忽略"_s, requestNo, m_currentRequestId));
            else
                clearError();
        }
    } catch (...) {
        if (!self)
            co_return;
        if (!isCurrent(requestNo)) {
            logPrint(staleLine(u"请求已过期，忽略错误"_s, requestNo, m_currentRequestId) + u" "_s
                     + describeException(std::current_exception()));
        } else {
            // Reached when queryHomeBigCategoryData raises; the banner and category loaders catch
            // their own exceptions.
            setError(u"加载标签页数据失败，请重试"_s);
        }
    }
    // Only the latest switch ends the whole-tab loading state.
    if (isCurrent(requestNo)) {
        // A stale load leaves the flag alone, because the newer switch has set it again and ends
        // it itself. The view model is still there at this point: the paths that lead here have
        // tested self since their last wait.
        m_isInitialLoading = false;
        logPrint(u"重置全局loading状态: false"_s);
        Q_EMIT changed();
    }
}

QCoro::Task<> HomeRecommendViewModel::queryCategoryAndAlbumListByTab(QString categoryId, std::optional<int> requestId)
{
    QPointer<HomeRecommendViewModel> self(this);
    // The number is optional: loadTabData and refreshDoSomething pass one, retrySections does not,
    // and without it the result is taken as current.
    if (requestId && !isCurrent(*requestId)) {
        logPrint(staleLine(u"请求已过期，忽略频道数据加载"_s, *requestId, m_currentRequestId));
        co_return;
    }
    m_isCategoryLoading = true;
    m_sectionsFailed = false;
    clearError();
    Q_EMIT changed();
    try {
        HomeRepository repo;
        auto request = repo.topCategoryAlbumsResult({{u"CategoryId"_s, categoryId}});
        const RepoResult<QList<HomeCategoryBean>> answer = co_await request;
        if (!self)
            co_return;
        const QList<HomeCategoryBean> categories = answer.valueOr({});
        if (requestId && !isCurrent(*requestId)) {
            logPrint(staleLine(u"请求已过期，忽略频道数据结果"_s, *requestId, m_currentRequestId));
        } else {
            // Tells a failed request from a tab without categories, as both give an empty list.
            m_sectionsFailed = !answer.ok();
            m_categoryList.clear();
            if (!categories.isEmpty()) {
                m_featuredCategory = categories.first();
                if (!categories.first().albums.isEmpty())
                    m_featuredAlbumList = categories.first().albums;
                // The first category is held apart as the featured one, so it must not appear here
                // again. A single category leaves this list empty.
                m_categoryList = categories.mid(1);
            } else {
                m_featuredCategory.reset();
                m_featuredAlbumList.clear();
            }
            clearError();
        }
    } catch (...) {
        if (!self)
            co_return;
        if (requestId && !isCurrent(*requestId)) {
            logPrint(staleLine(u"请求已过期，忽略错误"_s, *requestId, m_currentRequestId) + u" "_s
                     + describeException(std::current_exception()));
        } else {
            m_sectionsFailed = true;
            setError(u"加载频道数据失败，请重试"_s);
        }
    }
    if (!requestId || isCurrent(*requestId)) {
        m_isCategoryLoading = false;
        logPrint(u"频道数据loading状态结束: false"_s);
        Q_EMIT changed();
    }
}

void HomeRecommendViewModel::retrySections()
{
    // Loads only the sections again, from the source that fits the selected tab; the banners, the
    // tags and the counts are not asked.
    if (m_selectedTabId.isEmpty())
        AppZone::spawn(queryHomeBigCategoryData());
    else
        AppZone::spawn(queryCategoryAndAlbumListByTab(m_selectedTabId));
}

QCoro::Task<> HomeRecommendViewModel::refreshRecommendTab()
{
    QPointer<HomeRecommendViewModel> self(this);
    // Taken before loadParts starts its requests, so failures from earlier loads do not count
    // against this refresh.
    const int failedBefore = m_failedRequests;
    // False, because the listener asked for this refresh: a 401 from one of the two counts may
    // open the sign-in page.
    const std::exception_ptr failure = (co_await loadParts(false)).failure;
    if (!self)
        co_return;
    // Still unreachable: the error view with "重试" again.
    if (m_failedRequests != failedBefore && m_selectedTabId.isEmpty()) {
        // Set only while "推荐" is selected: someone who went to a category tab during the refresh
        // does not get its error there.
        setError(kLoadFailedText);
        Q_EMIT changed();
    }
    // Raised steps are logged as before; none is shown on the tab.
    if (failure)
        AppZone::reportError(failure);
}

void HomeRecommendViewModel::refreshDoSomething()
{
    // Catches only what is raised while this method runs. The loads are started and not awaited,
    // so they deal with their later failures themselves.
    try {
        m_isInitialLoading = true;
        clearError();
        Q_EMIT changed();
        m_categoryList.clear();
        m_hotTagList.clear();
        m_featuredAlbumList.clear();
        m_sectionsFailed = false;
        if (!m_selectedTabId.isEmpty()) {
            // A new number although the tab stays the same: a sections load still under way
            // becomes stale and cannot overwrite the refreshed result.
            ++m_requestCounter;
            m_currentRequestId = m_requestCounter;
            // Runs side by side with the sections, unlike in loadTabData. Banners carry no request
            // number; queryBannerData compares the tab id instead.
            AppZone::spawn(queryBannerData(m_selectedTabId));
            AppZone::spawn(queryCategoryAndAlbumListByTab(m_selectedTabId, m_currentRequestId));
        } else {
            // Everything the first load loads: after a start without the
            // server, the tabs, the banners and today's covers come back too.
            AppZone::spawn(refreshRecommendTab());
        }
        clearError();
        m_isInitialLoading = false;
        Q_EMIT changed();
    } catch (...) {
        setError(u"刷新数据失败，请重试"_s);
        m_isInitialLoading = false;
        Q_EMIT changed();
    }
}
