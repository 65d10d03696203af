#pragma once

#include "nav/RouteEntry.h"
#include "nav/StateHelper.h"
#include "vm/common/AccountFormViewModel.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// "忘记密码", step 2: the account's address, a reset code and the new password;
// a reset leaves the sign-in page as the only page.
class FindPwdViewModel : public AccountFormViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged REQUIRED)
    Q_PROPERTY(QString userName READ userName NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    explicit FindPwdViewModel(QObject *parent = nullptr);

    RouteEntry *route() const { return m_route; }
    // Reads "displayId" from the route's argument once.
    void setRoute(RouteEntry *route);
    QString userName() const { return m_userName; }
    // A reset is on its way; further taps on "确认" are ignored.
    bool busy() const { return m_busy; }

    // "确认".
    Q_INVOKABLE void submit();

    QCoro::Task<> startTimer() override;
    QCoro::Task<> requestVerificationCode();
    QCoro::Task<> submitNewPwd();

Q_SIGNALS:
    void routeChanged();

private:
    QPointer<RouteEntry> m_route;
    QString m_userName;
    bool m_busy = false;
    StateEx m_stateEx{QStringLiteral("FindPwdPage")};
};
