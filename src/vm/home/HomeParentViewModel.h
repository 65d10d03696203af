#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The home frame's selected slot and the one-time restore of the server play
// history. One `changed` signal is the listeners' notification.
class HomeParentViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by StateHomeParentPage")
    Q_PROPERTY(int homeIndex READ homeIndex NOTIFY changed)
    Q_PROPERTY(bool isLoadingHistory READ isLoadingHistory NOTIFY changed)
    Q_PROPERTY(bool historyLoaded READ historyLoaded NOTIFY changed)
public:
    explicit HomeParentViewModel(QObject *parent = nullptr);

    int homeIndex() const { return m_homeIndex; }
    bool isLoadingHistory() const { return m_isLoadingHistory; }
    bool historyLoaded() const { return m_historyLoaded; }

    // An equal index does nothing at all; otherwise the system bar style of
    // the theme, the index, and a notification.
    Q_INVOKABLE void changeHomeIndexValue(int index);

    // Restores the server play history through the app's audio service, at
    // most once at a time and once successfully. A restore that could not
    // hear the server runs again once the server answers a request. Never
    // raises.
    QCoro::Task<> loadPlayHistory();
    // For the page: the same, started without waiting.
    Q_INVOKABLE void startLoadPlayHistory();

    // Tests: replaces the restore (the audio service's never raises).
    void setRestoreRoutineForTest(std::function<QCoro::Task<>()> routine) { m_restoreForTest = std::move(routine); }

Q_SIGNALS:
    void changed();

private:
    void restoreWhenServerAnswers();

    int m_homeIndex = 0;
    bool m_isLoadingHistory = false;
    bool m_historyLoaded = false;
    std::function<QCoro::Task<>()> m_restoreForTest;
};
