/*
 * Drives the player page from start to teardown: start() runs once, records the user id,
 * subscribes to the audio service, then either plays the episode named in the route or adopts what
 * is already playing. Both branches lead to runStartupQueries(), which loads data only when the
 * episode and podcast ids are known; otherwise onMediaItem() starts the load once the player
 * supplies them. The album loading flag is shared by the queue listeners, their timers and the
 * error listener. dispose() sets m_disposed and cancels the subscriptions, and the coroutines
 * check that flag and a QPointer to the page before touching it after a wait.
 */
#include "vm/play/AudioPlayingPageState.h"

#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "bean/MediaItem.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "repository/EpisodeRepository.h"
#include "service/audio/AudioPlayerService.h"
#include "utils/AppUtils.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace {
// Upper bound for the album loading state, for a queue that never grows beyond one item.
constexpr qint64 kAlbumLoadingLimitMs = 3000;
constexpr qint64 kPlayingHidesAlbumMs = 500;
constexpr qint64 kDeeplinkSettleMs = 500;
// Counted from the same moment as the settle pause but twice as long, so the page starts filling
// in at 500 ms and the seek follows at 1000 ms.
constexpr qint64 kDeeplinkSeekDelayMs = 1000;

// An absent item counts as belonging to no album.
bool belongsToAlbum(const std::optional<MediaItem> &item)
{
    return item && !item->extraText(MediaItemKeys::playingAlbumId).isEmpty();
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}
} // namespace

// The view model is a QObject child, so it is deleted by the base destructor, after dispose() has
// cancelled the listeners that use it.
AudioPlayingPageState::AudioPlayingPageState(QObject *parent)
    : QObject(parent), m_viewModel(new AudioPlayingViewModel(this))
{
}

AudioPlayingPageState::~AudioPlayingPageState()
{
    dispose();
}

void AudioPlayingPageState::setRoute(RouteEntry *route)
{
    if (m_route == route)
        return;
    // Worked out before m_route is replaced: the first route, or one set before start(), is
    // initial data, and only replacing a route on a started page counts as an update.
    const bool update = m_started && m_route;
    m_route = route;
    Q_EMIT routeChanged();
    if (update)
        onArgumentsUpdated();
}

void AudioPlayingPageState::componentComplete()
{
    // QML has assigned the initial properties by now, so the route can be read. Without a route,
    // the null QVariant becomes an empty map and start() takes the normal branch.
    start(m_route ? m_route->argument() : QVariant());
}

Clock *AudioPlayingPageState::clock() const
{
    AudioPlayerService *service = AudioPlayerService::instance();
    // Using the service's clock when it has one keeps the page's timers on the same time source as
    // playback.
    return service && service->clock() ? service->clock() : &QtClock::instance();
}

void AudioPlayingPageState::start(const QVariant &argument)
{
    if (m_started)
        return;
    m_started = true;
    logPrint(u"AudioPlayingPage initState"_s);
    // 1. The signed-in user as seen now.
    const QString userId = UserData::instance().getStringValue(PrefKeys::id);
    m_viewModel->setUserId(userId);
    // The baseline for checkLoginStatusChange(). Left empty, the first return to the foreground
    // would look like a sign-in for a user who was signed in all along.
    m_lastUserId = userId;
    // 2. Lifecycle: coming back to the foreground runs the sign-in check.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // The connection is kept so that dispose() can cut it while the object still exists.
        m_lifecycle = connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (s == Qt::ApplicationActive)
                AppZone::guard([this] { checkLoginStatusChange(); });
        });
    }
    // 3. Listeners, each once the service exists.
    AppZone::spawn(setupMediaItemListener());
    AppZone::spawn(setupQueueListener());
    AppZone::spawn(setupLoadingErrorListener());
    // 4. The rotation is the page's QML animation, created stopped.
    // 5. The branch.
    const QVariantMap args = argument.toMap();
    const QString episodeId = args.value(u"EpisodeId"_s).toString();
    if (!episodeId.isEmpty()) {
        logPrint(u"DEEPLINK BRANCH: Processing deeplink episode"_s);
        // A link without "autoplay" plays. An explicit false skips playback, yet the episode is
        // still fetched and its data loaded.
        const bool autoplay = args.contains(u"autoplay"_s) ? args.value(u"autoplay"_s).toBool() : true;
        // In seconds. A missing or non-numeric value converts to 0, which means no seek.
        const qint64 timestamp = args.value(u"timestamp"_s).toLongLong();
        AppZone::spawn(playEpisodeFromDeeplinkAndInitialize(episodeId, autoplay, timestamp));
    } else {
        logPrint(u"NORMAL BRANCH: Normal initialization"_s);
        AppZone::spawn(initializeFromCurrentPlayback());
    }
    // 6. The scroll listener is the page's list calling changeBarBackground.
}

void AudioPlayingPageState::dispose()
{
    if (m_disposed)
        return;
    // Set before anything is cancelled, so a coroutine or timer that resumes later finds the page
    // closed. The check above makes the destructor's call harmless after an explicit dispose().
    m_disposed = true;
    disconnect(m_lifecycle);
    m_albumLoadingTimer.cancel();
    m_mediaItemSubscription.cancel();
    m_queueSubscription.cancel();
    m_albumItemSubscription.cancel();
    m_playerStateSubscription.cancel();
    m_stopAfterCurrentSubscription.cancel();
    m_loadingErrorSubscription.cancel();
}

void AudioPlayingPageState::runStartupQueries()
{
    const QString episodeId = m_viewModel->episodeId();
    const QString podcastId = m_viewModel->podcastId();
    // One id is not enough to start the queries. If either is missing, nothing is retried here;
    // the load waits for onMediaItem() to see both.
    if (!episodeId.isEmpty() && !podcastId.isEmpty()) {
        logPrint(u"✅ Valid IDs found, starting data queries..."_s);
        m_viewModel->startInitialQueries(shown());
    } else {
        logPrint(u"⏳ Waiting for media item listener: episodeId="_s + episodeId + u", podcastId="_s + podcastId);
    }
    // Sent on both paths, so listeners hear of the texts the callers have just copied even while
    // the ids are incomplete.
    m_viewModel->notifyListeners();
}

QCoro::Task<> AudioPlayingPageState::initializeFromCurrentPlayback()
{
    QPointer<AudioPlayingPageState> self(this);
    auto instance = AudioPlayerService::getInstance();
    AudioPlayerService *service = co_await instance;
    if (!self || m_disposed)
        co_return;
    const std::optional<MediaItem> item = service ? service->currentMediaItem() : std::nullopt;
    // While this waited for the service, onMediaItem() may already have set an episode id; that
    // one is kept.
    if (m_viewModel->episodeId().isEmpty())
        m_viewModel->setEpisodeId(item ? item->extraText(MediaItemKeys::playingEpisodeId) : QString());
    m_viewModel->setPodcastId(item ? item->extraText(MediaItemKeys::playingPodcastId) : QString());
    m_viewModel->copyTextsFrom(item);
    runStartupQueries();
}

QCoro::Task<> AudioPlayingPageState::initializeUIDataFromIDs()
{
    QPointer<AudioPlayingPageState> self(this);
    auto instance = AudioPlayerService::getInstance();
    AudioPlayerService *service = co_await instance;
    if (!self || m_disposed)
        co_return;
    // The ids are left alone here, unlike in initializeFromCurrentPlayback(), because the
    // deep-link path has already set them from the fetched episode.
    m_viewModel->copyTextsFrom(service ? service->currentMediaItem() : std::nullopt);
    runStartupQueries();
}

QCoro::Task<> AudioPlayingPageState::playEpisodeFromDeeplinkAndInitialize(QString episodeId, bool autoplay,
                                                                          qint64 timestamp)
{
    QPointer<AudioPlayingPageState> self(this);
    // C++ does not allow co_await inside a catch handler, so the failure is only noted there and
    // the fallback runs after the block.
    bool fellBack = false;
    try {
        EpisodeRepository repository;
        auto fetch = repository.queryEpisodeByEpisodeId(episodeId);
        const AudioBean episode = co_await fetch;
        if (!self || m_disposed)
            co_return;
        // An unknown id answers without a record: nothing to play or show.
        if (!episode.id || episode.id->isEmpty())
            throw std::runtime_error("episode not found");
        // Set before playback starts. When the player then reports this same episode,
        // onMediaItem() sees no new id and does not start a second load beside the one from
        // runStartupQueries().
        m_viewModel->setEpisodeId(episodeId);
        m_viewModel->setPodcastId(episode.podcastId.value_or(QString()));
        const MediaItem item = AppUtils::convertAudioBeanToMediaItemBean(episode);
        if (autoplay) {
            logPrint(u"Mobile platform: Starting auto-play"_s);
            // A playback failure is caught separately so that the page still shows the fetched
            // episode; only errors outside this block, such as a failed fetch, lead to the
            // fallback.
            try {
                auto instance = AudioPlayerService::getInstance();
                AudioPlayerService *service = co_await instance;
                if (!self || m_disposed)
                    co_return;
                // Awaits the switch itself: it ends once the item is loaded and
                // playing, so the seek below lands in this episode however long
                // the load took.
                auto play = service->playMediaItemWithCurrentDuration(item);
                co_await play;
                if (!self || m_disposed)
                    co_return;
                logPrint(u"Playback started"_s);
                if (timestamp > 0) {
                    logPrint(u"Seeking to timestamp: "_s + QString::number(timestamp) + u" seconds"_s);
                    QPointer<AudioPlayerService> target(service);
                    // The callback holds a guarded pointer to the service and nothing of the page,
                    // since either may be gone a second later. The link's seconds are multiplied
                    // by 1000 for the seek: 90 becomes 90000.
                    clock()->startTimer(kDeeplinkSeekDelayMs, [target, timestamp] {
                        if (target)
                            AppZone::spawn(target->seek(timestamp * 1000));
                    });
                }
            } catch (const std::exception &e) {
                logPrint(u"Playback failed: "_s + errorText(e));
            }
        }
        // This pause also applies when autoplay is off or playback has failed.
        auto settle = clock()->sleep(kDeeplinkSettleMs);
        co_await settle;
        if (!self || m_disposed)
            co_return;
        auto init = initializeUIDataFromIDs();
        co_await init;
        logPrint(u"Deeplink episode processing complete"_s);
    } catch (const std::exception &e) {
        logPrint(u"!!! Failed to play episode from deeplink: "_s + errorText(e));
        fellBack = true;
    }
    if (fellBack && self && !m_disposed) {
        auto fallback = initializeFromCurrentPlayback();
        co_await fallback;
    }
}

QCoro::Task<> AudioPlayingPageState::setupMediaItemListener()
{
    QPointer<AudioPlayingPageState> self(this);
    auto instance = AudioPlayerService::getInstance();
    AudioPlayerService *service = co_await instance;
    if (!self || m_disposed || !service)
        co_return;
    m_mediaItemSubscription = service->mediaItemStream().listen(
        this, [this](const std::optional<MediaItem> &item) { onMediaItem(item); });
    // The service's value overwrites the view model's own flag, so the toggle in
    // setTimerClosePlayThisEpisode() ends up matching what the service reports.
    m_stopAfterCurrentSubscription = service->stopAfterCurrentStream().listen(
        this, [this](const bool &on) { m_viewModel->setStopAfterThisEpisode(on); });
}

void AudioPlayingPageState::onMediaItem(const std::optional<MediaItem> &item)
{
    // When the player has no item, the page keeps showing the last one.
    if (!item)
        return;
    // Both old ids are taken before the setters run, because the reload decision below compares
    // against them.
    const QString oldEpisode = m_viewModel->episodeId();
    const QString oldPodcast = m_viewModel->podcastId();
    const QString newEpisode = item->extraText(MediaItemKeys::playingEpisodeId);
    const QString newPodcast = item->extraText(MediaItemKeys::playingPodcastId);
    // An item that carries no id does not erase a known one.
    if (!newEpisode.isEmpty() && newEpisode != oldEpisode) {
        // The podcast record is dropped together with the id, so the previous one does not stand
        // beside the new episode.
        m_viewModel->clearPodcastBean();
        m_viewModel->setEpisodeId(newEpisode);
        logPrint(u"🔧 Updated episodeId: "_s + newEpisode);
    }
    if (!newPodcast.isEmpty() && newPodcast != oldPodcast) {
        m_viewModel->clearPodcastBean();
        m_viewModel->setPodcastId(newPodcast);
    }
    m_viewModel->copyTextsFrom(item);
    const bool validNow = !m_viewModel->episodeId().isEmpty() && !m_viewModel->podcastId().isEmpty();
    const bool validBefore = !oldEpisode.isEmpty() && !oldPodcast.isEmpty();
    // Reloads when the ids become complete or the episode changes: from empty ids to "5"/"9", or
    // from "5"/"9" to "6"/"9". A repeated "5"/"9" only refreshes the texts, so repeated stream
    // events do not repeat the requests.
    if (validNow && (!validBefore || m_viewModel->episodeId() != oldEpisode) && shown()) {
        logPrint(u"🚀 IDs changed or became valid, triggering API calls..."_s);
        AppZone::spawn(m_viewModel->updateAllStates());
    }
    m_viewModel->notifyListeners();
}

void AudioPlayingPageState::setLoadingAlbum(bool on)
{
    if (m_isLoadingAlbum == on)
        return;
    m_isLoadingAlbum = on;
    Q_EMIT isLoadingAlbumChanged();
}

void AudioPlayingPageState::startAlbumTimer(bool logTimeout)
{
    // Cancelling first leaves one deadline at a time and gives each new loading phase its full
    // three seconds.
    m_albumLoadingTimer.cancel();
    QPointer<AudioPlayingPageState> self(this);
    m_albumLoadingTimer = clock()->startTimer(kAlbumLoadingLimitMs, [self, logTimeout] {
        // The queue, playback or an error may have ended the loading state before the deadline;
        // then there is nothing to clear or log.
        if (!self || self->m_disposed || !self->m_isLoadingAlbum)
            return;
        self->setLoadingAlbum(false);
        if (logTimeout)
            logPrint(u"🎵 Album loading timeout"_s);
    });
}

QCoro::Task<> AudioPlayingPageState::setupQueueListener()
{
    QPointer<AudioPlayingPageState> self(this);
    auto instance = AudioPlayerService::getInstance();
    AudioPlayerService *service = co_await instance;
    if (!self || m_disposed || !service)
        co_return;
    // The stream callback below runs long after this coroutine has ended, so it needs a pointer
    // that turns null with the service.
    QPointer<AudioPlayerService> svc(service);
    // 1. The album is still being fetched when its item stands alone.
    if (belongsToAlbum(service->currentMediaItem()) && service->queue().size() <= 1) {
        setLoadingAlbum(true);
        logPrint(u"🎵 Initial check: album loading state detected"_s);
        startAlbumTimer(true);
    }
    // 2. Playback has begun: the queue is there or will not come.
    m_playerStateSubscription = service->playerStateStream().listen(this, [this, self](const PlayerState &state) {
        if (!state.playing || !m_isLoadingAlbum)
            return;
        // This timer's handle is not kept, so the callback checks the page and the flag for
        // itself. Playback that starts 1000 ms into loading clears the flag at about 1500 ms,
        // ahead of the three-second limit.
        clock()->startTimer(kPlayingHidesAlbumMs, [self] {
            if (!self || self->m_disposed || !self->m_isLoadingAlbum)
                return;
            self->setLoadingAlbum(false);
            logPrint(u"🎵 Audio playing, hiding loading state"_s);
        });
    });
    // 3. A new album item arrives alone.
    m_albumItemSubscription = service->mediaItemStream().listen(this, [this, svc](const std::optional<MediaItem> &item) {
        // While loading is already on, further items are ignored, so they cannot keep pushing the
        // deadline back.
        if (!item || m_isLoadingAlbum || !svc)
            return;
        if (belongsToAlbum(item) && svc->queue().size() <= 1 && shown()) {
            setLoadingAlbum(true);
            logPrint(u"🎵 Detected album loading state"_s);
            startAlbumTimer(false);
        }
    });
    // 4. The queue has grown: the album is in.
    m_queueSubscription = service->queueStream().listen(this, [this](const QList<MediaItem> &queue) {
        // A single entry is just the item itself and says nothing about the rest of the album.
        if (queue.size() <= 1)
            return;
        m_albumLoadingTimer.cancel();
        if (shown()) {
            // The queue can also grow when no album was being waited for; the success message is
            // kept to the case where one was.
            if (m_isLoadingAlbum)
                logPrint(u"🎵 Album loaded successfully: "_s + QString::number(queue.size()) + u" tracks"_s);
            setLoadingAlbum(false);
        }
    });
}

QCoro::Task<> AudioPlayingPageState::setupLoadingErrorListener()
{
    QPointer<AudioPlayingPageState> self(this);
    auto instance = AudioPlayerService::getInstance();
    AudioPlayerService *service = co_await instance;
    if (!self || m_disposed || !service)
        co_return;
    m_loadingErrorSubscription = service->loadingErrorStream().listen(
        this, [this](const std::optional<LoadingError> &error) {
            if (!shown())
                return;
            // An empty value from the stream clears the banner, so recovery arrives by the same
            // route as the error.
            m_loadingError = error ? QVariant(error->toVariantMap()) : QVariant();
            Q_EMIT loadingErrorChanged();
            if (error) {
                // After an error the album is no longer awaited, so the loading state gives way to
                // the banner and its deadline is dropped.
                setLoadingAlbum(false);
                m_albumLoadingTimer.cancel();
            }
        });
}

void AudioPlayingPageState::closeLoadingError()
{
    if (m_loadingError.isNull())
        return;
    m_loadingError = QVariant();
    Q_EMIT loadingErrorChanged();
}

void AudioPlayingPageState::retryLoading()
{
    // The page's own error is not touched here; the banner goes when loadingErrorStream() delivers
    // an empty value.
    if (AudioPlayerService *service = AudioPlayerService::instance())
        AppZone::spawn(service->retryCurrentAudio());
}

void AudioPlayingPageState::onArgumentsUpdated()
{
    // The branch in start() is not run again for a new argument map; only the signed-in user is
    // compared.
    checkLoginStatusChange();
}

void AudioPlayingPageState::checkLoginStatusChange()
{
    if (m_disposed)
        return;
    const QString userId = UserData::instance().getStringValue(PrefKeys::id);
    // Signing out counts as a change too, since an empty id differs from the stored one. Coming to
    // the foreground with the same user stops here and costs no requests.
    if (userId == m_lastUserId)
        return;
    logPrint(u"🔄 Login status changed: "_s + m_lastUserId + u" -> "_s + userId);
    // Stored before the refresh is spawned, so another activation while it is still running does
    // not start it again.
    m_lastUserId = userId;
    m_viewModel->setUserId(userId);
    AppZone::spawn(m_viewModel->onLoginStatusChanged());
}
