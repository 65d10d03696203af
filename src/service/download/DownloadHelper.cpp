/*
 * Sits between the player interface and the download manager: it answers whether an episode counts
 * as downloaded, picks the matching icon and hands items over as new tasks. A request first checks
 * the manager's id list, then converts the item to a row, spawns the task and marks the row's key
 * at once. Calls from QML arrive as maps or plain strings and are turned into the C++ types before
 * they join the same path. The conversion goes through one replaceable function shared by the
 * whole process.
 */
#include "service/download/DownloadHelper.h"

#include "base/AppZone.h"
#include "base/Haptics.h"
#include "service/download/DownloadManagerService.h"
#include "utils/AppUtils.h"

#include <QJSEngine>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace {

// The row a download of this item starts from.
LocalAudioBean defaultConversion(const MediaItem &item)
{
    return AppUtils::mediaItemToLocalBean(item);
}

// Held in a function-local static, so it is set up on first use and setConverter works however
// early it is called.
DownloadHelper::Converter &converter()
{
    static DownloadHelper::Converter c = &defaultConversion;
    return c;
}

} // namespace

DownloadHelper &DownloadHelper::instance()
{
    static DownloadHelper helper;
    return helper;
}

DownloadHelper *DownloadHelper::create(QQmlEngine *, QJSEngine *)
{
    // The singleton is a static object; without C++ ownership the QML engine could try to delete
    // it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void DownloadHelper::setConverter(Converter c)
{
    // An empty function brings the default back, because calling an empty std::function would
    // throw.
    converter() = c ? std::move(c) : Converter(&defaultConversion);
}

LocalAudioBean DownloadHelper::mediaItemToLocalBean(const MediaItem &item)
{
    return converter()(item);
}

bool DownloadHelper::isEpisodeDownloaded(const std::optional<QString> &episodeId, bool isFromDetailPage)
{
    if (!isFromDetailPage || !episodeId)
        return false;
    return DownloadManagerService::instance().isInDownloadedIds(*episodeId);
}

bool DownloadHelper::isEpisodeDownloaded(const QString &episodeId, bool isFromDetailPage) const
{
    // Only a null string counts as absent. An empty but non-null id is passed on and looked up
    // like others.
    return isEpisodeDownloaded(episodeId.isNull() ? std::nullopt : std::optional<QString>(episodeId),
                               isFromDetailPage);
}

QString DownloadHelper::getPlayerDownloadIconPath(const QString &episodeId) const
{
    return isEpisodeDownloaded(episodeId, true) ? u"images/recommend/ic_download_checked.webp"_s
                                                : u"images/support/ic_playing_download.webp"_s;
}

void DownloadHelper::downloadFromMediaItem(const MediaItem &item)
{
    const QString id = episodeIdOf(item);
    if (isEpisodeDownloaded(id.isNull() ? std::nullopt : std::optional<QString>(id), true)) {
        AppUtils::instance().showToast(u"已在下载列表中"_s);
        return;
    }
    const LocalAudioBean record = mediaItemToLocalBean(item);
    auto &manager = DownloadManagerService::instance();
    AppZone::spawn(manager.addTask(record));
    // Marked under the row's key without waiting for addTask, which may still be waiting for the
    // restore.
    manager.appendDownloadedId(record.key());
    Haptics::mediumImpact();
    AppUtils::instance().showToast(u"已加入下载列表"_s);
}

void DownloadHelper::downloadFromMediaItem(const QVariantMap &map)
{
    // A key missing from the map gives an empty text, a zero duration or empty extras, not an
    // error.
    MediaItem item;
    item.id = map.value(u"id"_s).toString();
    item.title = map.value(u"title"_s).toString();
    item.album = map.value(u"album"_s).toString();
    item.artist = map.value(u"artist"_s).toString();
    item.duration = map.value(u"duration"_s).toLongLong();
    item.artUri = QUrl(map.value(u"artUri"_s).toString());
    item.extras = map.value(u"extras"_s).toMap();
    downloadFromMediaItem(item);
}

void DownloadHelper::downloadEpisode(const AudioBean &)
{
    downloadEpisode();
}

void DownloadHelper::downloadEpisode()
{
    AppUtils::instance().showToast(u"下载功能仅在网页版支持"_s);
}
