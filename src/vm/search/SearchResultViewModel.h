#pragma once

#include "nav/RouteEntry.h"
#include "nav/StateHelper.h"
#include "vm/common/PagedListModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// The episodes of one hot tag ("hotTagId"), read as one page. A search link
// ("/search/result?q=…") brings a keyword instead ("Filter"): then the page
// lists the platform's episodes for it, 10 a page, like the episodes tab of
// the episode and collection search.
class SearchResultViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(QString tagId READ tagId NOTIFY tagIdChanged)
    Q_PROPERTY(QString keyword READ keyword WRITE setKeyword NOTIFY keywordChanged)
    Q_PROPERTY(bool keywordSearch READ keywordSearch NOTIFY tagIdChanged)
    // Opened by a search link with a keyword.
    Q_PROPERTY(bool searchLink READ searchLink NOTIFY tagIdChanged)
    Q_PROPERTY(PagedListModel *episodes READ episodes CONSTANT)

public:
    static constexpr int kPageSize = 10;

    explicit SearchResultViewModel(QObject *parent = nullptr);
    ~SearchResultViewModel() override;

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);
    QString tagId() const { return m_tagId; }
    QString keyword() const { return m_keyword; }
    void setKeyword(const QString &keyword);
    // No tag: the keyword is what is searched.
    bool keywordSearch() const { return m_tagId.isEmpty(); }
    bool searchLink() const { return m_searchLink; }
    PagedListModel *episodes() { return &m_episodes; }

    // A tag's list asks for the same tag again (the keyword is not sent).
    Q_INVOKABLE void submit() { m_episodes.refresh(); }
    Q_INVOKABLE void clearKeyword();
    Q_INVOKABLE void tapEpisode(int index);

    void classBegin() override {}
    void componentComplete() override;

    static QCoro::Task<PagedPage> fetchTagPage(QString tagId, int index);

Q_SIGNALS:
    void routeChanged();
    void tagIdChanged();
    void keywordChanged();
    void keywordCleared();

private:
    QCoro::Task<PagedPage> fetchPage(int index);

    StateEx m_state{QStringLiteral("SearchResultPage")};
    QPointer<RouteEntry> m_route;
    QString m_tagId;
    QString m_keyword;
    bool m_searchLink = false;
    PagedListModel m_episodes;
};
