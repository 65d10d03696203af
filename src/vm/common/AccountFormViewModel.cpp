#include "vm/common/AccountFormViewModel.h"

#include "app/AppZone.h"
#include "utils/AccountFormRules.h"

AccountFormViewModel::AccountFormViewModel(QObject *parent) : QObject(parent)
{
    connect(&m_countdown, &CodeCountdown::changed, this, &AccountFormViewModel::changed);
}

AccountFormViewModel::~AccountFormViewModel() = default;

void AccountFormViewModel::setEmail(const QString &text)
{
    if (text == m_email)
        return;
    m_email = text;
    Q_EMIT changed();
}

void AccountFormViewModel::setCode(const QString &text)
{
    if (text == m_code)
        return;
    m_code = text;
    Q_EMIT changed();
}

void AccountFormViewModel::setPassword(const QString &text)
{
    const QString limited = text.left(AccountFormRules::kPasswordMaxLength);
    if (limited == m_password)
        return;
    m_password = limited;
    Q_EMIT changed();
}

void AccountFormViewModel::setConfirmPassword(const QString &text)
{
    const QString limited = text.left(AccountFormRules::kPasswordMaxLength);
    if (limited == m_confirmPassword)
        return;
    m_confirmPassword = limited;
    Q_EMIT changed();
}

void AccountFormViewModel::changeNewPasswordHideValue()
{
    m_newPasswordHidden = !m_newPasswordHidden;
    Q_EMIT changed();
}

void AccountFormViewModel::changeConfirmPasswordHideValue()
{
    m_confirmPasswordHidden = !m_confirmPasswordHidden;
    Q_EMIT changed();
}

bool AccountFormViewModel::codeButtonEnabled() const
{
    return m_countdown.isIdle() && !m_codeRequestRunning && acceptsCodeTap();
}

void AccountFormViewModel::tapCodeButton()
{
    if (!codeButtonEnabled())
        return;
    AppZone::spawn(startTimer());
}

QCoro::Task<> AccountFormViewModel::startTimer()
{
    co_return;
}

void AccountFormViewModel::setCodeRequestRunning(bool running)
{
    if (running == m_codeRequestRunning)
        return;
    m_codeRequestRunning = running;
    Q_EMIT changed();
}
