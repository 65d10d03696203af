#pragma once

#include "bean/AudioBean.h"
#include "nav/RouteEntry.h"
#include "nav/StateHelper.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The article viewer ("/episode/article_viewer"): an article episode's page in
// the app's own web view. The view may only move between web addresses; no
// bridge of any kind is offered to the page's scripts.
class ArticleViewerViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(QString title READ title NOTIFY routeChanged)
    // The address to load; empty when there is nothing to show.
    Q_PROPERTY(QUrl articleUrl READ articleUrl NOTIFY routeChanged)
    Q_PROPERTY(bool hasArticle READ hasArticle NOTIFY routeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadStateChanged)
    Q_PROPERTY(int progress READ progress NOTIFY loadStateChanged)

public:
    explicit ArticleViewerViewModel(QObject *parent = nullptr);
    ~ArticleViewerViewModel() override;

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);
    // Starts with an episode directly (tests; setRoute uses it).
    void start(const std::optional<AudioBean> &episode);

    QString title() const;
    QUrl articleUrl() const { return m_url; }
    bool hasArticle() const { return !m_url.isEmpty(); }
    // The chosen address as the episode gave it (before the load check).
    const std::optional<QString> &articleAddress() const { return m_address; }
    bool loading() const { return m_loading; }
    int progress() const { return m_progress; }

    // The navigation filter: only http and https addresses are followed.
    static bool allowsNavigation(const QUrl &url);
    // The web view asks before every navigation (links, scripts, loads).
    Q_INVOKABLE bool filterNavigation(const QUrl &url);
    // A present address that can be loaded: it parses and is a web address.
    // Anything else (no scheme, unreadable, another scheme the filter would
    // refuse anyway) shows the empty view.
    static QUrl loadableUrl(const std::optional<QString> &address);

    // The web view's reports.
    Q_INVOKABLE void pageStarted();
    Q_INVOKABLE void pageFinished();
    Q_INVOKABLE void progressChanged(int percent);
    Q_INVOKABLE void loadFailed(const QString &description);

    Q_INVOKABLE void openInBrowser();
    Q_INVOKABLE void shareArticle();

Q_SIGNALS:
    void routeChanged();
    void loadStateChanged();
    void navigationRefused(const QUrl &url);

private:
    StateEx m_state{QStringLiteral("ArticleViewerPage")};
    QPointer<RouteEntry> m_route;
    std::optional<AudioBean> m_episode;
    std::optional<QString> m_address;
    QUrl m_url;
    bool m_loading = true;
    int m_progress = 0;
    bool m_started = false;
};
