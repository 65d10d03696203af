/*
 * Loads a programme page and keeps its state for QML. begin() starts the details, the first
 * episode page and the subscription state side by side; albums wait until their tab is first
 * shown. Both tabs page through the same steps: beginPage() takes the tab's loading flag,
 * requestPage() appends the rows and releases it. Paging and subscribing are guarded by busy
 * flags, because taps spawn coroutines without waiting for them. Results are written to members on
 * resuming, and notify() then makes QML read them again.
 */
#include "vm/program/ProgramDetailsViewModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"
#include "repository/AlbumRepository.h"
#include "repository/EpisodeRepository.h"
#include "repository/PodcastRepository.h"
#include "service/audio/AudioPlayerService.h"
#include "service/share/ShareService.h"
#include "utils/AppUtils.h"
#include "vm/common/EpisodeListTap.h"
#include "vm/common/LoginCheckUtils.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

ProgramDetailsViewModel::ProgramDetailsViewModel(QObject *parent)
    : DetailsPageViewModel(parent)
{
    // Both models must exist from construction on, as the getters and the paging code use rows
    // without a null check. The parent deletes them.
    m_episodeTab.rows = new RecordListModel(this);
    m_albumTab.rows = new RecordListModel(this);
}

ProgramDetailsViewModel::~ProgramDetailsViewModel()
{
    // The handler captures this, so the subscription ends before the members it uses are
    // destroyed.
    m_loginSubscription.cancel();
}

void ProgramDetailsViewModel::begin(const QVariantMap &arguments)
{
    // Set before the three tasks start, since each of them sends m_programmeId.
    m_programmeId = arguments.value(u"CategoryId"_s).toString();
    AppZone::spawn(queryPodcastDetailsData());
    AppZone::spawn(queryAllEpisodeByPodcast());
    AppZone::spawn(queryPodcastSubscribedState());
    // Whatever the flag says, a sign-in event may bring another user: ask again.
    m_loginSubscription = EventBus::instance().on<LoginStateChangedEvent>(this, [this](const LoginStateChangedEvent &) {
        // Read anew first, because queryPodcastSubscribedState() returns at once while m_userId is
        // empty.
        m_userId = UserData::getInstance().getStringValue(PrefKeys::id);
        AppZone::spawn(queryPodcastSubscribedState());
    });
}

QString ProgramDetailsViewModel::descriptionText() const
{
    // A programme not loaded yet and one with an empty description both end in the placeholder.
    const QString text = m_programme ? m_programme->descriptionValue() : QString();
    return text.isEmpty() ? u"暂无介绍内容"_s : text;
}

bool ProgramDetailsViewModel::shownHasMore() const
{
    return m_isProgram ? m_episodeTab.canMore : m_albumTab.canMore;
}

bool ProgramDetailsViewModel::shownCanLoadMore() const
{
    // An empty tab must not load more: loadMoreSomething() would raise the page to 1 and skip page
    // 0. The first page comes from begin(), a tab switch or retryLoad().
    const int count = m_isProgram ? m_episodeTab.rows->count() : m_albumTab.rows->count();
    return shownHasMore() && count > 0 && !m_loadMoreBusy;
}

// ---- requests ----
// The page may close while any of these waits: each checks `self` after its
// await and leaves a destroyed view model alone.

QCoro::Task<> ProgramDetailsViewModel::queryPodcastDetailsData()
{
    QPointer<ProgramDetailsViewModel> self(this);
    auto task = PodcastRepository().podcastDetailsData(m_programmeId, false);
    std::optional<PodcastBean> programme = co_await task;
    if (!self)
        co_return;
    // Absent after a failed request (or an answer that is no programme):
    // the page shows its error view instead of waiting for ever.
    m_programmeFailed = !programme;
    // A failed reload keeps the programme already shown, though m_programmeFailed is set.
    if (programme)
        m_programme = std::move(programme);
    notify();
}

// The caller sets tab.page and takes the loading flag through beginPage() beforehand. The tab is a
// reference into this view model, so nothing may be written to it after an await until self has
// been checked.
template<typename Row, typename Repository>
QCoro::Task<> ProgramDetailsViewModel::requestPage(Tab &tab, int pageSize,
                                                   QCoro::Task<RepoResult<QList<Row>>> (Repository::*query)(QVariantMap) const,
                                                   QString failure)
{
    QPointer<ProgramDetailsViewModel> self(this);
    try {
        // SkipCount counts rows, not pages: page 2 of the episodes, at 10 a page, skips 20.
        const QVariantMap params{{u"PodcastId"_s, m_programmeId},
                                 {u"MaxResultCount"_s, pageSize},
                                 {u"SkipCount"_s, tab.page * pageSize}};
        auto task = (Repository().*query)(params);
        const RepoResult<QList<Row>> answer = co_await task;
        if (!self)
            co_return;
        // A failed answer yields an empty list below and so ends the paging just as a real empty
        // page does; this flag tells the two apart.
        tab.failed = !answer.ok();
        const QList<Row> rows = answer.valueOr({});
        if (rows.isEmpty()) {
            tab.canMore = false;
        } else {
            // With a page size of 10, 7 rows end the paging and 10 keep it open. A list of exactly
            // 20 therefore takes a third request, whose empty answer closes it.
            tab.canMore = rows.size() >= pageSize;
            QVariantList added;
            for (const Row &row : rows)
                added << QVariant::fromValue(row);
            tab.rows->append(added);
        }
    } catch (...) {
        // The exception may also arrive after the page has closed, so the check is needed on this
        // path too.
        if (!self)
            co_return;
        logPrint(failure + describeException(std::current_exception()));
        tab.canMore = false;
        tab.failed = true;
    }
    // Released only after the rows are in, so beginPage() refuses a second request for this tab
    // until then.
    tab.loading = false;
    notify();
}

bool ProgramDetailsViewModel::beginPage(Tab &tab)
{
    if (tab.loading)
        return false;
    tab.loading = true;
    // Later pages need no signal here: loadMoreSomething() has notified before it asks for them.
    if (tab.page == 0)
        notify();
    return true;
}

QCoro::Task<> ProgramDetailsViewModel::queryAllEpisodeByPodcast()
{
    if (!beginPage(m_episodeTab))
        co_return;
    auto task = requestPage(m_episodeTab, kEpisodePageSize, &EpisodeRepository::queryPodcastAllEpisodeListResult,
                            u"加载单集数据失败: "_s);
    // Nothing follows this await, so no check of self is needed here; requestPage() makes its own.
    co_await task;
}

QCoro::Task<> ProgramDetailsViewModel::queryAllAlbumByPodcast()
{
    if (!beginPage(m_albumTab))
        co_return;
    auto task = requestPage(m_albumTab, kAlbumPageSize, &AlbumRepository::queryAllAlbumByPodcastResult,
                            u"📀 加载合集数据失败: "_s);
    co_await task;
}

QCoro::Task<> ProgramDetailsViewModel::queryPodcastSubscribedState()
{
    // Leaves before the loading flag is raised, so the chip is not stuck in its loading state when
    // there is no user to ask about.
    if (m_userId.isEmpty())
        co_return;
    QPointer<ProgramDetailsViewModel> self(this);
    m_subscribeStateLoading = true;
    notify();
    try {
        auto task = PodcastRepository().queryPodcastSubscribeStateResult(m_programmeId);
        const RepoResult<bool> subscribed = co_await task;
        if (!self)
            co_return;
        // A failed ask is no answer: the state is unknown until a tap on the
        // chip or 重试 asks again.
        m_subscribeStateFailed = !subscribed.ok();
        // On failure the last known value stays, and m_subscribeStateFailed makes tapSubscribe()
        // ask again instead of acting on it.
        if (subscribed.ok())
            m_subscribed = subscribed.value();
    } catch (...) {
        if (!self)
            co_return;
        m_subscribeStateFailed = true;
        logPrint(u"查询订阅状态失败: "_s + describeException(std::current_exception()));
    }
    m_subscribeStateLoading = false;
    notify();
}

QCoro::Task<> ProgramDetailsViewModel::addOrCancelSubscribedThisPodcast()
{
    if (m_subscribeBusy)
        co_return;
    QPointer<ProgramDetailsViewModel> self(this);
    // Raised before the first await, so a second tap meanwhile returns at the check above and
    // sends nothing.
    m_subscribeBusy = true;
    notify();
    try {
        if (m_subscribed) {
            auto task = PodcastRepository().cancelSubscribePodcast(m_programmeId);
            const bool ended = co_await task;
            if (!self)
                co_return;
            // A cancel that did not succeed leaves the programme subscribed. An exception in
            // either branch also leaves m_subscribed as it was.
            if (ended)
                m_subscribed = false;
        } else {
            auto task = PodcastRepository().addSubscribePodcast(m_programmeId);
            const bool subscribed = co_await task;
            if (!self)
                co_return;
            m_subscribed = subscribed;
        }
    } catch (...) {
        if (!self)
            co_return;
        logPrint(u"订阅操作失败: "_s + describeException(std::current_exception()));
    }
    m_subscribeBusy = false;
    notify();
}

// ---- tabs and paging ----

bool ProgramDetailsViewModel::moreAfterSwitch(int count, int pageSize)
{
    // At 10 a page, 20 rows give true, 23 and 0 give false. Only the length is looked at, so a
    // full last page counts as possibly unfinished.
    return count > 0 && count % pageSize == 0;
}

QCoro::Task<> ProgramDetailsViewModel::changeIsProgramValue()
{
    QPointer<ProgramDetailsViewModel> self(this);
    // The switch shows at once either way: beginPage() notifies for page 0, and the other branch
    // reaches notify() without waiting.
    m_isProgram = !m_isProgram;
    if (m_isProgram) {
        // A tab that has rows is not fetched again. If its first page is still on the way, the
        // else branch sets canMore to false for 0 rows, and requestPage() sets it anew when the
        // page arrives.
        if (m_episodeTab.rows->count() == 0 && !m_episodeTab.loading) {
            m_episodeTab.page = 0;
            auto task = queryAllEpisodeByPodcast();
            co_await task;
        } else {
            m_episodeTab.canMore = moreAfterSwitch(m_episodeTab.rows->count(), kEpisodePageSize);
        }
    } else {
        if (m_albumTab.rows->count() == 0 && !m_albumTab.loading) {
            m_albumTab.page = 0;
            auto task = queryAllAlbumByPodcast();
            co_await task;
        } else {
            m_albumTab.canMore = moreAfterSwitch(m_albumTab.rows->count(), kAlbumPageSize);
        }
    }
    if (!self)
        co_return;
    // A load-more still running for the tab just left must not block the one now shown.
    m_loadMoreBusy = false;
    notify();
}

QCoro::Task<> ProgramDetailsViewModel::loadMoreSomething()
{
    // Has to come before the page is raised: beginPage() would refuse the overlapping request, and
    // the page number would have moved on without its rows.
    if (m_loadMoreBusy || (m_isProgram ? m_episodeTab.loading : m_albumTab.loading))
        co_return;
    QPointer<ProgramDetailsViewModel> self(this);
    m_loadMoreBusy = true;
    // The footer shows its loading row, and turns its spinner, from now
    // until the page is in.
    notify();
    if (m_isProgram) {
        ++m_episodeTab.page;
        auto task = queryAllEpisodeByPodcast();
        co_await task;
    } else {
        ++m_albumTab.page;
        auto task = queryAllAlbumByPodcast();
        co_await task;
    }
    if (!self)
        co_return;
    m_loadMoreBusy = false;
    notify();
}

void ProgramDetailsViewModel::tapTab(bool program)
{
    if (program == m_isProgram)
        return;
    AppZone::spawn(changeIsProgramValue());
}

void ProgramDetailsViewModel::startLoadMore()
{
    AppZone::spawn(loadMoreSomething());
}

// ---- bar ----

int ProgramDetailsViewModel::barAlphaFor(double offset)
{
    // An offset of 50 gives 0.25 and thus alpha 64 (63.75 rounded). Negative offsets stay at 0,
    // and from 200 on the result is 255.
    const double x = std::clamp(offset / 200.0, 0.0, 1.0);
    // std::lround rounds halves away from zero: 127.5 gives 128.
    return int(std::lround(x * 255));
}

// ---- taps ----

void ProgramDetailsViewModel::tapSubscribe()
{
    // The order matters: while a request runs the tap is dropped, and an unknown state is asked
    // for before anything toggles on m_subscribed.
    if (m_subscribeStateLoading || m_subscribeBusy)
        return;
    if (m_subscribeStateFailed) {
        AppZone::spawn(queryPodcastSubscribedState());
        return;
    }
    if (LoginCheckUtils::instance().isUserLoggedIn())
        AppZone::spawn(addOrCancelSubscribedThisPodcast());
    else
        AppZone::spawn(signInThenAskState());
}

QCoro::Task<> ProgramDetailsViewModel::signInThenAskState()
{
    QPointer<ProgramDetailsViewModel> self(this);
    auto task = NavigateUtils::instance().pushNamed(u"/login/main"_s);
    const QVariant result = co_await task;
    // The type is tested as well, because toBool() also turns other values, such as most non-empty
    // strings, into true. A page closed without a result counts as not signed in.
    if (!self || result.typeId() != QMetaType::Bool || !result.toBool())
        co_return;
    // Only the state is asked: the sign-in itself does not subscribe.
    m_userId = UserData::getInstance().getStringValue(PrefKeys::id);
    auto state = queryPodcastSubscribedState();
    co_await state;
}

void ProgramDetailsViewModel::tapEpisode(int index)
{
    tapEpisodeInList(episodeList(), index);
}

void ProgramDetailsViewModel::tapFeedback()
{
    if (!m_programme) {
        AppUtils::instance().showToast(u"播客信息未加载，请稍后重试"_s);
        return;
    }
    if (!LoginCheckUtils::instance().checkLoginForFeedback())
        return;
    // Despite its key, the argument carries the whole programme record, not an id, which is why
    // m_programme must be loaded first.
    AppZone::spawn(NavigateUtils::instance().pushNamed(
        u"/podcast/feedback"_s, QVariantMap{{u"EpisodeId"_s, QVariant::fromValue(*m_programme)}}));
}

void ProgramDetailsViewModel::tapShare(QQuickItem *button)
{
    if (!m_programme) {
        AppUtils::instance().showToast(u"播客信息加载中，请稍后重试"_s);
        return;
    }
    ShareService::instance().sharePodcastAt(*m_programme, button);
}

void ProgramDetailsViewModel::retryLoad()
{
    // The state asked while the server was away is not known either.
    AppZone::spawn(queryPodcastSubscribedState());
    // Cleared before asking, so the error view gives way at once; a new failure sets it again.
    if (m_programmeFailed) {
        m_programmeFailed = false;
        AppZone::spawn(queryPodcastDetailsData());
    }
    Tab &tab = m_isProgram ? m_episodeTab : m_albumTab;
    // Only a tab without rows starts over, since requestPage() appends and page 0 would otherwise
    // appear twice.
    if (tab.failed && tab.rows->count() == 0 && !tab.loading) {
        tab.failed = false;
        tab.page = 0;
        // The failure had set this to false.
        tab.canMore = true;
        AppZone::spawn(m_isProgram ? queryAllEpisodeByPodcast() : queryAllAlbumByPodcast());
    }
    notify();
}

void ProgramDetailsViewModel::openSearch()
{
    AppZone::spawn(NavigateUtils::instance().pushNamed(
        u"/search/programCollection"_s,
        QVariantMap{{u"isAlbumTab"_s, m_isProgram}, {u"PodcastId"_s, m_programmeId}}));
}
