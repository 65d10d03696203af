#pragma once

#include "bean/AudioBean.h"
#include "bean/MediaItem.h"
#include "nav/StateHelper.h"
#include "vm/play/PlayingBaseViewModel.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQuickItem;

// The video page's data: on top of what both player pages share, the
// episode's media item, the addressed commenter's name and the share flow.
class VideoPlayingViewModel : public PlayingBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by VideoPlayingPageState")
    Q_PROPERTY(bool hasMediaItem READ hasMediaItem NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString artist READ artist NOTIFY changed)
    Q_PROPERTY(QString authorIcon READ authorIcon NOTIFY changed)
    Q_PROPERTY(QString playCountStr READ playCountStr NOTIFY changed)
    Q_PROPERTY(QString albumId READ albumId NOTIFY changed)
    Q_PROPERTY(bool collectBusy READ collectBusy NOTIFY changed)
    Q_PROPERTY(bool subscribeBusy READ subscribeBusy NOTIFY changed)

public:
    explicit VideoPlayingViewModel(QObject *parent = nullptr);
    ~VideoPlayingViewModel() override;

    const std::optional<MediaItem> &mediaItem() const { return m_mediaItem; }
    bool hasMediaItem() const { return m_mediaItem.has_value(); }
    QString title() const { return m_mediaItem ? m_mediaItem->title : QString(); }
    QString artist() const { return m_mediaItem ? m_mediaItem->artist : QString(); }
    QString authorIcon() const { return extra(MediaItemKeys::playingAuthorIcon); }
    QString playCountStr() const { return extra(MediaItemKeys::playingPlayCountStr); }
    QString albumId() const { return extra(MediaItemKeys::playingAlbumId); }
    bool collectBusy() const { return m_collectBusy; }
    bool subscribeBusy() const { return m_subscribeBusy; }

    // ---- Written by the page state ----
    // The episode's identity and media item, once the set-up has found it.
    void setEpisode(const AudioBean &episode);

    // ---- Queries ----
    QCoro::Task<> queryPodcastDetails();
    QCoro::Task<> queryCommentList();
    QCoro::Task<> queryReplyByReplyCommentListData(QString commentId) override;

    // ---- Share ----
    // The share flow, anchored at the item's rectangle.
    QCoro::Task<> shareEpisode(QPointer<QQuickItem> anchor);
    Q_INVOKABLE void share(QQuickItem *anchor);

    // ---- Comments ----
    // Showing the hint again also empties the input.
    void changeShowInputHintValue() override;
    // Own entries only, judged by the user id read when the page started.
    Q_INVOKABLE bool canDelete(const QString &commenterId) const;

private:
    QString extra(const QString &key) const
    {
        return m_mediaItem ? m_mediaItem->extras.value(key).toString() : QString();
    }

    StateEx m_state{QStringLiteral("VideoPlayingPage")};
    std::optional<MediaItem> m_mediaItem;
};
