/*
 * Chooses an article's address from the route's episode, checks it and tracks how the web view
 * loads it. setRoute hands the episode to start, which runs once and fixes both the raw address
 * and the checked URL. The same http/https test guards the first load and each later navigation
 * the view asks about. The view's reports only move the loading state.
 */
#include "vm/episode/ArticleViewerViewModel.h"

#include "base/LogUtils.h"
#include "base/UrlLauncherUtils.h"
#include "ui/WebEngineStart.h"
#include "utils/AppUtils.h"
#include "vm/common/EpisodeNavigationUtils.h"

using namespace Qt::StringLiterals;

ArticleViewerViewModel::ArticleViewerViewModel(QObject *parent) : QObject(parent)
{
    // Made before the page's web view, which brings the web engine in.
    WebEngineStart::ensureShareContext();
}

ArticleViewerViewModel::~ArticleViewerViewModel() = default;

void ArticleViewerViewModel::setRoute(RouteEntry *route)
{
    if (m_route == route)
        return;
    m_route = route;
    std::optional<AudioBean> episode;
    // An argument of another type is treated like none: start still runs, with no episode, and the
    // page stays empty.
    if (route && route->argument().metaType() == QMetaType::fromType<AudioBean>())
        episode = route->argument().value<AudioBean>();
    start(episode);
    Q_EMIT routeChanged();
}

void ArticleViewerViewModel::start(const std::optional<AudioBean> &episode)
{
    // The first call wins, even one without an episode; a later route does not replace the
    // article.
    if (m_started)
        return;
    m_started = true;
    m_episode = episode;
    // The first present of fullUrl, url, externalUrl: a present empty text
    // is taken, and means no article.
    if (episode)
        m_address = EpisodeNavigationUtils::firstPresentAddress(*episode);
    m_url = loadableUrl(m_address);
    Q_EMIT routeChanged();
}

QString ArticleViewerViewModel::title() const
{
    const QString name = m_episode ? m_episode->nameValue() : QString();
    return name.isEmpty() ? u"文章详情"_s : name;
}

bool ArticleViewerViewModel::allowsNavigation(const QUrl &url)
{
    // QUrl stores the scheme in lower case, so "HTTP" passes this comparison too.
    const QString text = url.toString();
    return text.startsWith(u"http://"_s) || text.startsWith(u"https://"_s);
}

bool ArticleViewerViewModel::filterNavigation(const QUrl &url)
{
    if (allowsNavigation(url))
        return true;
    Q_EMIT navigationRefused(url);
    return false;
}

QUrl ArticleViewerViewModel::loadableUrl(const std::optional<QString> &address)
{
    if (!address || address->trimmed().isEmpty())
        return {};
    // Strict mode makes malformed text invalid instead of repairing it. Text without a scheme can
    // still parse as a relative path, and the empty host then rules it out.
    const QUrl url(address->trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !allowsNavigation(url))
        return {};
    return url;
}

void ArticleViewerViewModel::pageStarted()
{
    m_loading = true;
    Q_EMIT loadStateChanged();
}

void ArticleViewerViewModel::pageFinished()
{
    m_loading = false;
    Q_EMIT loadStateChanged();
}

void ArticleViewerViewModel::progressChanged(int percent)
{
    // Progress drives the loading flag as well: 99 keeps it on, and 120 is cut to 100 and turns it
    // off.
    m_progress = qBound(0, percent, 100);
    m_loading = m_progress < 100;
    Q_EMIT loadStateChanged();
}

void ArticleViewerViewModel::loadFailed(const QString &description)
{
    // The flag is cleared before the toast, so the page stops showing a load that has ended.
    m_loading = false;
    Q_EMIT loadStateChanged();
    AppUtils::instance().showToast(u"加载失败: "_s + description);
}

void ArticleViewerViewModel::openInBrowser()
{
    if (!m_address || m_address->isEmpty())
        return;
    // Passes on the address as the episode gave it, not m_url, so this also works for an address
    // the web view does not load.
    if (!UrlLauncherUtils::tryLaunchUrl(*m_address))
        AppUtils::instance().showToast(u"无法打开链接"_s);
}

void ArticleViewerViewModel::shareArticle()
{
    if (!m_address || m_address->isEmpty())
        return;
    AppUtils::instance().showToast(u"分享功能待实现"_s);
    logPrint(u"分享内容: "_s + (m_episode ? m_episode->nameValue() : QString()) + u'\n' + *m_address);
}
