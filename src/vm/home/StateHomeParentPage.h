#pragma once

#include "nav/StateHelper.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class HomeParentViewModel;
class HomeRecommendViewModel;
class HomeSubscriptionViewModel;
class HomeMeViewModel;
class HomeSortViewModel;

// The home frame's page state: it creates the five view models of the frame
// once, in a fixed order, and keeps them for its whole life, so every tab
// keeps its state while the listener switches slots. It also runs the steps
// of the bottom bar's buttons.
class StateHomeParentPage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HomeParentViewModel *parentViewModel READ parentViewModel CONSTANT)
    Q_PROPERTY(HomeRecommendViewModel *recommendViewModel READ recommendViewModel CONSTANT)
    Q_PROPERTY(HomeSubscriptionViewModel *subscriptionViewModel READ subscriptionViewModel CONSTANT)
    Q_PROPERTY(HomeMeViewModel *meViewModel READ meViewModel CONSTANT)
    Q_PROPERTY(HomeSortViewModel *sortViewModel READ sortViewModel CONSTANT)
public:
    explicit StateHomeParentPage(QObject *parent = nullptr);
    ~StateHomeParentPage() override;

    HomeParentViewModel *parentViewModel() const { return m_parent; }
    HomeRecommendViewModel *recommendViewModel() const { return m_recommend; }
    HomeSubscriptionViewModel *subscriptionViewModel() const { return m_subscription; }
    HomeMeViewModel *meViewModel() const { return m_me; }
    HomeSortViewModel *sortViewModel() const { return m_sort; }

    // A tap on the bar's button of a slot (0, 1, 3 or 4): the slot's steps,
    // none awaited. A tap on the slot already shown runs them again.
    Q_INVOKABLE void tapTab(int slot);
    // The recommend tab's slot callback: only the index change.
    Q_INVOKABLE void selectSlot(int slot);
    // The centre button: the audio player page, never a playback change.
    Q_INVOKABLE void openAudioPlayer();
    // Each build of the frame: the screen metrics and the system bar style.
    Q_INVOKABLE void recordBuild(double width, double height, double safeTop, double safeBottom);

private:
    // Created in this order in the constructor; children of the state.
    HomeParentViewModel *m_parent = nullptr;
    HomeRecommendViewModel *m_recommend = nullptr;
    HomeSubscriptionViewModel *m_subscription = nullptr;
    HomeMeViewModel *m_me = nullptr;
    HomeSortViewModel *m_sort = nullptr;
    StateEx m_stateEx{QStringLiteral("HomeParentPage")};
};
