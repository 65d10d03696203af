#pragma once

#include "bean/PlayHistoryBean.h"
#include "nav/RouteEntry.h"
#include "nav/StateHelper.h"
#include "vm/common/PagedListModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The recently played page ("/mine/recently"): the play history the server
// keeps for the signed-in user, or for this device without sign-in, 10 entries
// a page; resume an entry, delete one, or clear them all.
class RecentlyPlayViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(PagedListModel *history READ history CONSTANT)
    // The episode id of the audio service's current item ("" for none).
    Q_PROPERTY(QString currentEpisodeId READ currentEpisodeId NOTIFY currentEpisodeChanged)

public:
    static constexpr int kPageSize = 10;

    explicit RecentlyPlayViewModel(QObject *parent = nullptr);
    ~RecentlyPlayViewModel() override;

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);
    PagedListModel *history() { return &m_history; }
    QString currentEpisodeId() const;
    // The view model's own entries: never filled by the page; a deletion or a
    // clearing keeps it in step.
    const QList<PlayHistoryBean> &entries() const { return m_entries; }

    // A page request: "deviceId" only while nobody is signed in and a device
    // id is stored.
    static QVariantMap fetchParams(int pageIndex);

    Q_INVOKABLE void tapEntry(int index);
    // The row menu's delete entry.
    Q_INVOKABLE void deleteEntry(int index);
    Q_INVOKABLE void showDeleteAllHistoryDialog();

    // An empty id gives false without a request.
    QCoro::Task<bool> deleteOnePlayHistory(int index, QString id);
    QCoro::Task<bool> cleanAllPlayHistory();

Q_SIGNALS:
    void routeChanged();
    void currentEpisodeChanged();
    void changed();

private:
    static QCoro::Task<PagedPage> fetchPage(int index);
    QCoro::Task<> resume(PlayHistoryBean entry, QList<PlayHistoryBean> loaded);
    QCoro::Task<> deleteFlow(int index, QString id);
    QCoro::Task<> clearFlow();

    StateEx m_state{QStringLiteral("RecentlyPlayPage")};
    QPointer<RouteEntry> m_route;
    PagedListModel m_history;
    QList<PlayHistoryBean> m_entries;
};
