#pragma once

#include "nav/StateHelper.h"
#include "vm/common/AccountFormViewModel.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

// "立即注册": user name, e-mail code and password after accepting the
// agreements; the new account is signed in (without telling the app) and the
// listener goes on to the interest tags.
class RegisterViewModel : public AccountFormViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY changed)
    Q_PROPERTY(bool accepted READ accepted NOTIFY changed)
    Q_PROPERTY(QString userAgreementUrl READ userAgreementUrl CONSTANT)
    Q_PROPERTY(QString privacyPolicyUrl READ privacyPolicyUrl CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    explicit RegisterViewModel(QObject *parent = nullptr);

    QString userName() const { return m_userName; }
    void setUserName(const QString &text);
    bool accepted() const { return m_accepted; }
    QString userAgreementUrl() const { return m_userAgreementUrl; }
    QString privacyPolicyUrl() const { return m_privacyPolicyUrl; }
    // A registration is on its way; further taps on "注册" are ignored.
    bool busy() const { return m_busy; }

    Q_INVOKABLE void changeAcceptValue();
    Q_INVOKABLE void openUserAgreement();
    Q_INVOKABLE void openPrivacyPolicy();
    // "注册".
    Q_INVOKABLE void submit();

    QCoro::Task<> startTimer() override;
    QCoro::Task<> requestVerificationCode();
    QCoro::Task<> registerAccountToApp();
    QCoro::Task<> checkUserAccountExist();

private:
    QString m_userName;
    bool m_accepted = false;
    bool m_busy = false;
    QString m_userAgreementUrl;
    QString m_privacyPolicyUrl;
    StateEx m_stateEx{QStringLiteral("RegisterPage")};
};
