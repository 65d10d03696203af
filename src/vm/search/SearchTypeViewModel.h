#pragma once

#include "nav/RouteEntry.h"
#include "nav/StateHelper.h"
#include "vm/common/PagedListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The programme search: programmes by keyword, 10 a page; a row opens the
// programme's page. An empty box asks nothing.
class SearchTypeViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(QString keyword READ keyword WRITE setKeyword NOTIFY keywordChanged)
    Q_PROPERTY(PagedListModel *programmes READ programmes CONSTANT)

public:
    static constexpr int kPageSize = 10;

    explicit SearchTypeViewModel(QObject *parent = nullptr);
    ~SearchTypeViewModel() override;

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);
    QString keyword() const { return m_keyword; }
    void setKeyword(const QString &keyword);
    PagedListModel *programmes() { return &m_programmes; }

    Q_INVOKABLE void submit() { m_programmes.refresh(); }
    Q_INVOKABLE void clearKeyword();
    // Opens "/program/details" for the programme of the row.
    Q_INVOKABLE void openProgramme(int index);

    static QCoro::Task<PagedPage> fetchPage(QString keyword, int index);

Q_SIGNALS:
    void routeChanged();
    void keywordChanged();
    void keywordCleared();

private:
    StateEx m_state{QStringLiteral("SearchTypePage")};
    QPointer<RouteEntry> m_route;
    QString m_keyword;
    PagedListModel m_programmes;
};
