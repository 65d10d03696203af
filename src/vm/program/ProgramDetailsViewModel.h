#pragma once

#include "base/EventBus.h"
#include "bean/AlbumBean.h"
#include "bean/AudioBean.h"
#include "bean/PodcastBean.h"
#include "nav/StateHelper.h"
#include "repository/RepositorySupport.h"
#include "vm/common/RecordListModel.h"
#include "vm/program/DetailsPageViewModel.h"

#include <QCoro/QCoroTask>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The programme page ("/program/details", "/podcast/:podcastId"): the
// programme, its episodes (10 a page) and albums (30 a page) in two tabs, the
// subscription chip and the bar fade.
class ProgramDetailsViewModel : public DetailsPageViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString programmeId READ programmeId NOTIFY changed)
    Q_PROPERTY(bool hasProgramme READ hasProgramme NOTIFY changed)
    Q_PROPERTY(PodcastBean programme READ programmeValue NOTIFY changed)
    // The description, or its placeholder when the programme has none.
    Q_PROPERTY(QString descriptionText READ descriptionText NOTIFY changed)
    Q_PROPERTY(bool subscribed READ subscribed NOTIFY changed)
    Q_PROPERTY(bool subscribeStateLoading READ subscribeStateLoading NOTIFY changed)
    // The last ask of the subscription state failed: it is not known, and a
    // tap on the chip asks again rather than subscribing.
    Q_PROPERTY(bool subscribeStateFailed READ subscribeStateFailed NOTIFY changed)
    Q_PROPERTY(bool subscribeBusy READ subscribeBusy NOTIFY changed)
    Q_PROPERTY(bool isProgram READ isProgram NOTIFY changed)
    Q_PROPERTY(RecordListModel *episodes READ episodes CONSTANT)
    Q_PROPERTY(RecordListModel *albums READ albums CONSTANT)
    Q_PROPERTY(int episodePage READ episodePage NOTIFY changed)
    Q_PROPERTY(int albumPage READ albumPage NOTIFY changed)
    Q_PROPERTY(bool episodesLoading READ episodesLoading NOTIFY changed)
    Q_PROPERTY(bool albumsLoading READ albumsLoading NOTIFY changed)
    // A request the page needs failed: the details, or a tab's page while the
    // tab has no rows. The page then shows its error view with a retry.
    Q_PROPERTY(bool programmeFailed READ programmeFailed NOTIFY changed)
    Q_PROPERTY(bool episodesFailed READ episodesFailed NOTIFY changed)
    Q_PROPERTY(bool albumsFailed READ albumsFailed NOTIFY changed)
    Q_PROPERTY(bool canMore READ canMore NOTIFY changed)
    Q_PROPERTY(bool canMoreAlbums READ canMoreAlbums NOTIFY changed)
    Q_PROPERTY(bool loadMoreBusy READ loadMoreBusy NOTIFY changed)
    // The shown tab's flag, and whether the load-more wrapper may ask now.
    Q_PROPERTY(bool shownHasMore READ shownHasMore NOTIFY changed)
    Q_PROPERTY(bool shownCanLoadMore READ shownCanLoadMore NOTIFY changed)

public:
    static constexpr int kEpisodePageSize = 10;
    static constexpr int kAlbumPageSize = 30;

    explicit ProgramDetailsViewModel(QObject *parent = nullptr);
    ~ProgramDetailsViewModel() override;

    QString programmeId() const { return m_programmeId; }
    bool hasProgramme() const { return m_programme.has_value(); }
    PodcastBean programmeValue() const { return m_programme.value_or(PodcastBean{}); }
    const std::optional<PodcastBean> &programme() const { return m_programme; }
    QString descriptionText() const;
    bool subscribed() const { return m_subscribed; }
    bool subscribeStateLoading() const { return m_subscribeStateLoading; }
    bool subscribeStateFailed() const { return m_subscribeStateFailed; }
    bool subscribeBusy() const { return m_subscribeBusy; }
    bool isProgram() const { return m_isProgram; }
    RecordListModel *episodes() const { return m_episodeTab.rows; }
    RecordListModel *albums() const { return m_albumTab.rows; }
    QList<AudioBean> episodeList() const { return m_episodeTab.rows->recordsAs<AudioBean>(); }
    int episodePage() const { return m_episodeTab.page; }
    int albumPage() const { return m_albumTab.page; }
    bool episodesLoading() const { return m_episodeTab.loading; }
    bool albumsLoading() const { return m_albumTab.loading; }
    bool programmeFailed() const { return m_programmeFailed; }
    bool episodesFailed() const { return m_episodeTab.failed && m_episodeTab.rows->count() == 0; }
    bool albumsFailed() const { return m_albumTab.failed && m_albumTab.rows->count() == 0; }
    bool canMore() const { return m_episodeTab.canMore; }
    bool canMoreAlbums() const { return m_albumTab.canMore; }
    bool loadMoreBusy() const { return m_loadMoreBusy; }
    bool shownHasMore() const;
    bool shownCanLoadMore() const;

    QCoro::Task<> queryPodcastDetailsData();
    QCoro::Task<> queryAllEpisodeByPodcast();
    QCoro::Task<> queryAllAlbumByPodcast();
    QCoro::Task<> queryPodcastSubscribedState();
    QCoro::Task<> addOrCancelSubscribedThisPodcast();
    QCoro::Task<> changeIsProgramValue();
    QCoro::Task<> loadMoreSomething();

    // QML entry points; each starts its work without waiting.
    // A tap on a tab button: only the tab that is not shown switches.
    Q_INVOKABLE void tapTab(bool program);
    Q_INVOKABLE void startLoadMore();
    Q_INVOKABLE void tapSubscribe();
    Q_INVOKABLE void tapEpisode(int index);
    Q_INVOKABLE void tapFeedback();
    Q_INVOKABLE void tapShare(QQuickItem *button);
    Q_INVOKABLE void openSearch();
    // The error view's retry: the details and the shown tab's first page
    // again, whichever failed.
    Q_INVOKABLE void retryLoad();

    // The bar alpha for a scroll offset.
    static int barAlphaFor(double offset);
    // The tab-switch rule: more may follow a non-empty list whose length is a
    // multiple of the page size.
    static bool moreAfterSwitch(int count, int pageSize);

protected:
    void begin(const QVariantMap &arguments) override;
    int alphaFor(double offset) const override { return barAlphaFor(offset); }

private:
    // One tab's list and where its paging stands.
    struct Tab
    {
        RecordListModel *rows = nullptr;
        int page = 0;
        bool loading = false;
        bool canMore = true;
        bool failed = false; // the last page request failed
    };

    QCoro::Task<> signInThenAskState();
    // Marks the tab loading; false while a page of it is already on its way.
    bool beginPage(Tab &tab);
    // Asks for the tab's current page and appends it; a short page is the last,
    // a failure ends the paging.
    template<typename Row, typename Repository>
    QCoro::Task<> requestPage(Tab &tab, int pageSize,
                              QCoro::Task<RepoResult<QList<Row>>> (Repository::*query)(QVariantMap) const,
                              QString failure);

    StateEx m_state{QStringLiteral("ProgramDetailsPage")};
    EventSubscription m_loginSubscription;
    QString m_programmeId;
    std::optional<PodcastBean> m_programme;
    bool m_programmeFailed = false;
    bool m_subscribed = false;
    bool m_subscribeStateLoading = false;
    bool m_subscribeStateFailed = false;
    bool m_subscribeBusy = false;
    bool m_isProgram = true;
    Tab m_episodeTab;
    Tab m_albumTab;
    bool m_loadMoreBusy = false;
};
