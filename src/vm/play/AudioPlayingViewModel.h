#pragma once

#include "app/StateHelper.h"
#include "bean/PodcastBean.h"
#include "vm/common/CommentListModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQuickItem;
struct MediaItem;

// The audio player page's data: the shown episode's identity, its programme,
// favourite, subscription and comment states, and the page's actions. One
// change signal stands for "the page redraws".
//
// Answers that arrive after the page moved to another episode (or started a
// newer full load) are dropped: every query remembers the episode id and the
// load number it was started for. Coroutines hold a QPointer to the view
// model and return untouched when the page has gone meanwhile.
class AudioPlayingViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by AudioPlayingPageState")
    Q_PROPERTY(QString episodeId READ episodeId NOTIFY changed)
    Q_PROPERTY(QString podcastId READ podcastId NOTIFY changed)
    Q_PROPERTY(QString playingTextUrl READ playingTextUrl NOTIFY changed)
    Q_PROPERTY(QString playingVideoUrl READ playingVideoUrl NOTIFY changed)
    Q_PROPERTY(QString webTitle READ webTitle NOTIFY changed)
    Q_PROPERTY(QString userId READ userId NOTIFY changed)
    Q_PROPERTY(QVariant podcastBean READ podcastBeanValue NOTIFY changed)
    Q_PROPERTY(bool hasPodcastBean READ hasPodcastBean NOTIFY changed)
    Q_PROPERTY(bool commentsEnabled READ commentsEnabled NOTIFY changed)
    Q_PROPERTY(bool isCollected READ isCollected NOTIFY changed)
    Q_PROPERTY(bool isCollectLoading READ isCollectLoading NOTIFY changed)
    Q_PROPERTY(bool isCollecting READ isCollecting NOTIFY changed)
    Q_PROPERTY(bool isSubscribed READ isSubscribed NOTIFY changed)
    Q_PROPERTY(bool isSubscribeLoading READ isSubscribeLoading NOTIFY changed)
    Q_PROPERTY(bool isSubscribing READ isSubscribing NOTIFY changed)
    Q_PROPERTY(CommentListModel *commentList READ commentList CONSTANT)
    Q_PROPERTY(int commentPage READ commentPage NOTIFY changed)
    Q_PROPERTY(bool hasMoreComments READ hasMoreComments NOTIFY changed)
    Q_PROPERTY(int barAlpha READ barAlpha NOTIFY changed)
    Q_PROPERTY(QString commentController READ commentController WRITE setCommentController NOTIFY changed)
    Q_PROPERTY(bool showInputHint READ showInputHint NOTIFY changed)
    Q_PROPERTY(QString mentionUserId READ mentionUserId NOTIFY changed)
    Q_PROPERTY(QString repliedCommentId READ repliedCommentId NOTIFY changed)
    Q_PROPERTY(bool isSharing READ isSharing NOTIFY changed)
    Q_PROPERTY(bool stopAfterThisEpisode READ stopAfterThisEpisode NOTIFY changed)
    // Read again at every notification: the download button's picture.
    Q_PROPERTY(QString downloadIconPath READ downloadIconPath NOTIFY changed)

public:
    explicit AudioPlayingViewModel(QObject *parent = nullptr);
    ~AudioPlayingViewModel() override;

    QString episodeId() const { return m_episodeId; }
    QString podcastId() const { return m_podcastId; }
    QString playingTextUrl() const { return m_playingTextUrl; }
    QString playingVideoUrl() const { return m_playingVideoUrl; }
    QString webTitle() const { return m_webTitle; }
    QString userId() const { return m_userId; }
    const std::optional<PodcastBean> &podcastBean() const { return m_podcastBean; }
    QVariant podcastBeanValue() const;
    bool hasPodcastBean() const { return m_podcastBean.has_value(); }
    bool commentsEnabled() const { return m_podcastBean && m_podcastBean->commentsEnabled; }
    bool isCollected() const { return m_isCollected; }
    bool isCollectLoading() const { return m_isCollectLoading; }
    bool isCollecting() const { return m_isCollecting; }
    bool isSubscribed() const { return m_isSubscribed; }
    bool isSubscribeLoading() const { return m_isSubscribeLoading; }
    bool isSubscribing() const { return m_isSubscribing; }
    CommentListModel *commentList() const { return m_commentList; }
    int commentPage() const { return m_commentPage; }
    bool hasMoreComments() const { return m_hasMoreComments; }
    int barAlpha() const { return m_barAlpha; }
    QString commentController() const { return m_commentController; }
    void setCommentController(const QString &text);
    bool showInputHint() const { return m_showInputHint; }
    QString mentionUserId() const { return m_mentionUserId; }
    QString repliedCommentId() const { return m_repliedCommentId; }
    bool isSharing() const { return m_isSharing; }
    bool stopAfterThisEpisode() const { return m_stopAfterThisEpisode; }
    QString downloadIconPath() const;

    // ---- Written by the page state (listeners and start-up paths) ----
    void setEpisodeId(const QString &id);
    void setPodcastId(const QString &id);
    void setUserId(const QString &id) { m_userId = id; }
    void clearPodcastBean() { m_podcastBean.reset(); }
    // Handout address, title and video address of the item (empty without one).
    void copyTextsFrom(const std::optional<MediaItem> &item);
    void setStopAfterThisEpisode(bool on);
    void resetCommentPaging();
    void notifyListeners() { Q_EMIT changed(); }

    // ---- Queries ----
    // A full load: favourite, subscription, download state, programme and the
    // first comment page of the shown episode.
    QCoro::Task<> updateAllStates();
    // The start-up queries of the page's two start paths: favourite,
    // subscription, programme and comments while shown, then the download state.
    void startInitialQueries(bool shown);
    QCoro::Task<> queryCommentList();
    // The next reply page of the listed comment with this id.
    QCoro::Task<> queryReplyByReplyCommentListData(QString commentId);
    QCoro::Task<> queryPodcastDetails();
    QCoro::Task<> queryPodcastSubscribe();
    QCoro::Task<> queryEpisodeIsCollect();
    QCoro::Task<> queryEpisodeDownloadState();
    QCoro::Task<> onLoginStatusChanged();
    Q_INVOKABLE void changeBarBackground(double offset);
    // The app bar's opacity (0 to 255) for a scroll offset; the video page uses the same.
    static int barAlphaFor(double offset);

    // ---- Next and previous ----
    QCoro::Task<> playNextDoSomething();
    QCoro::Task<> playPreviousDoSomething();
    Q_INVOKABLE void playNext();
    Q_INVOKABLE void playPrevious();

    // ---- Episode actions ----
    QCoro::Task<> changeSubscriptionValue();
    QCoro::Task<> addOrCancelCollectEpisode();
    Q_INVOKABLE void toggleSubscription();
    Q_INVOKABLE void toggleFavourite();
    Q_INVOKABLE void addDownloadTask();
    // The share flow; the button anchors the share panel.
    QCoro::Task<> shareCurrentEpisode(QPointer<QQuickItem> button);
    Q_INVOKABLE void share(QQuickItem *button);
    // The programme page; the subscription state is asked again when it closes.
    QCoro::Task<> openProgramme();
    Q_INVOKABLE void showProgramme();

    // ---- Head and transport ----
    void setSharing(bool on);
    Q_INVOKABLE void setTimerClosePlayThisEpisode();
    Q_INVOKABLE void showHandout();
    QCoro::Task<> openVideo();
    Q_INVOKABLE void showVideo();

    // ---- Comments ----
    QCoro::Task<> sendCommentToServer();
    QCoro::Task<> sendReplyCommentToServer();
    // What the send action of the input runs: a reply when someone is addressed.
    Q_INVOKABLE void sendInput();
    Q_INVOKABLE void changeShowInputHintValue();
    Q_INVOKABLE void setReplyCommentValue(const QString &commentId, const QString &commenterId);
    QCoro::Task<> showMoreReplyComment(QString commentId);
    Q_INVOKABLE void showMoreReplies(const QString &commentId);
    // A reply names the comment it answers; a top-level comment passes isReply false.
    QCoro::Task<> deleteComment(QString id, bool isReply, QString repliedCommentId);
    // Long press: re-reads "id" for a comment (not for a reply) and tells
    // whether the entry is the listener's own, so the page may offer deletion.
    Q_INVOKABLE bool canDelete(const QString &commenterId, bool isReply);
    // Asks for confirmation first; deletes only after "确认".
    QCoro::Task<> confirmAndDelete(QString id, bool isReply, QString repliedCommentId);
    Q_INVOKABLE void askDelete(const QString &id, bool isReply, const QString &repliedCommentId);
    QCoro::Task<> loadMoreDoSomething();
    Q_INVOKABLE void loadMore();

Q_SIGNALS:
    void changed();

private:
    // A query's answer is kept only while the page still shows what it was for.
    struct Ticket
    {
        QString episodeId;
        quint64 load = 0;
    };
    Ticket ticket() const { return {m_episodeId, m_loadNumber}; }
    bool current(const Ticket &t) const { return t.episodeId == m_episodeId && t.load == m_loadNumber; }
    QCoro::Task<> skipAndRepoint(bool forward);

    StateEx m_state{QStringLiteral("AudioPlayingPage")};
    QString m_episodeId;
    QString m_podcastId;
    QString m_playingTextUrl;
    QString m_playingVideoUrl;
    QString m_webTitle;
    QString m_userId;
    std::optional<PodcastBean> m_podcastBean;
    bool m_isCollected = false;
    bool m_isCollectLoading = false;
    bool m_isCollecting = false;
    bool m_isSubscribed = false;
    bool m_isSubscribeLoading = false;
    bool m_isSubscribing = false;
    CommentListModel *m_commentList;
    int m_commentPage = 0;
    bool m_hasMoreComments = true;
    int m_barAlpha = 0;
    QString m_commentController;
    bool m_showInputHint = true;
    QString m_mentionUserId;
    QString m_repliedCommentId;
    bool m_isSharing = false;
    bool m_stopAfterThisEpisode = false;
    quint64 m_loadNumber = 0;
};
