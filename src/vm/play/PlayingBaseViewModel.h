#pragma once

#include "bean/PodcastBean.h"
#include "vm/common/CommentListModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// What the audio and video player pages share: the shown episode's identity,
// its programme, the favourite and subscription states with their toggles, the
// app bar's opacity, and the comment section's input and actions. One change
// signal stands for "the page redraws". Each page adds its own loading of the
// comment pages and its own extras.
//
// Coroutines hold a QPointer to the view model and return untouched when the
// page has gone meanwhile. A page that starts a new load (another episode, a
// full reload) bumps the load number; answers remembered for an older load
// are dropped.
class PlayingBaseViewModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString episodeId READ episodeId NOTIFY changed)
    // An episode is shown: without one (nothing loaded) the page's controls are off.
    Q_PROPERTY(bool hasEpisode READ hasEpisode NOTIFY changed)
    Q_PROPERTY(QString podcastId READ podcastId NOTIFY changed)
    Q_PROPERTY(QString userId READ userId NOTIFY changed)
    Q_PROPERTY(bool hasPodcastBean READ hasPodcastBean NOTIFY changed)
    Q_PROPERTY(bool commentsEnabled READ commentsEnabled NOTIFY changed)
    Q_PROPERTY(bool isCollected READ isCollected NOTIFY changed)
    Q_PROPERTY(bool isCollectLoading READ isCollectLoading NOTIFY changed)
    Q_PROPERTY(bool isSubscribed READ isSubscribed NOTIFY changed)
    Q_PROPERTY(bool isSubscribeLoading READ isSubscribeLoading NOTIFY changed)
    // The last ask of the subscription state failed: the state is not known.
    Q_PROPERTY(bool subscribeStateFailed READ subscribeStateFailed NOTIFY changed)
    // The programme or its subscription state could not be asked: the page
    // says so (with 重试) instead of a guessed state and a silently missing
    // comment section.
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY changed)
    Q_PROPERTY(CommentListModel *commentList READ commentList CONSTANT)
    Q_PROPERTY(int barAlpha READ barAlpha NOTIFY changed)
    Q_PROPERTY(QString commentController READ commentController WRITE setCommentController NOTIFY changed)
    Q_PROPERTY(bool showInputHint READ showInputHint NOTIFY changed)
    Q_PROPERTY(QString mentionUserId READ mentionUserId NOTIFY changed)
    Q_PROPERTY(QString mentionUserName READ mentionUserName NOTIFY changed)
    // What the empty input says: whom a reply is for, or the invitation to comment.
    Q_PROPERTY(QString inputHint READ inputHint NOTIFY changed)
    Q_PROPERTY(QString repliedCommentId READ repliedCommentId NOTIFY changed)

public:
    ~PlayingBaseViewModel() override;

    QString episodeId() const { return m_episodeId; }
    bool hasEpisode() const { return !m_episodeId.isEmpty(); }
    QString podcastId() const { return m_podcastId; }
    QString userId() const { return m_userId; }
    const std::optional<PodcastBean> &podcastBean() const { return m_podcastBean; }
    bool hasPodcastBean() const { return m_podcastBean.has_value(); }
    bool commentsEnabled() const { return m_podcastBean && m_podcastBean->commentsEnabled; }
    bool isCollected() const { return m_isCollected; }
    bool isCollectLoading() const { return m_isCollectLoading; }
    bool isSubscribed() const { return m_isSubscribed; }
    bool isSubscribeLoading() const { return m_isSubscribeLoading; }
    bool subscribeStateFailed() const { return m_subscribeStateFailed; }
    bool loadFailed() const { return m_subscribeStateFailed || m_detailsFailed; }
    CommentListModel *commentList() const { return m_commentList; }
    int barAlpha() const { return m_barAlpha; }
    QString commentController() const { return m_commentController; }
    void setCommentController(const QString &text);
    bool showInputHint() const { return m_showInputHint; }
    QString mentionUserId() const { return m_mentionUserId; }
    QString mentionUserName() const { return m_mentionUserName; }
    QString inputHint() const;
    QString repliedCommentId() const { return m_repliedCommentId; }

    // ---- Written by the page state ----
    void setUserId(const QString &id) { m_userId = id; }
    void notifyListeners() { Q_EMIT changed(); }

    // ---- Queries ----
    QCoro::Task<> queryEpisodeIsCollect();
    // Asked even without a programme: the repository then sends nothing and
    // answers "not subscribed".
    QCoro::Task<> queryPodcastSubscribe();
    // The next reply page of the listed comment with this id.
    virtual QCoro::Task<> queryReplyByReplyCommentListData(QString commentId) = 0;
    // The app bar's opacity (0 to 255) follows the scroll offset (ui/BarFade.h).
    Q_INVOKABLE void changeBarBackground(double offset);

    // ---- Programme and favourite ----
    QCoro::Task<> changeSubscriptionValue();
    QCoro::Task<> addOrCancelCollectEpisode();
    Q_INVOKABLE void toggleSubscription();
    Q_INVOKABLE void toggleFavourite();

    // ---- Comments ----
    QCoro::Task<> sendCommentToServer();
    QCoro::Task<> sendReplyCommentToServer();
    // "回复" under a comment: the input addresses its commenter until a reply is stored.
    Q_INVOKABLE void setReplyCommentValue(const QString &commentId, const QString &commenterId,
                                          const QString &commenterName = QString());
    // What the send action of the input runs: a reply when someone is addressed.
    Q_INVOKABLE void sendInput();
    Q_INVOKABLE virtual void changeShowInputHintValue();
    QCoro::Task<> showMoreReplyComment(QString commentId);
    Q_INVOKABLE void showMoreReplies(const QString &commentId);
    // A reply names the comment it answers; a top-level comment passes isReply false.
    QCoro::Task<> deleteComment(QString id, bool isReply, QString repliedCommentId);
    // Asks for confirmation first; deletes only after "确认".
    QCoro::Task<> confirmAndDelete(QString id, bool isReply, QString repliedCommentId);
    Q_INVOKABLE void askDelete(const QString &id, bool isReply, const QString &repliedCommentId);

Q_SIGNALS:
    void changed();

protected:
    explicit PlayingBaseViewModel(QObject *parent = nullptr);

    // A query's answer is kept only while the page is still on the load it
    // was started for.
    struct Ticket
    {
        quint64 load = 0;
    };
    Ticket ticket() const { return {m_loadNumber}; }
    bool current(const Ticket &t) const { return t.load == m_loadNumber; }

    // Runs when the favourite toggle's answer is in (also a failed one); false
    // drops the answer.
    virtual bool keepFavouriteAnswer() { return true; }
    // Forgets whom the input addresses, once a reply has been sent.
    void clearReplyTarget();

    QString m_episodeId;
    QString m_podcastId;
    QString m_userId;
    std::optional<PodcastBean> m_podcastBean;
    bool m_isCollected = false;
    bool m_isCollectLoading = false;
    bool m_collectBusy = false;
    bool m_isSubscribed = false;
    bool m_isSubscribeLoading = false;
    bool m_subscribeStateFailed = false;
    bool m_detailsFailed = false;
    bool m_subscribeBusy = false;
    CommentListModel *m_commentList;
    int m_barAlpha = 0;
    QString m_commentController;
    bool m_showInputHint = true;
    QString m_mentionUserId;
    QString m_mentionUserName;
    QString m_repliedCommentId;
    quint64 m_loadNumber = 0;
};
