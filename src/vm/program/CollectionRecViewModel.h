#pragma once

#include "bean/AlbumBean.h"
#include "nav/RouteEntry.h"
#include "nav/StateHelper.h"
#include "vm/common/PagedListModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// The collections of one home category, 10 a page. The route's "podcastId"
// is the category's id, "podcastName" its name.
class CollectionRecViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(QString title READ title NOTIFY argumentsRead)
    Q_PROPERTY(QString categoryId READ categoryId NOTIFY argumentsRead)
    Q_PROPERTY(PagedListModel *albums READ albums CONSTANT)

public:
    static constexpr int kPageSize = 10;

    explicit CollectionRecViewModel(QObject *parent = nullptr);
    ~CollectionRecViewModel() override;

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);
    QString title() const { return m_title; }
    QString categoryId() const { return m_categoryId; }
    PagedListModel *albums() { return &m_albums; }

    // The category's albums; an answer that cannot be read is raised again as
    // "加载失败: " and its text.
    static QCoro::Task<QList<AlbumBean>> queryAlbumListAsync(QVariantMap params);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void routeChanged();
    void argumentsRead();

private:
    static QCoro::Task<PagedPage> fetchPage(QString categoryId, int index);

    StateEx m_state{QStringLiteral("CollectionRecPage")};
    QPointer<RouteEntry> m_route;
    QString m_title;
    QString m_categoryId;
    PagedListModel m_albums;
};
