/*
 * Loads the me tab's profile, settings and version data through the view model, and loads it again
 * on each login or logout event. componentComplete() queues start(), which loads first and
 * subscribes second; each event then runs through refreshUserData() back into
 * initializeUserData(). Taps that wait for a page or a version answer run as coroutines, which
 * test their QPointer guards after the wait, since the page or the view model may be gone by then.
 */
#include "vm/home/StateHomeMePage.h"

#include "base/AppZone.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"
#include "utils/AppUtils.h"
#include "vm/common/LoginCheckUtils.h"
#include "vm/home/HomeMeViewModel.h"

using namespace Qt::StringLiterals;

StateHomeMePage::StateHomeMePage(QObject *parent) : QObject(parent) {}

StateHomeMePage::~StateHomeMePage()
{
    m_logoutSubscription.cancel();
    m_loginSubscription.cancel();
}

void StateHomeMePage::setViewModel(HomeMeViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    m_viewModel = viewModel;
    Q_EMIT viewModelChanged();
}

void StateHomeMePage::componentComplete()
{
    // In the next turn: the page's view model binding (the frame's, or the
    // page's own) has settled by then.
    QMetaObject::invokeMethod(this, &StateHomeMePage::start, Qt::QueuedConnection);
}

void StateHomeMePage::start()
{
    initializeUserData();
    // Delivered in a later turn; the receiver ends the hold when the page goes.
    m_logoutSubscription = EventBus::instance().on<LogoutEvent>(this, [this](const LogoutEvent &) { refreshUserData(); });
    m_loginSubscription = EventBus::instance().on<LoginStateChangedEvent>(
        this, [this](const LoginStateChangedEvent &) { refreshUserData(); });
}

void StateHomeMePage::initializeUserData()
{
    HomeMeViewModel *vm = m_viewModel;
    if (!vm)
        return;
    const UserData &store = UserData::instance();
    // The token alone decides between signed in and signed out; the stored id only feeds the
    // profile query. A token with an empty id therefore takes this branch but asks for no profile.
    if (!store.getStringValue(PrefKeys::token).isEmpty()) {
        vm->setUserId(store.getStringValue(PrefKeys::id));
        // Asked by the tab itself: an expired sign-in shows the signed-out
        // head rather than the login page over the home.
        if (!vm->userId().isEmpty())
            vm->startQueryUserInfo(true);
    } else {
        vm->clearUserQuietly();
    }
    vm->queryAppVersion();
    AppZone::spawn(vm->querySettingWebUrlData());
    AppZone::spawn(vm->queryNewAppVersion());
}

void StateHomeMePage::refreshUserData()
{
    initializeUserData();
    if (m_viewModel)
        Q_EMIT m_viewModel->changed();
}

void StateHomeMePage::tapHead()
{
    if (!m_viewModel)
        return;
    // The sign-in state is taken before the page opens, because a sign-in during the wait could
    // change it and headFlow() must know which page it pushed.
    AppZone::spawn(headFlow(!m_viewModel->userId().isEmpty()));
}

QCoro::Task<> StateHomeMePage::headFlow(bool signedIn)
{
    QPointer<StateHomeMePage> self(this);
    auto push = NavigateUtils::instance().pushNamed(signedIn ? u"/mine/editProfile"_s : u"/login/main"_s);
    const QVariant result = co_await push;
    if (!self || !m_viewModel)
        co_return;
    // Leaving the profile page refreshes whatever it returned. Leaving the login page refreshes
    // only on true, so backing out with no value queries nothing.
    if (signedIn || result == QVariant(true))
        m_viewModel->startQueryUserInfo();
}

void StateHomeMePage::tapVersionRow()
{
    if (!m_viewModel)
        return;
    if (m_viewModel->hasNewAppVersion()) {
        m_viewModel->showUpdateDialog();
        return;
    }
    AppZone::spawn(versionCheckFlow());
}

QCoro::Task<> StateHomeMePage::versionCheckFlow()
{
    AppUtils::instance().showToast(u"正在检查更新..."_s);
    QPointer<StateHomeMePage> self(this);
    QPointer<HomeMeViewModel> vm(m_viewModel);
    auto check = vm->queryNewAppVersion();
    co_await check;
    if (!self || !vm)
        co_return;
    // The outcome is read from the view model's state, because the awaited task hands back no
    // value here.
    if (vm->hasNewAppVersion())
        vm->showUpdateDialog();
    else
        AppUtils::instance().showToast(u"已是最新版本"_s);
}

void StateHomeMePage::openFeedback(const QString &route)
{
    if (LoginCheckUtils::instance().checkLoginForFeedback())
        AppZone::spawn(NavigateUtils::instance().pushNamed(route));
}
