#pragma once

#include "vm/common/CodeCountdown.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the account forms with a code row share: the typed address and code,
// a new password with its confirmation (each at most 20 characters, each with
// its own show/hide flag), and the code button's countdown. Every text is kept
// exactly as typed. Each form view model derives from it and adds its own
// checks and requests.
class AccountFormViewModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY changed)
    Q_PROPERTY(bool newPasswordHidden READ newPasswordHidden NOTIFY changed)
    Q_PROPERTY(bool confirmPasswordHidden READ confirmPasswordHidden NOTIFY changed)
    Q_PROPERTY(CodeCountdown *countdown READ countdown CONSTANT)
    Q_PROPERTY(bool codeButtonEnabled READ codeButtonEnabled NOTIFY changed)
public:
    explicit AccountFormViewModel(QObject *parent = nullptr);
    ~AccountFormViewModel() override;

    QString email() const { return m_email; }
    QString code() const { return m_code; }
    QString password() const { return m_password; }
    QString confirmPassword() const { return m_confirmPassword; }
    void setEmail(const QString &text);
    void setCode(const QString &text);
    void setPassword(const QString &text);
    void setConfirmPassword(const QString &text);

    bool newPasswordHidden() const { return m_newPasswordHidden; }
    bool confirmPasswordHidden() const { return m_confirmPasswordHidden; }
    Q_INVOKABLE void changeNewPasswordHideValue();
    Q_INVOKABLE void changeConfirmPasswordHideValue();

    CodeCountdown *countdown() { return &m_countdown; }
    // The code button takes a tap only while its countdown is idle, no code
    // request of this form is on its way, and the form's own condition holds.
    bool codeButtonEnabled() const;
    // The code button's tap: runs startTimer() when the button takes it.
    Q_INVOKABLE void tapCodeButton();
    // The form's e-mail checks, the countdown and the code request, in the
    // form's own order.
    virtual QCoro::Task<> startTimer();

Q_SIGNALS:
    void changed();

protected:
    // A further condition for taps on the code button (an address typed).
    virtual bool acceptsCodeTap() const { return true; }
    // Marks a code request as on its way, so that taps before the countdown
    // runs (it may start only on the answer) send nothing more.
    void setCodeRequestRunning(bool running);
    // The toast of the first failing check of the address, code and password
    // pair, in the forms' order (empties first, then the address pattern, the
    // code length and the match); empty when all pass. The forms word the
    // mismatch differently, so the caller gives that text.
    QString firstFormProblem(const QString &mismatchText) const;
    // The toast of the address check before a code request; empty when the
    // address may be sent.
    QString emailProblem() const;
    // The toast that tells whether the code went out.
    static void showCodeAnswer(bool sent);

private:
    QString m_email;
    QString m_code;
    QString m_password;
    QString m_confirmPassword;
    bool m_newPasswordHidden = true;
    bool m_confirmPasswordHidden = true;
    bool m_codeRequestRunning = false;
    CodeCountdown m_countdown;
};
