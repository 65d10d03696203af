#pragma once

#include "nav/RouteEntry.h"
#include "nav/StateHelper.h"
#include "vm/common/PagedListModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// The episode and collection search: a keyword over two paged lists, the
// episodes tab "单集" (isAlbumTab true, 10 a page) and the collections tab
// "合集" (30 a page), across the platform or within one programme.
class SearchProgramCollectionViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged REQUIRED)
    // true: the episodes tab (the name is the route argument's).
    Q_PROPERTY(bool isAlbumTab READ isAlbumTab NOTIFY isAlbumTabChanged)
    Q_PROPERTY(QString podcastId READ podcastId NOTIFY podcastIdChanged)
    Q_PROPERTY(QString keyword READ keyword WRITE setKeyword NOTIFY keywordChanged)
    Q_PROPERTY(PagedListModel *episodes READ episodes CONSTANT)
    Q_PROPERTY(PagedListModel *albums READ albums CONSTANT)

public:
    static constexpr int kEpisodePageSize = 10;
    static constexpr int kAlbumPageSize = 30;

    explicit SearchProgramCollectionViewModel(QObject *parent = nullptr);
    ~SearchProgramCollectionViewModel() override;

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);
    bool isAlbumTab() const { return m_isAlbumTab; }
    QString podcastId() const { return m_podcastId; }
    QString keyword() const { return m_keyword; }
    void setKeyword(const QString &keyword);
    PagedListModel *episodes() { return &m_episodes; }
    PagedListModel *albums() { return &m_albums; }

    // Selects a tab; a tab that has not received a page yet is refreshed.
    Q_INVOKABLE void changeTab(bool isAlbumTab);
    // Enter or the magnifier: the selected tab's list starts over.
    Q_INVOKABLE void submit();
    // Empties the keyword box only; the lists keep what they show.
    Q_INVOKABLE void clearKeyword();
    // A tapped episode row (its index among the loaded episodes).
    Q_INVOKABLE void tapEpisode(int index);

    void classBegin() override {}
    void componentComplete() override;

    // The two fetches, with the values they need taken up front.
    static QCoro::Task<PagedPage> fetchEpisodePage(QString keyword, QString podcastId, int index);
    static QCoro::Task<PagedPage> fetchAlbumPage(QString keyword, QString podcastId, int index);

Q_SIGNALS:
    void routeChanged();
    void isAlbumTabChanged();
    void podcastIdChanged();
    void keywordChanged();
    // The box was emptied by the clear button.
    void keywordCleared();

private:
    void start();
    PagedListModel &selectedList() { return m_isAlbumTab ? m_episodes : m_albums; }

    StateEx m_state{QStringLiteral("SearchProgramCollectionPage")};
    QPointer<RouteEntry> m_route;
    bool m_isAlbumTab = true;
    QString m_podcastId;
    QString m_keyword;
    PagedListModel m_episodes;
    PagedListModel m_albums;
};
