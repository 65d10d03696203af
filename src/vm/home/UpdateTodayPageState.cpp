/*
 * Supplies the paged list of today's episodes and turns taps into playback, navigation or sharing.
 * Pages come from a static coroutine, so a request still on its way holds no pointer to this
 * object. The player's current item travels the other way, into an id that is published only when
 * it changes.
 */
#include "vm/home/UpdateTodayPageState.h"

#include "base/LogUtils.h"
#include "bean/AudioBean.h"
#include "repository/HomeRepository.h"
#include "service/audio/AudioPlayerService.h"
#include "service/share/ShareService.h"
#include "utils/AppUtils.h"
#include "vm/common/EpisodeNavigationUtils.h"
#include "vm/home/UpdateTodayViewModel.h"

using namespace Qt::StringLiterals;

UpdateTodayPageState::UpdateTodayPageState(QObject *parent)
    : QObject(parent), m_viewModel(new UpdateTodayViewModel(this)), m_paging(new PagedListModel(this))
{
    // The date is taken once; it stays while the page is open.
    m_viewModel->setDate(QDate::currentDate());
    m_paging->setPageSize(kPageSize);
    m_paging->setFetcher(&UpdateTodayPageState::fetchPage);
    if (AudioPlayerService *service = AppUtils::instance().audioService) {
        connect(service, &AudioPlayerService::currentMediaItemChanged, this,
                &UpdateTodayPageState::updatePlayingEpisode);
        // An item may already be current, and no change signal would announce it.
        updatePlayingEpisode();
    }
}

void UpdateTodayPageState::updatePlayingEpisode()
{
    // Stays empty without a service or a current item, which clears the previous id.
    QString id;
    if (AudioPlayerService *service = AppUtils::instance().audioService) {
        const std::optional<MediaItem> item = service->currentMediaItem();
        if (item)
            id = episodeIdOf(*item);
    }
    if (id == m_playingEpisodeId)
        return;
    m_playingEpisodeId = id;
    Q_EMIT playingEpisodeIdChanged();
}

UpdateTodayPageState::~UpdateTodayPageState() = default;

QCoro::Task<PagedPage> UpdateTodayPageState::fetchPage(int pageKey)
{
    HomeRepository repository;
    // SkipCount is in rows: page 2 skips 40.
    auto request = repository.todayEpisodesResult(
        {{u"MaxResultCount"_s, kPageSize}, {u"SkipCount"_s, pageKey * kPageSize}});
    const RepoResult<QList<AudioBean>> answer = co_await request;
    // A failed request raises: the list shows its error view, not "暂无数据".
    const QList<AudioBean> &episodes = answer.valueOrRaise();
    QVariantList records;
    for (const AudioBean &episode : episodes)
        records.append(QVariant::fromValue(episode));
    co_return PagedPage::bySize(records, kPageSize);
}

void UpdateTodayPageState::playAll()
{
    AppUtils::instance().startNewPlayback(m_paging->recordsAs<AudioBean>(), 0);
}

void UpdateTodayPageState::tapEpisode(int index)
{
    const QList<AudioBean> episodes = m_paging->recordsAs<AudioBean>();
    // A tap can carry an index the list no longer has, for instance after a reload.
    if (index < 0 || index >= episodes.size())
        return;
    const AudioBean &episode = episodes.at(index);
    if (episode.episodeType != EpisodeTypeEnum::audio && episode.episodeType != EpisodeTypeEnum::unknown) {
        EpisodeNavigationUtils::navigateToEpisode(episode);
        return;
    }
    logPrint(u"Update today item clicked: "_s + episode.nameValue());
    // The list passed on is the copy the index was checked against, so the two agree even if the
    // paging model changes.
    AppUtils::instance().startNewPlayback(episodes, index);
}

void UpdateTodayPageState::shareToday(QQuickItem *button)
{
    ShareService::instance().shareTodayUpdateAt(button);
}
