#pragma once

#include "app/StateHelper.h"
#include "bean/AudioBean.h"
#include "bean/PodcastBean.h"
#include "service/media_item.h"
#include "vm/common/CommentListModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQuickItem;

// The video page's data: the episode's identity and media item, its programme,
// favourite, subscription and comment states, and the actions on them. One
// change signal stands for "the page redraws". Coroutines hold a QPointer to
// the view model and return untouched when the page has gone meanwhile.
class VideoPlayingViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by VideoPlayingPageState")
    Q_PROPERTY(QString episodeId READ episodeId NOTIFY changed)
    Q_PROPERTY(QString podcastId READ podcastId NOTIFY changed)
    Q_PROPERTY(QString userId READ userId NOTIFY changed)
    Q_PROPERTY(bool hasMediaItem READ hasMediaItem NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString artist READ artist NOTIFY changed)
    Q_PROPERTY(QString authorIcon READ authorIcon NOTIFY changed)
    Q_PROPERTY(QString playCountStr READ playCountStr NOTIFY changed)
    Q_PROPERTY(QString albumId READ albumId NOTIFY changed)
    Q_PROPERTY(bool hasPodcastBean READ hasPodcastBean NOTIFY changed)
    Q_PROPERTY(bool commentsEnabled READ commentsEnabled NOTIFY changed)
    Q_PROPERTY(bool isCollected READ isCollected NOTIFY changed)
    Q_PROPERTY(bool isCollectLoading READ isCollectLoading NOTIFY changed)
    Q_PROPERTY(bool collectBusy READ collectBusy NOTIFY changed)
    Q_PROPERTY(bool isSubscribed READ isSubscribed NOTIFY changed)
    Q_PROPERTY(bool isSubscribeLoading READ isSubscribeLoading NOTIFY changed)
    Q_PROPERTY(bool subscribeBusy READ subscribeBusy NOTIFY changed)
    Q_PROPERTY(CommentListModel *commentList READ commentList CONSTANT)
    Q_PROPERTY(int barAlpha READ barAlpha NOTIFY changed)
    Q_PROPERTY(QString commentController READ commentController WRITE setCommentController NOTIFY changed)
    Q_PROPERTY(bool showInputHint READ showInputHint NOTIFY changed)
    Q_PROPERTY(QString mentionUserId READ mentionUserId NOTIFY changed)
    Q_PROPERTY(QString repliedCommentId READ repliedCommentId NOTIFY changed)
    Q_PROPERTY(QString mentionUserName READ mentionUserName NOTIFY changed)

public:
    explicit VideoPlayingViewModel(QObject *parent = nullptr);
    ~VideoPlayingViewModel() override;

    QString episodeId() const { return m_episodeId; }
    QString podcastId() const { return m_podcastId; }
    QString userId() const { return m_userId; }
    const std::optional<MediaItem> &mediaItem() const { return m_mediaItem; }
    bool hasMediaItem() const { return m_mediaItem.has_value(); }
    QString title() const { return m_mediaItem ? m_mediaItem->title : QString(); }
    QString artist() const { return m_mediaItem ? m_mediaItem->artist : QString(); }
    QString authorIcon() const { return extra(MediaItemKeys::playingAuthorIcon); }
    QString playCountStr() const { return extra(MediaItemKeys::playingPlayCountStr); }
    QString albumId() const { return extra(MediaItemKeys::playingAlbumId); }
    const std::optional<PodcastBean> &podcastBean() const { return m_podcastBean; }
    bool hasPodcastBean() const { return m_podcastBean.has_value(); }
    bool commentsEnabled() const { return m_podcastBean && m_podcastBean->commentsEnabled; }
    bool isCollected() const { return m_isCollected; }
    bool isCollectLoading() const { return m_isCollectLoading; }
    bool collectBusy() const { return m_collectBusy; }
    bool isSubscribed() const { return m_isSubscribed; }
    bool isSubscribeLoading() const { return m_isSubscribeLoading; }
    bool subscribeBusy() const { return m_subscribeBusy; }
    CommentListModel *commentList() const { return m_commentList; }
    int barAlpha() const { return m_barAlpha; }
    QString commentController() const { return m_commentController; }
    void setCommentController(const QString &text);
    bool showInputHint() const { return m_showInputHint; }
    QString mentionUserId() const { return m_mentionUserId; }
    QString repliedCommentId() const { return m_repliedCommentId; }
    QString mentionUserName() const { return m_mentionUserName; }

    // ---- Written by the page state ----
    void setUserId(const QString &id) { m_userId = id; }
    // The episode's identity and media item, once the set-up has found it.
    void setEpisode(const AudioBean &episode);
    void notifyListeners() { Q_EMIT changed(); }

    // ---- Queries ----
    QCoro::Task<> queryEpisodeIsCollect();
    QCoro::Task<> queryPodcastSubscribe();
    QCoro::Task<> queryPodcastDetails();
    QCoro::Task<> queryCommentList();
    QCoro::Task<> queryReplyByReplyCommentListData(QString commentId);
    Q_INVOKABLE void changeBarBackground(double offset);

    // ---- Programme and favourite ----
    QCoro::Task<> changeSubscriptionValue();
    QCoro::Task<> addOrCancelCollectEpisode();
    Q_INVOKABLE void toggleSubscription();
    Q_INVOKABLE void toggleFavourite();
    // The share flow, anchored at the item's rectangle.
    QCoro::Task<> shareEpisode(QPointer<QQuickItem> anchor);
    Q_INVOKABLE void share(QQuickItem *anchor);

    // ---- Comments ----
    QCoro::Task<> sendCommentToServer();
    QCoro::Task<> sendReplyCommentToServer();
    Q_INVOKABLE void sendInput();
    Q_INVOKABLE void changeShowInputHintValue();
    Q_INVOKABLE void setReplyCommentValue(const QString &commentId, const QString &commenterId,
                                          const QString &commenterName);
    QCoro::Task<> showMoreReplyComment(QString commentId);
    Q_INVOKABLE void showMoreReplies(const QString &commentId);
    QCoro::Task<> deleteComment(QString id, bool isReply, QString repliedCommentId);
    // Own entries only, judged by the user id read when the page started.
    Q_INVOKABLE bool canDelete(const QString &commenterId) const;
    QCoro::Task<> confirmAndDelete(QString id, bool isReply, QString repliedCommentId);
    Q_INVOKABLE void askDelete(const QString &id, bool isReply, const QString &repliedCommentId);

Q_SIGNALS:
    void changed();

private:
    QString extra(const QString &key) const
    {
        return m_mediaItem ? m_mediaItem->extras.value(key).toString() : QString();
    }

    StateEx m_state{QStringLiteral("VideoPlayingPage")};
    QString m_episodeId;
    QString m_podcastId;
    QString m_userId;
    std::optional<MediaItem> m_mediaItem;
    std::optional<PodcastBean> m_podcastBean;
    bool m_isCollected = false;
    bool m_isCollectLoading = false;
    bool m_collectBusy = false;
    bool m_isSubscribed = false;
    bool m_isSubscribeLoading = false;
    bool m_subscribeBusy = false;
    CommentListModel *m_commentList;
    int m_barAlpha = 0;
    QString m_commentController;
    bool m_showInputHint = true;
    QString m_mentionUserId;
    QString m_repliedCommentId;
    QString m_mentionUserName;
};
