#pragma once

#include "nav/StateHelper.h"
#include "vm/play/PlayingBaseViewModel.h"

#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQuickItem;
struct MediaItem;

// The audio player page's data: on top of what both player pages share, the
// episode's handout and video, paged comments, download, share, next and
// previous, and the head's function buttons.
//
// Answers that arrive after the page moved to another episode (or started a
// newer full load) are dropped: moving to another episode starts a new load.
class AudioPlayingViewModel : public PlayingBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by AudioPlayingPageState")
    Q_PROPERTY(QString playingTextUrl READ playingTextUrl NOTIFY changed)
    Q_PROPERTY(QString playingVideoUrl READ playingVideoUrl NOTIFY changed)
    Q_PROPERTY(QString webTitle READ webTitle NOTIFY changed)
    Q_PROPERTY(QVariant podcastBean READ podcastBeanValue NOTIFY changed)
    Q_PROPERTY(bool isCollecting READ isCollecting NOTIFY changed)
    Q_PROPERTY(bool isSubscribing READ isSubscribing NOTIFY changed)
    Q_PROPERTY(int commentPage READ commentPage NOTIFY changed)
    Q_PROPERTY(bool hasMoreComments READ hasMoreComments NOTIFY changed)
    Q_PROPERTY(bool isSharing READ isSharing NOTIFY changed)
    Q_PROPERTY(bool stopAfterThisEpisode READ stopAfterThisEpisode NOTIFY changed)
    // Read again at every notification: the download button's picture.
    Q_PROPERTY(QString downloadIconPath READ downloadIconPath NOTIFY changed)

public:
    explicit AudioPlayingViewModel(QObject *parent = nullptr);
    ~AudioPlayingViewModel() override;

    QString playingTextUrl() const { return m_playingTextUrl; }
    QString playingVideoUrl() const { return m_playingVideoUrl; }
    QString webTitle() const { return m_webTitle; }
    QVariant podcastBeanValue() const;
    bool isCollecting() const { return m_collectBusy; }
    bool isSubscribing() const { return m_subscribeBusy; }
    int commentPage() const { return m_commentPage; }
    bool hasMoreComments() const { return m_hasMoreComments; }
    bool isSharing() const { return m_isSharing; }
    bool stopAfterThisEpisode() const { return m_stopAfterThisEpisode; }
    QString downloadIconPath() const;

    // ---- Written by the page state (listeners and start-up paths) ----
    void setEpisodeId(const QString &id);
    void setPodcastId(const QString &id);
    void clearPodcastBean() { m_podcastBean.reset(); }
    // Handout address, title and video address of the item (empty without one).
    void copyTextsFrom(const std::optional<MediaItem> &item);
    void setStopAfterThisEpisode(bool on);
    void resetCommentPaging();

    // ---- Queries ----
    // A full load: favourite, subscription, download state, programme and the
    // first comment page of the shown episode.
    QCoro::Task<> updateAllStates();
    // The start-up queries of the page's two start paths: favourite,
    // subscription, programme and comments while shown, then the download state.
    void startInitialQueries(bool shown);
    QCoro::Task<> queryCommentList();
    QCoro::Task<> queryReplyByReplyCommentListData(QString commentId) override;
    QCoro::Task<> queryPodcastDetails();
    QCoro::Task<> queryEpisodeDownloadState();
    QCoro::Task<> onLoginStatusChanged();

    // ---- Next and previous ----
    QCoro::Task<> playNextDoSomething();
    QCoro::Task<> playPreviousDoSomething();
    Q_INVOKABLE void playNext();
    Q_INVOKABLE void playPrevious();

    // ---- Episode actions ----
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
    // Long press: re-reads "id" for a comment (not for a reply) and tells
    // whether the entry is the listener's own, so the page may offer deletion.
    Q_INVOKABLE bool canDelete(const QString &commenterId, bool isReply);
    QCoro::Task<> loadMoreDoSomething();
    Q_INVOKABLE void loadMore();
    // 重试 of the page's error view: the states, the programme and the comments again.
    Q_INVOKABLE void retryLoad();

protected:
    // Re-reads the signed-in user first: a 401 on the way has signed the listener out.
    bool keepFavouriteAnswer() override;

private:
    QCoro::Task<> skipAndRepoint(bool forward);

    StateEx m_state{QStringLiteral("AudioPlayingPage")};
    QString m_playingTextUrl;
    QString m_playingVideoUrl;
    QString m_webTitle;
    int m_commentPage = 0;
    bool m_hasMoreComments = true;
    bool m_isSharing = false;
    bool m_stopAfterThisEpisode = false;
};
