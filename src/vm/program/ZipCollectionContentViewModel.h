#pragma once

#include "bean/AudioBean.h"
#include "nav/RouteEntry.h"
#include "nav/StateHelper.h"
#include "vm/common/PagedListModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// The contents of one collection ("albumId"), 10 entries a page, with the
// favourite star and the share button of the app bar.
class ZipCollectionContentViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(QString title READ title NOTIFY argumentsRead)
    Q_PROPERTY(QString albumId READ albumId NOTIFY argumentsRead)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY favoriteChanged)
    Q_PROPERTY(bool favoriteBusy READ favoriteBusy NOTIFY favoriteChanged)
    Q_PROPERTY(PagedListModel *episodes READ episodes CONSTANT)

public:
    static constexpr int kPageSize = 10;

    explicit ZipCollectionContentViewModel(QObject *parent = nullptr);
    ~ZipCollectionContentViewModel() override;

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);
    QString title() const { return m_title; }
    QString albumId() const { return m_albumId; }
    bool isFavorite() const { return m_isFavorite; }
    bool favoriteBusy() const { return m_busy; }
    PagedListModel *episodes() { return &m_episodes; }

    // The episodes of the entries that carry one, in order (no loader); an
    // answer that cannot be read is raised again as "加载失败: " and its text.
    static QCoro::Task<QList<AudioBean>> queryAlbumEpisodesAsync(QVariantMap params);
    QCoro::Task<> queryAlbumFavoriteState();
    // The star: one toggle at a time.
    Q_INVOKABLE void collectionProgram();
    // The share sheet opens from the button's place on screen.
    Q_INVOKABLE void share(QQuickItem *button);
    Q_INVOKABLE void tapEpisode(int index);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void routeChanged();
    void argumentsRead();
    void favoriteChanged();

private:
    static QCoro::Task<PagedPage> fetchPage(QString albumId, int index);
    QCoro::Task<> toggleFavorite();
    void setBusy(bool busy);

    StateEx m_state{QStringLiteral("ZipCollectionContentPage")};
    QPointer<RouteEntry> m_route;
    QString m_title;
    QString m_albumId;
    bool m_isFavorite = false;
    bool m_busy = false;
    PagedListModel m_episodes;
};
