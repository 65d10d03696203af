/*
 * Backs the recommend tab with three kinds of work: starting its load, opening pages and sheets,
 * and computing badge, scroll and cover geometry. The openers that need an answer spawn a
 * coroutine, wait for the page or sheet to close, and then touch the view model or emit
 * slotRequested() only if the page still exists. The geometry functions are static and depend only
 * on their arguments. The playing episode is not stored here: playingEpisodeId() reads it from the
 * audio service on each call, and the service's change signal is forwarded as its notification.
 */
#include "vm/home/StateHomeRecommendPage.h"

#include "base/AppZone.h"
#include "bean/MediaItem.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "service/audio/AudioPlayerService.h"
#include "utils/AppUtils.h"
#include "vm/common/EpisodeNavigationUtils.h"

#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QString kTagSheet = u"dialog/RecommendTagsDialog.qml"_s;
}

StateHomeRecommendPage::StateHomeRecommendPage(QObject *parent) : QObject(parent)
{
    watchAudioService();
}

void StateHomeRecommendPage::setViewModel(HomeRecommendViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    m_viewModel = viewModel;
    Q_EMIT viewModelChanged();
}

void StateHomeRecommendPage::watchAudioService()
{
    // The page is the receiver of the connection, so Qt removes it when the page is destroyed.
    if (AudioPlayerService *service = AppUtils::instance().audioService)
        connect(service, &AudioPlayerService::currentMediaItemChanged, this,
                &StateHomeRecommendPage::playingEpisodeIdChanged);
}

QString StateHomeRecommendPage::playingEpisodeId() const
{
    AudioPlayerService *service = AppUtils::instance().audioService;
    if (!service)
        return {};
    const std::optional<MediaItem> item = service->currentMediaItem();
    return item ? episodeIdOf(*item) : QString();
}

QString StateHomeRecommendPage::badgeText(int count)
{
    if (count <= 0)
        return {};
    return count >= 1000 ? u"999+"_s : QString::number(count);
}

qreal StateHomeRecommendPage::tabScrollTarget(int index, qreal visibleWidth, qreal maxOffset)
{
    // Tabs are counted as 100 wide, and the target puts a point 40 into the tab at the middle of
    // the view. Index 3 in a view of 300 gives 300 - 150 + 40 = 190, while index 0 gives -110 and
    // is clamped to 0. A negative maxOffset is raised to 0, since std::clamp needs an upper bound
    // no lower than the lower one.
    const qreal target = index * 100.0 - visibleWidth / 2 + 40;
    return std::clamp(target, 0.0, std::max(0.0, maxOffset));
}

int StateHomeRecommendPage::sectionMaxItems(int albumCount)
{
    return albumCount >= 8 ? 8 : 6;
}

qreal StateHomeRecommendPage::coverDiameter(qreal cardWidth)
{
    // Between the limits the diameter is 13% of the card: a width of 400 gives 52, raised to 55;
    // 500 gives 65; 600 gives 78, cut to 75.
    return std::clamp(0.13 * cardWidth, 55.0, 75.0);
}

QVariantList StateHomeRecommendPage::coverSlots(const QStringList &covers, qreal cardWidth, qreal stackWidth)
{
    const qreal d = coverDiameter(cardWidth);
    QVariantList placed;
    // Counts placed covers, not list positions, so an empty url leaves no gap in the stack. With d
    // = 65 and a stack of 200, the first cover gets x = 135 and the second x = 92.75.
    int k = 0;
    for (const QString &url : covers) {
        if (url.isEmpty())
            continue;
        // Cover k has its right edge k × 0.65 × d left of the stack's right end.
        const qreal right = stackWidth - k * 0.65 * d;
        placed << QVariantMap{{u"url"_s, url}, {u"x"_s, right - d}, {u"d"_s, d}};
        ++k;
    }
    return placed;
}

void StateHomeRecommendPage::start()
{
    // Without a view model the flag stays unset, so a later call can still do the start.
    if (m_started || !m_viewModel)
        return;
    m_started = true;
    m_viewModel->requestPermission();
}

void StateHomeRecommendPage::openSearch()
{
    AppZone::spawn(backToPage());
}

// The type is tested before the value because QVariant::toBool() also gives true for a non-zero
// number or for most non-empty strings.
QCoro::Task<> StateHomeRecommendPage::backToPage()
{
    QPointer<StateHomeRecommendPage> self(this);
    auto push = NavigateUtils::instance().pushNamed(u"/search/main"_s);
    const QVariant result = co_await push;
    if (!self)
        co_return;
    // Only an explicit true moves the frame to the category tab.
    if (result.metaType().id() == QMetaType::Bool && result.toBool())
        Q_EMIT slotRequested(3);
}

void StateHomeRecommendPage::openMessages()
{
    AppZone::spawn(messages());
}

QCoro::Task<> StateHomeRecommendPage::messages()
{
    QPointer<StateHomeRecommendPage> self(this);
    auto push = NavigateUtils::instance().pushNamed(u"/mine/msg"_s);
    co_await push;
    if (!self || !m_viewModel)
        co_return;
    // The count is asked for again only once the messages page has closed, since reading there may
    // have changed it.
    auto count = m_viewModel->queryMsgCountNoContext();
    co_await count;
}

void StateHomeRecommendPage::openRoute(const QString &route)
{
    AppZone::spawn(NavigateUtils::instance().pushNamed(route));
}

void StateHomeRecommendPage::openLookMore(const QString &categoryId, const QString &categoryName)
{
    AppZone::spawn(NavigateUtils::instance().pushNamed(
        u"/program/collectionRec"_s, QVariantMap{{u"podcastId"_s, categoryId}, {u"podcastName"_s, categoryName}}));
}

void StateHomeRecommendPage::openTagSheet()
{
    AppZone::spawn(tagSheet());
}

QCoro::Task<> StateHomeRecommendPage::tagSheet()
{
    if (!m_viewModel)
        co_return;
    QPointer<StateHomeRecommendPage> self(this);
    OverlayOptions sheet;
    sheet.bottomSheet = true;
    auto show = NavigateUtils::instance().showOverlay(kTagSheet, m_viewModel->tagSheetArguments(), sheet);
    const QVariant result = co_await show;
    if (!self || !m_viewModel)
        co_return;
    // The result is passed on as it came, including the invalid value of a sheet closed without a
    // choice.
    m_viewModel->applyTagSheetResult(result);
}

void StateHomeRecommendPage::openTagEpisode(int index)
{
    if (!m_viewModel)
        return;
    // A local copy of the list keeps the index check, the search and the final call on the same
    // episodes.
    const QList<AudioBean> episodes = m_viewModel->tagEpisodeList();
    if (index < 0 || index >= episodes.size())
        return;
    const AudioBean episode = episodes.at(index);
    switch (episode.episodeType) {
    case EpisodeTypeEnum::video:
    case EpisodeTypeEnum::article:
    case EpisodeTypeEnum::image:
    case EpisodeTypeEnum::other:
        EpisodeNavigationUtils::navigateToEpisode(episode);
        return;
    case EpisodeTypeEnum::audio:
    case EpisodeTypeEnum::unknown:
        break;
    }
    AudioPlayerService *service = AppUtils::instance().audioService;
    // With no audio service, or with the episode already in the queue, only the single episode is
    // handed over; otherwise the whole tag list goes along with a start position.
    if (!service || service->findPlayTagInQueue(episode.idValue()) != -1) {
        EpisodeNavigationUtils::navigateToEpisode(episode);
        return;
    }
    int start = 0;
    for (int i = 0; i < episodes.size(); ++i) {
        // The start is the first entry with the tapped id, so for ids a, b, c, b a tap on index 3
        // starts at 1.
        if (episodes.at(i).idValue() == episode.idValue()) {
            start = i;
            break;
        }
    }
    EpisodeNavigationUtils::navigateToEpisodeList(episodes, start);
}

void StateHomeRecommendPage::afterBuild()
{
    if (!m_viewModel || !m_viewModel->pendingUpdateDialog())
        return;
    // After the frame; the view model opens at most one dialog at a time.
    QPointer<HomeRecommendViewModel> vm = m_viewModel;
    // Two lifetimes are covered: the timer is dropped if the page goes, and the captured QPointer
    // turns null if the view model goes first.
    QTimer::singleShot(0, this, [vm] {
        if (vm)
            vm->displayUpdateDialog();
    });
}
