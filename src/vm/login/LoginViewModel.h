#pragma once

#include "nav/StateHelper.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The sign-in page: user name and password exactly as typed, and the sign-in
// that stores the account, switches the REST header, closes the page with
// true, tells the app and restores the play history.
class LoginViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    explicit LoginViewModel(QObject *parent = nullptr);

    QString userName() const { return m_userName; }
    QString password() const { return m_password; }
    void setUserName(const QString &text);
    void setPassword(const QString &text);
    // A sign-in is under way; further taps are ignored so the page closes once.
    bool busy() const { return m_busy; }

    Q_INVOKABLE void login();
    QCoro::Task<> loginApp();

    // Tests shorten the pause before "登录成功".
    void setSuccessToastDelay(int milliseconds) { m_successToastDelay = milliseconds; }

Q_SIGNALS:
    void changed();

private:
    QString m_userName;
    QString m_password;
    bool m_busy = false;
    int m_successToastDelay = 100;
    // The REST client's 401 rule asks whether a sign-in page is open.
    StateEx m_stateEx{QStringLiteral("LoginPage")};
};
