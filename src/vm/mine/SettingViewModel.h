#pragma once

#include "nav/StateHelper.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <chrono>

// The settings page: cache clearing after a confirmation, the network
// configuration page, and — signed in — account deletion and a local logout.
class SettingViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY changed)
public:
    explicit SettingViewModel(QObject *parent = nullptr);

    bool loggedIn() const { return m_loggedIn; }
    // Each build of the page reads the sign-in state again.
    Q_INVOKABLE void refresh();

    // "清空": the clearing dialog, then on true the loading dialog and the clearing.
    Q_INVOKABLE void askCleanCache();
    QCoro::Task<> cleanFlow();
    QCoro::Task<> cleanCacheFile();

    // The scanner icon: the network configuration page; a result means configured.
    Q_INVOKABLE void openNetworkStability();
    Q_INVOKABLE void openAccountDeletion();

    // "退出": no confirmation and no server call.
    Q_INVOKABLE void logout();
    QCoro::Task<> logoutFlow();

    // Tests shorten the pauses of the clearing and the logout.
    void setPauses(std::chrono::milliseconds afterClean, std::chrono::milliseconds beforeToast,
                   std::chrono::milliseconds logoutPause);

    static const QString kLoadingDialogQml;

Q_SIGNALS:
    void changed();

private:
    bool m_loggedIn = false;
    std::chrono::milliseconds m_afterClean{2000};
    std::chrono::milliseconds m_beforeToast{100};
    std::chrono::milliseconds m_logoutPause{500};
    StateEx m_stateEx{QStringLiteral("SettingPage")};
};
