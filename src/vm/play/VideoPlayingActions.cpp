// The video page's own actions: share and the comment input's addressee.
#include "vm/play/VideoPlayingViewModel.h"

#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "service/share/ShareService.h"
#include "utils/AppUtils.h"

#include <QQuickItem>

using namespace Qt::StringLiterals;

// ---- Share ----

QCoro::Task<> VideoPlayingViewModel::shareEpisode(QPointer<QQuickItem> anchor)
{
    // The shared title comes from the media item, so there is nothing to send until one is set.
    if (!m_mediaItem) {
        AppUtils::instance().showToast(u"节目信息加载中，请稍后重试"_s);
        co_return;
    }
    AudioBean record;
    record.id = m_episodeId;
    record.name = m_mediaItem->title;
    record.podcast = m_podcastBean;
    // Stays unset when the extras lack the key; a key with an empty value still passes on an empty
    // string.
    std::optional<QString> albumId;
    if (m_mediaItem->extras.contains(MediaItemKeys::playingAlbumId))
        albumId = m_mediaItem->extras.value(MediaItemKeys::playingAlbumId).toString();
    try {
        auto sharing = ShareService::instance().shareVideoEpisode(record, albumId,
                                                                  ShareService::getShareButtonRect(anchor.data()));
        co_await sharing;
    } catch (const std::exception &e) {
        logPrint(u"share: "_s + QString::fromUtf8(e.what()));
    }
}

void VideoPlayingViewModel::share(QQuickItem *anchor)
{
    // The QPointer reads null if the anchor item is destroyed before the coroutine uses it.
    AppZone::spawn(shareEpisode(QPointer<QQuickItem>(anchor)));
}

// ---- Comments ----

void VideoPlayingViewModel::changeShowInputHintValue()
{
    m_showInputHint = !m_showInputHint;
    // Only the switch to showing the hint clears the comment controller; hiding it leaves the
    // controller alone.
    if (m_showInputHint)
        m_commentController.clear();
    Q_EMIT changed();
}

bool VideoPlayingViewModel::canDelete(const QString &commenterId) const
{
    // Without the empty check, an unset user id would match a comment whose commenter id is empty
    // too.
    return !m_userId.isEmpty() && commenterId == m_userId;
}
