/*
 * Keeps the episode list and the scroll position of the programme strip in step with a view model
 * that reports every kind of change through one signal. Each signal runs through a series of
 * checks against values remembered here, and a new selection queues a refresh of the paged list.
 * Page requests are answered by a coroutine, which drops its result if the selection or the list's
 * generation moved on meanwhile. The strip itself is moved by the view, on request. start() does
 * the wiring one event-loop turn after the component completes, so the view models have to be set
 * by then.
 */
#include "vm/home/StateHomeSubscriptionPage.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "bean/AudioBean.h"
#include "nav/NavigateUtils.h"
#include "utils/AppUtils.h"
#include "vm/common/EpisodeNavigationUtils.h"
#include "vm/common/PagedListModel.h"
#include "vm/home/HomeParentViewModel.h"
#include "vm/home/HomeSubscriptionViewModel.h"
#include "vm/home/SubscriptionTimeline.h"

#include <QTimer>

using namespace Qt::StringLiterals;

StateHomeSubscriptionPage::StateHomeSubscriptionPage(QObject *parent)
    : QObject(parent), m_paging(new PagedListModel(this))
{
    m_paging->setPageSize(kPageSize);
}

StateHomeSubscriptionPage::~StateHomeSubscriptionPage()
{
    // Both handlers capture this, so they are cancelled before the members they read are
    // destroyed.
    m_logoutSubscription.cancel();
    m_loginSubscription.cancel();
    // The view model and the frame's view model outlive the page.
    disconnect(m_viewModelConnection);
    disconnect(m_parentConnection);
}

void StateHomeSubscriptionPage::setViewModel(HomeSubscriptionViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    // Storing the pointer connects nothing; start() does that for the view model present when it
    // runs.
    m_viewModel = viewModel;
    Q_EMIT viewModelChanged();
}

void StateHomeSubscriptionPage::setParentViewModel(HomeParentViewModel *viewModel)
{
    if (m_parentViewModel == viewModel)
        return;
    m_parentViewModel = viewModel;
    Q_EMIT parentViewModelChanged();
}

void StateHomeSubscriptionPage::setStripOnScreen(bool onScreen)
{
    if (m_stripOnScreen == onScreen)
        return;
    m_stripOnScreen = onScreen;
    Q_EMIT stripOnScreenChanged();
}

void StateHomeSubscriptionPage::setEndToastWindowMs(int ms)
{
    if (m_endToastWindowMs == ms)
        return;
    // A new length applies from the next toast on; a window already running keeps its old timer.
    m_endToastWindowMs = ms;
    Q_EMIT endToastWindowMsChanged();
}

// While the flag is true, the list and layout triggers start no further centring. It is cleared on
// arrival at this tab and on return from the subscription list.
void StateHomeSubscriptionPage::setScrolled(bool scrolled)
{
    if (m_hasScrolledToSelection == scrolled)
        return;
    m_hasScrolledToSelection = scrolled;
    Q_EMIT scrolledChanged();
}

void StateHomeSubscriptionPage::after(int ms, std::function<void()> step)
{
    // The timer dies with the page, so a step never runs after it.
    QTimer::singleShot(ms, this, [step = std::move(step)] { AppZone::guard(step); });
}

void StateHomeSubscriptionPage::componentComplete()
{
    // In the next turn, once the page's bindings (the view models) have settled.
    QMetaObject::invokeMethod(this, &StateHomeSubscriptionPage::start, Qt::QueuedConnection);
}

void StateHomeSubscriptionPage::start()
{
    HomeSubscriptionViewModel *vm = m_viewModel;
    if (!vm || m_started)
        return;
    // Keeps a second run from adding another set of subscriptions and connections.
    m_started = true;
    vm->checkLoginStatus();

    m_logoutSubscription = EventBus::instance().on<LogoutEvent>(this, [this](const LogoutEvent &) {
        if (m_viewModel)
            m_viewModel->checkLoginStatus();
    });
    m_loginSubscription = EventBus::instance().on<LoginStateChangedEvent>(this, [this](const LoginStateChangedEvent &) {
        if (!m_viewModel)
            return;
        m_viewModel->checkLoginStatus();
        m_viewModel->startQueryMySubPodcastList();
    });
    m_paging->setPageRequestListener([this](int key) { fetchPage(key); });
    m_viewModelConnection = connect(vm, &HomeSubscriptionViewModel::changed, this,
                                    &StateHomeSubscriptionPage::onViewModelChanged);

    // The baseline for onViewModelChanged(), which has to tell a new selection or a finished load
    // from other changes. Without it, a programme already chosen would count as a switch at the
    // first signal.
    m_currentPodcastId = vm->checkedPodcastId();
    m_subscriptionsLoading = vm->isLoading();
    setScrolled(false);

    if (m_parentViewModel) {
        m_parentConnection = connect(m_parentViewModel, &HomeParentViewModel::changed, this,
                                     &StateHomeSubscriptionPage::onTabChanged);
        // If the tab is already current, no change signal need follow, so the present index is
        // evaluated once by hand.
        onTabChanged();
    } else {
        logPrint(u"🔴 Failed to attach parent view model listener: "_s + u"no home frame above the page"_s);
    }

    if (!vm->subList().isEmpty()) {
        if (!vm->checkedPodcastId().isEmpty())
            requestRefresh();
    } else {
        // The frame builds this page with itself: a load nobody asked for,
        // so an expired sign-in shows the signed-out view rather than the
        // login page (and signed out nothing is asked).
        vm->startQueryMySubPodcastList(true);
    }
}

// ---- Episode pages ----

void StateHomeSubscriptionPage::fetchPage(int key)
{
    // The generation is read as the request starts and marks the list the answer belongs to.
    AppZone::spawn(fetchPageTask(key, m_paging->generation()));
}

QCoro::Task<> StateHomeSubscriptionPage::fetchPageTask(int key, quint64 generation)
{
    // Either object can be destroyed while the request is out, so both are tested before this or
    // vm is used again.
    QPointer<StateHomeSubscriptionPage> self(this);
    QPointer<HomeSubscriptionViewModel> vm(m_viewModel);
    if (!vm)
        co_return;
    const QString podcastId = vm->checkedPodcastId();
    // Without a chosen programme the timeline depends on the programmes' load:
    // while it is out page 0 waits for it, and after a failed one page 0 (the
    // error view's retry) asks for the programmes again. A failed load is
    // never drawn as "暂无数据".
    if (key == 0 && podcastId.isEmpty() && (vm->isLoading() || vm->subListFailed())) {
        // Returning without rows or an error leaves the first page pending. The flag tells
        // onSubscriptionLoadEnded() to ask for it again.
        m_firstPageWaiting = true;
        if (!vm->isLoading())
            vm->startQueryMySubPodcastList();
        co_return;
    }
    QList<AudioBean> rows;
    QString error;
    bool failed = false;
    try {
        // The argument counts rows, not pages: key 3 with 10 rows a page gives 30.
        auto request = vm->fetchEpisodesByPage(key * kPageSize);
        rows = co_await request;
    } catch (const AppError &e) {
        // The failure is only noted here, so that the staleness test below comes first and an
        // earlier programme's error cannot land on the current one's list.
        failed = true;
        error = e.message();
    }
    // The page closed, the selection moved on (its own refresh asked for the
    // new programme's first page) or the list was refreshed meanwhile.
    if (!self || !vm || vm->checkedPodcastId() != podcastId || m_paging->generation() != generation)
        co_return;
    if (failed) {
        m_paging->setError(error);
        co_return;
    }
    QVariantList records;
    records.reserve(rows.size());
    for (const AudioBean &row : rows)
        records.append(QVariant::fromValue(row));
    // A full page means more may follow: 10 rows announce key + 1, while 9 or none end the list. A
    // total of exactly 20 therefore costs a third, empty request.
    if (rows.size() >= kPageSize)
        m_paging->appendPage(records, key + 1);
    else
        m_paging->appendLastPage(records);
}

void StateHomeSubscriptionPage::requestRefresh()
{
    // Several triggers of one notification make one refresh.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    // Queued so that the view model finishes its notification first and the page request reads the
    // settled selection.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before refresh(), so that a request raised during the refresh is queued
            // instead of swallowed.
            m_refreshQueued = false;
            m_paging->refresh();
        },
        Qt::QueuedConnection);
}

// ---- View-model listeners ----

void StateHomeSubscriptionPage::onViewModelChanged()
{
    // Reacts to the loading flag flipping, not to each signal; the step from true to false is the
    // end of a load.
    if (m_viewModel && m_viewModel->isLoading() != m_subscriptionsLoading) {
        m_subscriptionsLoading = m_viewModel->isLoading();
        if (!m_subscriptionsLoading)
            onSubscriptionLoadEnded();
    }
    // This brings m_currentPodcastId up to date, so applyBuilderRule() below is left with the case
    // of an index that moved.
    onPodcastChanged();
    onSubscriptionListChanged();
    applyBuilderRule();
}

void StateHomeSubscriptionPage::onSubscriptionLoadEnded()
{
    // Taken and cleared before the outcome is known, so a failed load leaves no stale wait behind.
    // On success only a waiting or failed first page is asked for again; an episode list already
    // shown stays as it is.
    const bool waiting = m_firstPageWaiting;
    m_firstPageWaiting = false;
    if (m_viewModel->subListFailed())
        m_paging->showFirstPageError(u"加载失败，请重试"_s);
    else if (waiting || m_paging->status() == PagedListModel::FirstPageError)
        requestRefresh();
}

void StateHomeSubscriptionPage::onPodcastChanged()
{
    // An empty id is compared like any other, so losing the selection also refreshes the list.
    if (!m_viewModel || m_viewModel->checkedPodcastId() == m_currentPodcastId)
        return;
    m_currentPodcastId = m_viewModel->checkedPodcastId();
    requestRefresh();
}

void StateHomeSubscriptionPage::applyBuilderRule()
{
    HomeSubscriptionViewModel *vm = m_viewModel;
    if (!vm || vm->checkedPodcastId().isEmpty())
        return;
    if (vm->lastBuiltIndex() == vm->checkSubIndex() && m_currentPodcastId == vm->checkedPodcastId())
        return;
    // Catches a move that onPodcastChanged() cannot see: the same programme going from index 3 to
    // 0 keeps its id but still refreshes. Recording the index stops the next signal from doing it
    // again.
    vm->setLastBuiltIndex(vm->checkSubIndex());
    m_currentPodcastId = vm->checkedPodcastId();
    requestRefresh();
}

void StateHomeSubscriptionPage::onSubscriptionListChanged()
{
    HomeSubscriptionViewModel *vm = m_viewModel;
    if (!vm || m_hasScrolledToSelection)
        return;
    // Index 0 needs no centring, because its centred offset is clamped to 0, the start of the
    // strip.
    if (vm->subList().isEmpty() || vm->checkSubIndex() <= 0 || vm->isLoading())
        return;
    // The strip may not be on screen yet, so several attempts are made. The first to succeed sets
    // the flag and the later ones do nothing, including those scheduled by further signals.
    for (int ms : {100, 300, 500, 1000}) {
        after(ms, [this] {
            if (!m_hasScrolledToSelection)
                centreIfOnScreen();
        });
    }
}

void StateHomeSubscriptionPage::onTabChanged()
{
    if (!m_parentViewModel)
        return;
    const int homeIndex = m_parentViewModel->homeIndex();
    if (homeIndex != 1) {
        m_lastTabIndex = homeIndex;
        return;
    }
    // Only an arrival counts. Going from 0 to 1 passes, further signals at 1 stop here, and
    // leaving records the other index so that the next return centres again. The initial -1 lets
    // the first arrival through.
    if (m_lastTabIndex == 1)
        return;
    setScrolled(false);
    m_lastTabIndex = 1;
    after(100, [this] {
        if (m_viewModel && m_viewModel->checkSubIndex() > 0)
            centreIfOnScreen();
    });
}

bool StateHomeSubscriptionPage::centreIfOnScreen()
{
    // A refused attempt leaves the flag untouched, so a later trigger can still centre the strip.
    if (!m_stripOnScreen || !m_viewModel || m_viewModel->checkSubIndex() < 0)
        return false;
    // Set before the signal, so that a layout caused by its handler does not schedule a second
    // centring.
    setScrolled(true);
    Q_EMIT centreSelectionRequested();
    return true;
}

// ---- The strip ----

double StateHomeSubscriptionPage::centreOffset(int index, double viewportWidth, double maxExtent) const
{
    return SubscriptionTimeline::centreOffset(index, viewportWidth, maxExtent);
}

double StateHomeSubscriptionPage::tapOffset(int index, double currentOffset, double viewportWidth,
                                            double maxExtent) const
{
    // -1 cannot be mistaken for a real offset, since those are clamped to 0 or more.
    return SubscriptionTimeline::tapOffset(index, currentOffset, viewportWidth, maxExtent).value_or(-1);
}

// The end has a tolerance of under half a pixel: with an extent of 600, offset 599.6 shows the
// toast and 599.5 does not.
void StateHomeSubscriptionPage::stripScrolled(double offset, double maxExtent)
{
    // A strip that cannot scroll never reaches an end by scrolling.
    if (maxExtent <= 0 || qAbs(offset - maxExtent) >= 0.5 || m_isEndToastShown)
        return;
    m_isEndToastShown = true;
    AppUtils::instance().showToast(u"点击右上角“订阅列表”查看更多订阅内容"_s);
    after(m_endToastWindowMs, [this] { m_isEndToastShown = false; });
}

void StateHomeSubscriptionPage::stripLaidOut()
{
    if (!m_viewModel || m_viewModel->checkSubIndex() <= 0 || m_hasScrolledToSelection)
        return;
    if (!m_parentViewModel || m_parentViewModel->homeIndex() != 1)
        return;
    // Runs after the current layout call has returned. The flag is tested again because several
    // layouts can queue a step before the first one runs.
    after(0, [this] {
        if (!m_hasScrolledToSelection)
            centreIfOnScreen();
    });
}

void StateHomeSubscriptionPage::tapProgramme(int index)
{
    if (!m_viewModel)
        return;
    if (index != m_viewModel->checkSubIndex()) {
        // No refresh is made here; that is left to the listeners on the view model's signal.
        m_viewModel->changeSubIndexValue(index);
        return;
    }
    // A failed first page restarts the list, while a failed later page repeats just that request.
    if (m_paging->status() == PagedListModel::FirstPageError)
        m_paging->refresh();
    else if (m_paging->hasError())
        m_paging->retryLastFailedRequest();
}

// ---- Rows ----

QString StateHomeSubscriptionPage::dayHeader(int index) const
{
    return SubscriptionTimeline::dayHeader(m_paging->recordsAs<AudioBean>(), index);
}

void StateHomeSubscriptionPage::tapEpisode(int index)
{
    const QList<AudioBean> rows = m_paging->recordsAs<AudioBean>();
    if (index < 0 || index >= rows.size())
        return;
    const AudioBean &episode = rows.at(index);
    // An unknown kind is handled as audio and played.
    if (episode.episodeType != EpisodeTypeEnum::audio && episode.episodeType != EpisodeTypeEnum::unknown) {
        EpisodeNavigationUtils::navigateToEpisode(episode);
        return;
    }
    AppUtils::instance().startNewPlayback(rows, index);
}

// ---- App bar and sign-in ----

void StateHomeSubscriptionPage::openSubscriptionList()
{
    AppZone::spawn(subscriptionListFlow());
}

QCoro::Task<> StateHomeSubscriptionPage::subscriptionListFlow()
{
    QPointer<StateHomeSubscriptionPage> self(this);
    auto push = NavigateUtils::instance().pushNamed(u"/mine/subscription"_s);
    co_await push;
    if (!self || !m_viewModel)
        co_return;
    // Cleared first, because the calls below may signal a change and onSubscriptionListChanged()
    // gives up while the flag is set.
    setScrolled(false);
    m_viewModel->setCheckSubIndex(0);
    m_viewModel->startQueryMySubPodcastList();
    // This refresh does not depend on the listeners, which see no difference if the first
    // programme was already selected and is still the same.
    after(500, [this] {
        m_paging->refresh();
        Q_EMIT stripScrollRequested(0);
    });
}

void StateHomeSubscriptionPage::openLogin()
{
    AppZone::spawn(loginFlow());
}

QCoro::Task<> StateHomeSubscriptionPage::loginFlow()
{
    QPointer<StateHomeSubscriptionPage> self(this);
    auto push = NavigateUtils::instance().pushNamed(u"/login/main"_s);
    const QVariant result = co_await push;
    // Only a result of true counts as a sign-in; leaving the login page any other way reloads
    // nothing.
    if (!self || !m_viewModel || result != QVariant(true))
        co_return;
    m_viewModel->checkLoginStatus();
    m_viewModel->startQueryMySubPodcastList();
}
