#pragma once

#include "bean/RecommendHotTagBean.h"
#include "bean/SearchResultBean.h"
#include "nav/RouteEntry.h"
#include "nav/StateHelper.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The search start page: the keyword box, the server's hot tags and the
// listener's search history (kept on the server; this page only reads the
// first 10 entries and deletes entries). Both lists load once when the page
// opens and are not reloaded on return.
class SearchMainViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(QString keyword READ keyword WRITE setKeyword NOTIFY keywordChanged)
    Q_PROPERTY(QVariantList hotTags READ hotTagsList NOTIFY hotTagsChanged)
    Q_PROPERTY(QVariantList history READ historyList NOTIFY historyChanged)

public:
    explicit SearchMainViewModel(QObject *parent = nullptr);
    ~SearchMainViewModel() override;

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);
    QString keyword() const { return m_keyword; }
    void setKeyword(const QString &keyword);
    QList<RecommendHotTagBean> hotTags() const { return m_hotTags; }
    QList<SearchResultBean> history() const { return m_history; }
    QVariantList hotTagsList() const;
    QVariantList historyList() const;

    QCoro::Task<> querySearchHotTags();
    QCoro::Task<> querySearchHistoryList();
    // Deletes the history entry at index on the server; only an answer of
    // true removes it here, anything else shows "删除失败".
    Q_INVOKABLE void deleteSearchHistory(int index);
    Q_INVOKABLE void cleanInputKeyword();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void routeChanged();
    void keywordChanged();
    void hotTagsChanged();
    void historyChanged();

private:
    QCoro::Task<> deleteEntry(SearchResultBean entry, int index);

    StateEx m_state{QStringLiteral("SearchMainPage")};
    QPointer<RouteEntry> m_route;
    QString m_keyword;
    QList<RecommendHotTagBean> m_hotTags;
    QList<SearchResultBean> m_history;
};
