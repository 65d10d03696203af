/*
 * Builds the share texts and sends each one through deliver(). The methods ending in At turn a QML
 * button into a rectangle and spawn the matching coroutine, which prepares text and subject.
 * deliver() then fills the clipboard, shows the toast, spawns a play record when it has an episode
 * id, and awaits the sheet. A failed delivery ends as a toast and a failed record as a log line,
 * so neither reaches the page.
 */
#include "service/share/ShareService.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "nav/DeepLinkUtils.h"
#include "repository/PlayRecordRepository.h"
#include "service/share/DesktopShareSheet.h"
#include "utils/AppUtils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>
#include <QQuickItem>

using namespace Qt::StringLiterals;

namespace {

// The leading line breaks also end the link in front of the footer:
// DesktopShareSheet::firstWebAddress() matches up to the next whitespace.
const QString kFooter = u"\n\n--- 分享自「禾音」播客应用"_s;

// Only an absent value takes the fallback; a present but empty string is returned as it is.
QString orText(const std::optional<QString> &value, const QString &fallback)
{
    return value ? *value : fallback;
}

QString podcastNameOf(const std::optional<PodcastBean> &podcast)
{
    return podcast && podcast->name ? *podcast->name : u"未知播客"_s;
}

// The separator is added together with the description, so an absent or empty one leaves no stray
// icon or line break.
QString descriptionBlock(const std::optional<QString> &description, const QString &separator)
{
    return description && !description->isEmpty() ? separator + *description : QString();
}

QString episodeTitle(const AudioBean &e) { return u"推荐节目："_s + orText(e.name, u"未知节目"_s); }
QString videoTitle(const AudioBean &e) { return u"推荐视频："_s + orText(e.name, u"未知视频"_s); }
QString podcastTitle(const PodcastBean &p) { return u"推荐播客："_s + orText(p.name, u"未知播客"_s); }
QString albumTitle(const AlbumBean &a) { return u"推荐专辑："_s + orText(a.name, u"未知专辑"_s); }

} // namespace

ShareService &ShareService::instance()
{
    static ShareService service;
    return service;
}

ShareService *ShareService::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

SystemShareSheet &ShareService::sheet()
{
    // m_sheet is borrowed, not owned: whoever set it must keep it alive until running shares have
    // ended.
    return m_sheet ? *m_sheet : static_cast<SystemShareSheet &>(DesktopShareSheet::instance());
}

QString ShareService::episodeText(const AudioBean &e)
{
    return episodeTitle(e) + u"\n📻 来自："_s + podcastNameOf(e.podcast) + descriptionBlock(e.description, u"\n\n📝 "_s)
        + u"\n\n🎧 点击链接收听："_s + DeepLinkUtils::generateEpisodeLink(e.id.value_or(QString())) + kFooter;
}

QString ShareService::videoEpisodeText(const AudioBean &e)
{
    return videoTitle(e) + u"\n📻 来自："_s + podcastNameOf(e.podcast) + descriptionBlock(e.description, u"\n\n📝 "_s)
        + u"\n\n📺 点击链接观看："_s + DeepLinkUtils::generateVideoLink(e.id.value_or(QString())) + kFooter;
}

QString ShareService::podcastText(const PodcastBean &p)
{
    return podcastTitle(p) + descriptionBlock(p.description, u"\n"_s) + u"\n\n📻 点击链接收听："_s
        + DeepLinkUtils::generatePodcastLink(p.id.value_or(QString())) + kFooter;
}

QString ShareService::albumText(const AlbumBean &a)
{
    return albumTitle(a) + u"\n📻 来自："_s + podcastNameOf(a.podcast) + descriptionBlock(a.description, u"\n"_s)
        + u"\n\n📚 点击链接查看："_s + DeepLinkUtils::generateAlbumLink(a.id.value_or(QString())) + kFooter;
}

QString ShareService::todayUpdateText(const QDate &today)
{
    // Month and day carry no leading zeros, so 5 March reads 3月5日.
    return u"📅 今日更新 "_s + QString::number(today.month()) + u"月"_s + QString::number(today.day())
        + u"日\n\n🎵 发现今天最新的精彩节目\n📻 每日精选音频内容\n✨ 不容错过的更新推荐\n\n📱 点击链接查看："_s
        + DeepLinkUtils::generateTodayUpdateLink() + kFooter;
}

QString ShareService::webLinkTitle(const QString &title)
{
    return title.isEmpty() ? u"精彩内容"_s : title;
}

QString ShareService::webLinkText(const QString &title, const QString &url)
{
    return u"🔗 "_s + webLinkTitle(title) + u"\n\n📱 点击链接查看："_s + url + kFooter;
}

QCoro::Task<> ShareService::shareEpisode(AudioBean episode, std::optional<QString> albumId, Origin origin)
{
    const QString text = episodeText(episode);
    const QString subject = episodeTitle(episode);
    // The id also decides whether the share is counted: a missing one becomes an empty string,
    // which deliver() skips.
    co_await deliver(text, subject, origin, episode.id.value_or(QString()), albumId);
}

QCoro::Task<> ShareService::shareVideoEpisode(AudioBean episode, std::optional<QString> albumId, Origin origin)
{
    const QString text = videoEpisodeText(episode);
    const QString subject = videoTitle(episode);
    co_await deliver(text, subject, origin, episode.id.value_or(QString()), albumId);
}

QCoro::Task<> ShareService::sharePodcast(PodcastBean podcast, Origin origin)
{
    const QString text = podcastText(podcast);
    const QString subject = podcastTitle(podcast);
    // Without a record id deliver() sends no play record, so the album id is not used either.
    co_await deliver(text, subject, origin, std::nullopt, std::nullopt);
}

QCoro::Task<> ShareService::shareAlbum(AlbumBean album, Origin origin)
{
    const QString text = albumText(album);
    const QString subject = albumTitle(album);
    co_await deliver(text, subject, origin, std::nullopt, std::nullopt);
}

QCoro::Task<> ShareService::shareTodayUpdate(Origin origin)
{
    // An empty std::function tests false, which is how a null passed to setToday() brings the
    // local date back.
    const QDate today = m_today ? m_today() : QDate::currentDate();
    const QString text = todayUpdateText(today);
    const QString subject = u"今日更新 - 禾音"_s;
    co_await deliver(text, subject, origin, std::nullopt, std::nullopt);
}

QCoro::Task<> ShareService::shareWebLink(Origin origin, QString title, QString url)
{
    const QString text = webLinkText(title, url);
    const QString subject = webLinkTitle(title);
    co_await deliver(text, subject, origin, std::nullopt, std::nullopt);
}

// Catches whatever the steps below throw, so awaiting callers see a normal end even when the share
// failed; the toast is the only sign of it.
QCoro::Task<> ShareService::deliver(QString text, QString subject, Origin origin,
                                    std::optional<QString> recordEpisodeId, std::optional<QString> albumId)
{
    try {
        auto *clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            throw AppError(u"剪贴板不可用"_s);
        clipboard->setText(text);
        // The toast says the text has been copied, so it must come after setText().
        AppUtils::instance().showToast(SystemShareSheet::copiedToast());
        // Counted on the server, not awaited; nothing at all without an id.
        if (recordEpisodeId && !recordEpisodeId->isEmpty())
            AppZone::spawn(addShareRecordToServer(*recordEpisodeId, albumId));
        SystemShareSheet &target = sheet();
        // The record was spawned before this point, so a sheet that throws does not undo the
        // count.
        co_await target.share(text, subject, origin);
    } catch (...) {
        // Steps already done stay done: the text stays on the clipboard.
        AppUtils::instance().showToast(u"分享失败："_s + describeException(std::current_exception()));
    }
}

QCoro::Task<> ShareService::addShareRecordToServer(QString episodeId, std::optional<QString> albumId)
{
    // This task runs detached from the share, so its errors end here: a lost record must not show
    // the user a failed share.
    try {
        QVariantMap body{{u"EpisodeId"_s, episodeId}};
        // Pages pass a plain QString, so "no album" arrives as a present but empty value; the key
        // is then left out.
        if (albumId && !albumId->isEmpty())
            body.insert(u"albumId"_s, *albumId);
        body.insert(u"playType"_s, 3);
        // The repository lives in the coroutine frame, so it stays valid while the request is
        // awaited.
        const PlayRecordRepository repository;
        co_await repository.addEpisodeRecord(body);
    } catch (...) {
        logPrint(u"ShareService._addShareRecordToServer error: "_s + describeException(std::current_exception()));
    }
}

ShareService::Origin ShareService::getShareButtonRect(const QQuickItem *button)
{
    // A button without a usable box gives no anchor rather than an error, and the share goes ahead
    // without a position.
    if (!button || !button->window() || !button->isVisible() || button->width() <= 0 || button->height() <= 0)
        return std::nullopt;
    // The item's own corner (0, 0) is mapped to the scene: a 40 by 24 button placed at (300, 100)
    // gives the rectangle (300, 100, 40, 24).
    const QPointF topLeft = button->mapToScene(QPointF(0, 0));
    return QRectF(topLeft, QSizeF(button->width(), button->height()));
}

void ShareService::shareEpisodeAt(const AudioBean &episode, const QString &albumId, QQuickItem *button)
{
    // The button is measured before the task starts, so the coroutine holds a rectangle and not a
    // pointer to an item that the page may destroy. The bean is copied into the coroutine as well,
    // so the caller's reference need not outlive this call.
    AppZone::spawn(shareEpisode(episode, albumId, getShareButtonRect(button)));
}

void ShareService::shareVideoEpisodeAt(const AudioBean &episode, const QString &albumId, QQuickItem *button)
{
    AppZone::spawn(shareVideoEpisode(episode, albumId, getShareButtonRect(button)));
}

void ShareService::sharePodcastAt(const PodcastBean &podcast, QQuickItem *button)
{
    AppZone::spawn(sharePodcast(podcast, getShareButtonRect(button)));
}

void ShareService::shareAlbumAt(const AlbumBean &album, QQuickItem *button)
{
    AppZone::spawn(shareAlbum(album, getShareButtonRect(button)));
}

void ShareService::shareTodayUpdateAt(QQuickItem *button)
{
    AppZone::spawn(shareTodayUpdate(getShareButtonRect(button)));
}

// The title may be empty: webLinkTitle() then puts 精彩内容 in both the text and the subject.
void ShareService::shareWebLinkAt(QQuickItem *button, const QString &title, const QString &url)
{
    AppZone::spawn(shareWebLink(getShareButtonRect(button), title, url));
}
