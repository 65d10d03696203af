#pragma once

#include "bean/AlbumBean.h"
#include "bean/AudioBean.h"
#include "nav/RouteEntry.h"
#include "nav/StateHelper.h"
#include "vm/common/PagedListModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The favourites page ("/mine/collect"): favourite episodes and favourite
// albums in two tabs, 10 a page each; play all, open, and remove a favourite
// after a confirmation.
class MyCollectViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)
    Q_PROPERTY(int checkedTabIndex READ checkedTabIndex NOTIFY checkedTabIndexChanged)
    Q_PROPERTY(PagedListModel *episodes READ episodes CONSTANT)
    Q_PROPERTY(PagedListModel *albums READ albums CONSTANT)
    // The episode id of the audio service's current item ("" for none).
    Q_PROPERTY(QString currentEpisodeId READ currentEpisodeId NOTIFY currentEpisodeChanged)

public:
    static constexpr int kPageSize = 10;

    explicit MyCollectViewModel(QObject *parent = nullptr);
    ~MyCollectViewModel() override;

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);
    QStringList tabTitles() const { return {QStringLiteral("单集"), QStringLiteral("合集")}; }
    int checkedTabIndex() const { return m_checkedTabIndex; }
    PagedListModel *episodes() { return &m_episodes; }
    PagedListModel *albums() { return &m_albums; }
    QString currentEpisodeId() const;

    // Selects a tab; a list that has not received a page yet (also after a
    // first page that raised) is loaded again.
    Q_INVOKABLE void changeCheckedTabIndexValue(int index);
    Q_INVOKABLE void playAll();
    // A tap on the episode at `index` of the loaded list.
    Q_INVOKABLE void tapEpisode(int index);
    // The unfavourite flows: a confirmation first, then the request.
    Q_INVOKABLE void unfavoriteEpisode(int index);
    Q_INVOKABLE void unfavoriteAlbum(int index);

    QCoro::Task<> episodeUnfavoriteFlow(AudioBean episode);
    QCoro::Task<> albumUnfavoriteFlow(AlbumBean album);
    // Removes the album from the favourites on the server; true when it is no
    // longer one. Shows its own toasts and the loader.
    QCoro::Task<bool> cancelCollectionProgram(QString albumId);

Q_SIGNALS:
    void routeChanged();
    void checkedTabIndexChanged();
    void currentEpisodeChanged();
    void changed();

private:
    static QCoro::Task<PagedPage> fetchEpisodePage(int index);
    static QCoro::Task<PagedPage> fetchAlbumPage(int index);

    StateEx m_state{QStringLiteral("MyCollectPage")};
    QPointer<RouteEntry> m_route;
    int m_checkedTabIndex = 0;
    PagedListModel m_episodes;
    PagedListModel m_albums;
};
