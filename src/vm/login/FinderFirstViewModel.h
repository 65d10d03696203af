#pragma once

#include "nav/StateHelper.h"
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// "忘记密码", step 1: the user name, checked with the server before step 2.
class FinderFirstViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString inputAccount READ inputAccount WRITE setInputAccount NOTIFY changed)
    Q_PROPERTY(bool notRegistered READ notRegistered NOTIFY changed)
public:
    explicit FinderFirstViewModel(QObject *parent = nullptr);

    QString inputAccount() const { return m_inputAccount; }
    // The first keystroke after a not-registered answer hides the red line.
    void setInputAccount(const QString &text);
    bool notRegistered() const { return m_notRegistered; }

    // "下一步".
    Q_INVOKABLE void next();
    QCoro::Task<> checkUserAccountExist();

Q_SIGNALS:
    void changed();

private:
    QString m_inputAccount;
    bool m_notRegistered = false;
    StateEx m_stateEx{QStringLiteral("FinderFirstPage")};
};
