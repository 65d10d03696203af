/*
 * Keeps the typed account form fields and decides when the code button may be used. Setters store
 * a text and send the one shared changed signal, on which QML reads the properties again. A tap
 * passes the button's check and then runs startTimer(), which derived forms override with their
 * own checks and request. The problem methods return a text to show, or an empty one when the
 * checks pass.
 */
#include "vm/common/AccountFormViewModel.h"

#include "base/AppZone.h"
#include "utils/AppUtils.h"
#include "vm/common/AccountFormRules.h"

using namespace Qt::StringLiterals;

AccountFormViewModel::AccountFormViewModel(QObject *parent) : QObject(parent)
{
    // codeButtonEnabled depends on the countdown but notifies through this object's signal, so the
    // countdown's changes are passed on.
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
    // Cut before the comparison: with 20 characters stored, a 21st at the end gives the same text
    // again and no signal.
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
    // Checked again here because QML can invoke this method whatever state the button shows.
    if (!codeButtonEnabled())
        return;
    AppZone::spawn(startTimer());
}

QCoro::Task<> AccountFormViewModel::startTimer()
{
    // The base form does nothing; co_return makes this a coroutine that finishes at once, so
    // spawning it is harmless.
    co_return;
}

void AccountFormViewModel::setCodeRequestRunning(bool running)
{
    if (running == m_codeRequestRunning)
        return;
    m_codeRequestRunning = running;
    Q_EMIT changed();
}

QString AccountFormViewModel::emailProblem() const
{
    if (m_email.isEmpty())
        return u"邮箱不能为空"_s;
    // An empty address would fail the pattern too, so the empty check has to come first to give
    // its own message.
    if (!AccountFormRules::isEmail(m_email))
        return u"邮箱不匹配"_s;
    return {};
}

void AccountFormViewModel::showCodeAnswer(bool sent)
{
    AppUtils::instance().showToast(sent ? u"验证码已发送至邮箱，如未收到请检查垃圾箱"_s : u"验证码发送失败，请尝试更换邮箱"_s);
}

QString AccountFormViewModel::firstFormProblem(const QString &mismatchText) const
{
    if (m_email.isEmpty())
        return u"邮箱不能为空"_s;
    if (m_code.isEmpty())
        return u"验证码不能为空"_s;
    if (m_password.isEmpty())
        return u"密码不能为空"_s;
    if (m_confirmPassword.isEmpty())
        return u"确认密码不能为空"_s;
    // Reached only when all four fields have text: address "abc" with an empty code reports the
    // missing code, not the address.
    if (!AccountFormRules::isEmail(m_email))
        return u"邮箱不匹配"_s;
    if (!AccountFormRules::isCode(m_code))
        return u"不是6位验证码"_s;
    if (!AccountFormRules::passwordsMatch(m_password, m_confirmPassword))
        return mismatchText;
    return {};
}
