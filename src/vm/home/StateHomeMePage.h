#pragma once

#include "base/EventBus.h"
#include "nav/StateHelper.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class HomeMeViewModel;

// The me tab's page state: initialises the view model's data when the page
// is built, refreshes it on sign-in and logout events, and runs the taps that
// wait for an answer (the profile head, the version row).
class StateHomeMePage : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(HomeMeViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged REQUIRED)
public:
    explicit StateHomeMePage(QObject *parent = nullptr);
    ~StateHomeMePage() override;

    HomeMeViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(HomeMeViewModel *viewModel);

    void classBegin() override {}
    void componentComplete() override;

    // Profile head: signed in, the profile page and then a fresh profile;
    // signed out, the login page and a fresh profile after a sign-in.
    Q_INVOKABLE void tapHead();
    // Version row: the dialog at once for a known newer version; otherwise a
    // check first, then the dialog or "已是最新版本".
    Q_INVOKABLE void tapVersionRow();
    // Feedback entries: the sign-in gate, then the route.
    Q_INVOKABLE void openFeedback(const QString &route);
    // The same as the page's start: profile, version text, settings, version.
    void initializeUserData();

Q_SIGNALS:
    void viewModelChanged();

private:
    void start();
    void refreshUserData();
    QCoro::Task<> headFlow(bool signedIn);
    QCoro::Task<> versionCheckFlow();

    QPointer<HomeMeViewModel> m_viewModel;
    EventSubscription m_logoutSubscription;
    EventSubscription m_loginSubscription;
    StateEx m_stateEx{QStringLiteral("HomeMePage")};
};
