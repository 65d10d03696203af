/*
 * Owns the home frame's five view models and turns bottom bar taps into calls on them. tapTab()
 * starts the slot's data work along with the index change, while selectSlot() changes the index
 * alone. The shown slot is kept in HomeParentViewModel with no copy here, so tapTab() does not
 * compare the tapped slot with the current one.
 */
#include "vm/home/StateHomeParentPage.h"

#include "base/AppZone.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"
#include "ui/ScreenMetrics.h"
#include "ui/SystemChrome.h"
#include "utils/MyTheme.h"
#include "vm/home/HomeMeViewModel.h"
#include "vm/home/HomeParentViewModel.h"
#include "vm/home/HomeRecommendViewModel.h"
#include "vm/home/HomeSortViewModel.h"
#include "vm/home/HomeSubscriptionViewModel.h"

using namespace Qt::StringLiterals;

StateHomeParentPage::StateHomeParentPage(QObject *parent)
    : QObject(parent),
      m_parent(new HomeParentViewModel(this)),
      m_recommend(new HomeRecommendViewModel(this)),
      m_subscription(new HomeSubscriptionViewModel(this)),
      m_me(new HomeMeViewModel(this)),
      m_sort(new HomeSortViewModel(this))
{
}

// Nothing is deleted by hand: the QObject base destructor deletes the five children, after this
// class's own members are already destroyed.
StateHomeParentPage::~StateHomeParentPage() = default;

void StateHomeParentPage::tapTab(int slot)
{
    switch (slot) {
    case 0:
        m_parent->changeHomeIndexValue(0);
        m_recommend->startUpdateReadCount();
        break;
    case 1:
        m_subscription->setCheckSubIndex(0);
        m_subscription->startQueryMySubPodcastList();
        // An id the view model already holds is kept; the store is read only to fill an empty one.
        if (m_subscription->userId().isEmpty())
            m_subscription->setUserId(UserData::instance().getStringValue(PrefKeys::id));
        m_parent->changeHomeIndexValue(1);
        break;
    case 3:
        m_parent->changeHomeIndexValue(3);
        break;
    case 4: {
        const QString userId = UserData::instance().getStringValue(PrefKeys::id);
        // Unlike slot 1, the stored id replaces the held one on every tap. An empty stored id is
        // passed on too, and then the default id step runs in place of the profile query.
        m_me->setUserId(userId);
        if (!userId.isEmpty())
            m_me->startQueryUserInfo();
        else
            m_me->startCreateDefUserId();
        m_parent->changeHomeIndexValue(4);
        break;
    }
    default:
        // Slot 2 sits under the centre button; nothing selects it.
        break;
    }
}

void StateHomeParentPage::selectSlot(int slot)
{
    if (slot == 2)
        return;
    m_parent->changeHomeIndexValue(slot);
}

void StateHomeParentPage::openAudioPlayer()
{
    AppZone::spawn(NavigateUtils::instance().pushNamed(u"/play/audio"_s));
}

void StateHomeParentPage::recordBuild(double width, double height, double safeTop, double safeBottom)
{
    ScreenMetrics::instance().recordBuild(width, height, safeTop, safeBottom);
    SystemChrome::instance().applyThemeStyle(MyTheme::getInstance().isDark());
}
