#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The recommend tab's data (slot 0 of the home frame). Created once by the
// frame; the tab page reads it. One `changed` signal is the notification.
class HomeRecommendViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by StateHomeParentPage")
    Q_PROPERTY(int msgCount READ msgCount NOTIFY changed)
public:
    explicit HomeRecommendViewModel(QObject *parent = nullptr);

    int msgCount() const { return m_msgCount; }

    // The unread-message count into msgCount; notifies. Leaves the tab's
    // error state alone; a failure reaches the caller.
    QCoro::Task<> queryMsgCountNoContext();
    // The subscription new-episode count (not kept on this tab); notifies.
    QCoro::Task<> querySubscribeCountNoContext();
    // The message count, then the subscription count, one after the other.
    QCoro::Task<> updateReadCount();
    Q_INVOKABLE void startUpdateReadCount();

Q_SIGNALS:
    void changed();

private:
    int m_msgCount = 0;
};
