#pragma once

#include "nav/StateHelper.h"
#include "vm/common/AccountFormViewModel.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

// "更换邮箱号码": a new address, a code mailed to it, and "下一步".
class EditEmailViewModel : public AccountFormViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
public:
    explicit EditEmailViewModel(QObject *parent = nullptr);

    // "更换" + the catalogue's "邮箱号码" + one blank.
    QString title() const;

    // "下一步".
    Q_INVOKABLE void submit();

    QCoro::Task<> startTimer() override;
    QCoro::Task<> requestVerificationCode();
    // No checks: the address and the code go out as typed, empty or not.
    QCoro::Task<> changeEmailToService();

protected:
    // With an empty address the code button does nothing and shows nothing.
    bool acceptsCodeTap() const override { return !email().isEmpty(); }

private:
    StateEx m_stateEx{QStringLiteral("EditEmailPage")};
};
