#pragma once

#include "bean/AlbumBean.h"
#include "bean/AudioBean.h"
#include "bean/PlayHistoryBean.h"
#include "nav/StateHelper.h"
#include "vm/common/RecordListModel.h"
#include "vm/program/DetailsPageViewModel.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class Clock;

// The album page ("/collect/recDetails", "/album/:albumId"): the album, its
// episodes 30 to a page in server order (shown reversed on request), the
// favourite toggle, the attachments, the bar fade, and the card that offers
// the album's last-heard episode where it was left.
class RecColDetailsViewModel : public DetailsPageViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString albumId READ albumId NOTIFY changed)
    Q_PROPERTY(bool hasAlbum READ hasAlbum NOTIFY changed)
    Q_PROPERTY(AlbumBean album READ albumValue NOTIFY changed)
    Q_PROPERTY(bool albumLoading READ albumLoading NOTIFY changed)
    Q_PROPERTY(bool favourite READ favourite NOTIFY changed)
    Q_PROPERTY(bool favouriteBusy READ favouriteBusy NOTIFY changed)
    Q_PROPERTY(RecordListModel *episodes READ episodes CONSTANT)
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(bool firstPageLoading READ firstPageLoading NOTIFY changed)
    // The details or the first page of episodes failed: the error view with 重试.
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY changed)
    Q_PROPERTY(bool canLoadMore READ canLoadMore NOTIFY changed)
    Q_PROPERTY(bool reversed READ reversed NOTIFY changed)
    Q_PROPERTY(QVariantList attachmentRows READ attachmentRows NOTIFY changed)
    // The continue-listening card.
    Q_PROPERTY(bool historyLoading READ historyLoading NOTIFY changed)
    Q_PROPERTY(bool showHistoryCard READ showHistoryCard NOTIFY changed)
    Q_PROPERTY(QString historyTitle READ historyTitle NOTIFY changed)
    Q_PROPERTY(QString historyHeardText READ historyHeardText NOTIFY changed)
    Q_PROPERTY(QString historyTotalText READ historyTotalText NOTIFY changed)
    Q_PROPERTY(QString historyPlayedText READ historyPlayedText NOTIFY changed)
    Q_PROPERTY(double historyProgress READ historyProgress NOTIFY changed)
    Q_PROPERTY(QString historyPercentText READ historyPercentText NOTIFY changed)
    // The page is on screen; a resume while it is hidden asks nothing.
    Q_PROPERTY(bool shown MEMBER m_shown NOTIFY shownChanged)

public:
    static constexpr int kPageSize = 30;

    explicit RecColDetailsViewModel(QObject *parent = nullptr);
    ~RecColDetailsViewModel() override;

    // Tests move time by hand; null gives the wall clock back.
    void setClock(Clock *clock);

    QString albumId() const { return m_albumId; }
    bool hasAlbum() const { return m_album.has_value(); }
    AlbumBean albumValue() const { return m_album.value_or(AlbumBean{}); }
    const std::optional<AlbumBean> &album() const { return m_album; }
    bool albumLoading() const { return m_albumLoading; }
    bool favourite() const { return m_favourite; }
    bool favouriteBusy() const { return m_favouriteBusy; }
    RecordListModel *episodes() const { return m_episodes; }
    QList<AudioBean> episodeList() const { return m_episodes->recordsAs<AudioBean>(); }
    int page() const { return m_page; }
    bool firstPageLoading() const { return m_firstPageLoading; }
    bool loadFailed() const { return m_albumFailed || m_firstPageFailed; }
    bool canLoadMore() const { return m_canLoadMore; }
    bool reversed() const { return m_episodes->reversed(); }
    QVariantList attachmentRows() const;

    bool historyLoading() const { return m_historyLoading; }
    const std::optional<PlayHistoryBean> &latestHistory() const { return m_latestHistory; }
    bool showHistoryCard() const;
    QString historyTitle() const;
    QString historyHeardText() const;
    QString historyTotalText() const;
    QString historyPlayedText() const;
    double historyProgress() const;
    QString historyPercentText() const;
    int historyTotalSeconds() const;

    QCoro::Task<> queryAlbumInfo();
    QCoro::Task<> queryAllAudioListByAlbum();
    QCoro::Task<> queryAlbumFavoriteState();
    QCoro::Task<> collectionProgram();
    QCoro::Task<> queryLatestAlbumPlayHistory();

    Q_INVOKABLE void flashbackList();
    // Advances the page and starts its request without waiting.
    Q_INVOKABLE void loadMoreDoSomething();
    Q_INVOKABLE void toggleFavourite();
    // 重试 and pull-to-refresh: the details, the episodes from the first page,
    // the favourite star and the continue-listening card again.
    Q_INVOKABLE void reload();
    // A tap on the row showing the episode at `index` of the loaded list
    // (server order).
    Q_INVOKABLE void tapEpisode(int index);
    Q_INVOKABLE void playAll();
    Q_INVOKABLE void shareAlbum(QQuickItem *button);
    Q_INVOKABLE void openAttachment(int index);
    Q_INVOKABLE void tapHistoryCard();
    // The application came back to the foreground.
    void applicationResumed();

    // Tests: records as if the server had answered them.
    void setAlbumForTest(AlbumBean album)
    {
        m_album = std::move(album);
        notify();
    }
    void setLatestHistoryForTest(PlayHistoryBean history)
    {
        m_latestHistory = std::move(history);
        notify();
    }

    // The attachment's icon by its name's extension (lower-cased, last "."-piece).
    static QString attachmentIcon(const QString &name);
    // "刚刚", "N分钟前", ..., "很久以前"; "" for an empty or unreadable text.
    static QString formatPlayedTime(const QString &text, const QDateTime &now);
    // The bar alpha for a scroll offset.
    static int barAlphaFor(double offset);

Q_SIGNALS:
    void shownChanged();

protected:
    void begin(const QVariantMap &arguments) override;
    int alphaFor(double offset) const override { return barAlphaFor(offset); }

private:
    QCoro::Task<> seekLater(QString episodeId, qint64 seconds);
    void openAttachmentAt(const AttachmentsBean &attachment);

    StateEx m_state{QStringLiteral("RecColDetailsPage")};
    Clock *m_clock = nullptr;
    QString m_albumId;
    std::optional<AlbumBean> m_album;
    bool m_albumLoading = false;
    bool m_albumFailed = false;
    bool m_firstPageFailed = false;
    // Bumped by reload(): answers of the load before it are dropped.
    quint64 m_generation = 0;
    bool m_favourite = false;
    bool m_favouriteBusy = false;
    RecordListModel *m_episodes = nullptr;
    int m_page = 0;
    bool m_firstPageLoading = false;
    bool m_canLoadMore = true;
    std::optional<PlayHistoryBean> m_latestHistory;
    bool m_historyLoading = false;
    std::optional<qint64> m_lastHistoryFetchMs;
    bool m_shown = true;
};
