#pragma once

#include "base/EventBus.h"
#include "nav/StateHelper.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

class HomeParentViewModel;
class HomeSubscriptionViewModel;
class PagedListModel;

// The subscription tab's page state: the paged episode list of the selected
// programme, the programme strip's automatic centring and end-of-strip toast,
// and the sign-in events. The view model belongs to the frame and outlives it.
class StateHomeSubscriptionPage : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(HomeSubscriptionViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged REQUIRED)
    Q_PROPERTY(HomeParentViewModel *parentViewModel READ parentViewModel WRITE setParentViewModel NOTIFY
                   parentViewModelChanged)
    Q_PROPERTY(PagedListModel *pagingController READ pagingController CONSTANT)
    Q_PROPERTY(bool stripOnScreen READ stripOnScreen WRITE setStripOnScreen NOTIFY stripOnScreenChanged)
    Q_PROPERTY(bool hasScrolledToSelection READ hasScrolledToSelection NOTIFY scrolledChanged)
    Q_PROPERTY(int endToastWindowMs READ endToastWindowMs WRITE setEndToastWindowMs NOTIFY endToastWindowMsChanged)
public:
    static constexpr int kPageSize = 10;

    explicit StateHomeSubscriptionPage(QObject *parent = nullptr);
    ~StateHomeSubscriptionPage() override;

    HomeSubscriptionViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(HomeSubscriptionViewModel *viewModel);
    HomeParentViewModel *parentViewModel() const { return m_parentViewModel; }
    void setParentViewModel(HomeParentViewModel *viewModel);
    PagedListModel *pagingController() const { return m_paging; }
    bool stripOnScreen() const { return m_stripOnScreen; }
    void setStripOnScreen(bool onScreen);
    bool hasScrolledToSelection() const { return m_hasScrolledToSelection; }
    int endToastWindowMs() const { return m_endToastWindowMs; }
    void setEndToastWindowMs(int ms);
    QString currentPodcastId() const { return m_currentPodcastId; }
    int lastTabIndex() const { return m_lastTabIndex; }

    void classBegin() override {}
    void componentComplete() override;

    // Strip geometry for the view (offsets in pixels).
    Q_INVOKABLE double centreOffset(int index, double viewportWidth, double maxExtent) const;
    // The offset a tap on item `index` moves the strip to; -1: it stays.
    Q_INVOKABLE double tapOffset(int index, double currentOffset, double viewportWidth, double maxExtent) const;
    // The strip moved: at its exact end the toast, once per window.
    Q_INVOKABLE void stripScrolled(double offset, double maxExtent);
    // The strip was laid out.
    Q_INVOKABLE void stripLaidOut();
    // The day header of a loaded row ("" for none).
    Q_INVOKABLE QString dayHeader(int index) const;
    // A tap on programme `index` of the strip: another programme is selected;
    // the selected one whose timeline failed is asked again.
    Q_INVOKABLE void tapProgramme(int index);
    // A tap on a loaded row: other kinds open by kind, audio plays the loaded rows.
    Q_INVOKABLE void tapEpisode(int index);
    // "订阅列表", and what its closing reloads.
    Q_INVOKABLE void openSubscriptionList();
    // "去登录", and a reload after a sign-in.
    Q_INVOKABLE void openLogin();

Q_SIGNALS:
    void viewModelChanged();
    void parentViewModelChanged();
    void stripOnScreenChanged();
    void scrolledChanged();
    void endToastWindowMsChanged();
    // The view animates the strip to centre the selection (300 ms, ease-out).
    void centreSelectionRequested();
    // The view animates the strip to an offset.
    void stripScrollRequested(double offset);

private:
    void start();
    void fetchPage(int key);
    QCoro::Task<> fetchPageTask(int key, quint64 generation);
    void onViewModelChanged();
    void onSubscriptionLoadEnded();
    void onPodcastChanged();
    void applyBuilderRule();
    void onSubscriptionListChanged();
    void onTabChanged();
    void requestRefresh();
    bool centreIfOnScreen();
    void setScrolled(bool scrolled);
    void after(int ms, std::function<void()> step);
    QCoro::Task<> subscriptionListFlow();
    QCoro::Task<> loginFlow();

    QPointer<HomeSubscriptionViewModel> m_viewModel;
    QPointer<HomeParentViewModel> m_parentViewModel;
    PagedListModel *m_paging = nullptr;
    EventSubscription m_logoutSubscription;
    EventSubscription m_loginSubscription;
    QMetaObject::Connection m_viewModelConnection;
    QMetaObject::Connection m_parentConnection;
    QString m_currentPodcastId;
    int m_lastTabIndex = -1;
    bool m_isEndToastShown = false;
    bool m_hasScrolledToSelection = false;
    bool m_stripOnScreen = false;
    bool m_refreshQueued = false;
    // The programmes' load is out; page 0 waits for it when none is chosen yet.
    bool m_subscriptionsLoading = false;
    bool m_firstPageWaiting = false;
    bool m_started = false;
    int m_endToastWindowMs = 5000;
    StateEx m_stateEx{QStringLiteral("HomeSubscriptionPage")};
};
