#pragma once

#include "nav/RouteEntry.h"
#include "nav/StateHelper.h"
#include "vm/common/PagedListModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The subscriptions page ("/mine/subscription"): the listener's programmes,
// 10 a page, with their update counts; each row subscribes and unsubscribes
// in place and never leaves the list until a refresh.
class MySubscriptionViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(PagedListModel *subscriptions READ subscriptions CONSTANT)
    // The programme ids whose subscribe or unsubscribe request runs.
    Q_PROPERTY(QStringList inProgress READ inProgress NOTIFY inProgressChanged)

public:
    static constexpr int kPageSize = 10;

    explicit MySubscriptionViewModel(QObject *parent = nullptr);
    ~MySubscriptionViewModel() override;

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);
    PagedListModel *subscriptions() { return &m_subscriptions; }
    QStringList inProgress() const { return m_inProgress.values(); }
    Q_INVOKABLE bool isInProgress(const QString &podcastId) const { return m_inProgress.contains(podcastId); }

    // The pill of the row at `index` of the loaded list: subscribes an
    // unsubscribed programme, unsubscribes the others (no confirmation).
    Q_INVOKABLE void toggleSubscription(int index);
    // Opens the programme of the row at `index`.
    Q_INVOKABLE void openProgramme(int index);

    // true only when the server agreed; the loaded record changes with it.
    QCoro::Task<bool> addSubPodcast(QString podcastId);
    QCoro::Task<bool> cancelSubPodcast(QString podcastId);

Q_SIGNALS:
    void routeChanged();
    void inProgressChanged();

private:
    static QCoro::Task<PagedPage> fetchPage(int index);
    QCoro::Task<bool> changeSubscription(QString podcastId, bool subscribe);
    void markRecord(const QString &podcastId, bool unSubscribed);

    StateEx m_state{QStringLiteral("MySubscriptionPage")};
    QPointer<RouteEntry> m_route;
    PagedListModel m_subscriptions;
    QSet<QString> m_inProgress;
};
