#pragma once

#include "nav/StateHelper.h"
#include "vm/common/AccountFormViewModel.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

// "修改密码": a reset code sent to the stored address and the new password; a
// change signs this device out and leaves the sign-in page as the only page.
class EditPwdViewModel : public AccountFormViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    explicit EditPwdViewModel(QObject *parent = nullptr);

    // A change is on its way; further taps on "确认" are ignored.
    bool busy() const { return m_busy; }

    // "确认".
    Q_INVOKABLE void submit();

    QCoro::Task<> startTimer() override;
    QCoro::Task<> requestVerificationCode();
    QCoro::Task<> changePwd();

protected:
    // Without a stored address the code button takes no taps.
    bool acceptsCodeTap() const override { return !email().isEmpty(); }

private:
    bool m_busy = false;
    StateEx m_stateEx{QStringLiteral("EditPwdPage")};
};
