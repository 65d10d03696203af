/*
 * Takes a video page from its route argument to a playing video: it finds the episode record,
 * picks a local file or an http(s) address, opens a player and resumes at the saved position.
 * start() runs once and, after a delay, launches initializePlayer(), which leads through
 * startPreparation() and prepare() to onPrepared() or onPrepareFailed(). The number in
 * m_preparation ties an open to its time limit, so a late result can be told from the current one.
 * Page coroutines hold a QPointer to the page, because it can be destroyed while they wait. Player
 * changes come back through updatePosition() and checkBuffering(), and dispose() saves the
 * position and tears everything down.
 */
#include "vm/play/VideoPlayingPageState.h"

#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"
#include "repository/EpisodeRepository.h"
#include "repository/PlayHistoryRepository.h"
#include "service/audio/AudioPlayerService.h"
#include "service/download/DownloadPaths.h"
#include "service/player/IVideoPlayer.h"
#include "service/player/LoadErrorText.h"
#include "ui/OrientationUtils.h"
#include "utils/AppUtils.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
// Shared by all page states and not owned here; while it is null, clock() falls back to the
// QtClock instance.
Clock *s_clock = nullptr;

// Goes to the log only: with timedOut set, messageForFailure() returns its own text before it
// looks at the error.
const QString kTimeoutText = u"Video loading timeout after 30 seconds"_s;

QString attemptText(int count)
{
    return u"%1/%2"_s.arg(count).arg(VideoPlayingPageState::kMaxAttempts);
}

bool isEpisodeRecord(const QVariant &value)
{
    // Compares the exact type without converting, so a map or an id string does not pass as an
    // episode record.
    return value.metaType() == QMetaType::fromType<AudioBean>();
}

bool holdsValue(const QVariantMap &map, const QString &key)
{
    // A missing key gives an invalid QVariant and counts as no value. An empty string does count
    // as one, so callers must still test the text itself.
    const QVariant value = map.value(key);
    return value.isValid() && !value.isNull();
}

QString describe(const QVariant &value)
{
    if (isEpisodeRecord(value))
        return u"AudioBean("_s + value.value<AudioBean>().nameValue() + u")"_s;
    return value.toString();
}

// The video address of one episode record: the first non-empty candidate of
// its type-2 attachments (fullUrl when present, else url; an empty fullUrl
// hides the url), else the first present of the episode's own fullUrl, url
// and externalUrl, even when that one is empty.
QString videoAddressOf(const AudioBean &episode, const QString &attachmentLine, bool *fromAttachment = nullptr)
{
    for (const AttachmentsBean &attachment : episode.attachments) {
        if (attachment.resourceType != 2)
            continue;
        const QString candidate = attachment.fullUrl ? *attachment.fullUrl : attachment.url.value_or(QString());
        // An empty candidate moves the search on to the next attachment instead of ending it.
        if (!candidate.isEmpty()) {
            logPrint(attachmentLine + candidate);
            if (fromAttachment)
                *fromAttachment = true;
            return candidate;
        }
    }
    // A fullUrl that is set but empty is returned as it is, and the empty address then makes
    // initializePlayer() fetch the record once more.
    if (episode.fullUrl)
        return *episode.fullUrl;
    if (episode.url)
        return *episode.url;
    return episode.externalUrl.value_or(QString());
}

// A downloaded file is played only from the app's own video folder: the path
// arrives as page data and must not open an arbitrary file.
bool isOwnVideoFile(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists() || !file.isFile())
        return false;
    // canonicalPath() is empty when the folder does not exist. Without the test for that below, an
    // empty folder name would take part in the comparison.
    const QString folder = QDir(DownloadPaths::videoDir()).canonicalPath();
    // Symbolic links are resolved on both sides, and the parent folder must match exactly. With
    // the folder /v, the file /v/a.mp4 passes, while /v/sub/a.mp4 and a link in /v that points to
    // a file elsewhere do not.
    return !folder.isEmpty() && QFileInfo(file.canonicalFilePath()).absolutePath() == folder;
}

QString messageForFailure(const QString &error, bool timedOut)
{
    if (timedOut)
        return u"视频加载超时，请检查网络连接后重试"_s;
    // contains() is case-sensitive here, so "NetworkError" needs its own test: it does not contain
    // "network".
    if (error.contains(u"network"_s) || error.contains(u"NetworkError"_s))
        return u"网络连接失败，请检查网络设置"_s;
    if (error.contains(u"404"_s) || error.contains(u"not found"_s))
        return u"视频源无效，请联系客服"_s;
    return u"视频初始化失败: "_s + error;
}

// The parameters are taken by value because the coroutine is spawned and can outlive its caller.
// It touches no page member, so a save begun in dispose() does not depend on the page staying
// alive.
QCoro::Task<> sendPlayHistory(QVariantMap params, qint64 seconds, QString episodeId)
{
    try {
        PlayHistoryRepository repository;
        auto request = repository.addOneAudioPlayHistory(params);
        const PlayHistoryBean saved = co_await request;
        // A reply without an id is logged as a failed request even though nothing was thrown.
        if (saved.id)
            logPrint(u"Video play history saved: %1s for episode "_s.arg(seconds) + episodeId);
        else
            logPrint(u"Error saving video play history: the request failed"_s);
    } catch (const std::exception &e) {
        logPrint(u"Error saving video play history: "_s + QString::fromUtf8(e.what()));
    }
}
} // namespace

VideoPlayingPageState::VideoPlayingPageState(QObject *parent)
    : QObject(parent), m_viewModel(new VideoPlayingViewModel(this))
{
    connect(m_viewModel, &VideoPlayingViewModel::changed, this, &VideoPlayingPageState::changed);
}

VideoPlayingPageState::~VideoPlayingPageState()
{
    // dispose() returns at once if it has already run. The view model it reads is still there,
    // since child objects are deleted later, in the QObject destructor.
    dispose();
}

void VideoPlayingPageState::setClock(Clock *clock)
{
    s_clock = clock;
}

Clock *VideoPlayingPageState::clock()
{
    return s_clock ? s_clock : &QtClock::instance();
}

void VideoPlayingPageState::setRoute(RouteEntry *route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
}

void VideoPlayingPageState::componentComplete()
{
    // The route has to be set by now, because its argument is read only here. Without a route the
    // argument is an invalid QVariant, which ends in the "no data" error of initializePlayer().
    start(m_route ? m_route->argument() : QVariant());
}

bool VideoPlayingPageState::isPlaying() const
{
    return m_player && m_player->isPlaying();
}

qint64 VideoPlayingPageState::bufferedPosition() const
{
    return m_player ? m_player->bufferedPosition() : 0;
}

QString VideoPlayingPageState::statusText() const
{
    // Fetching the episode outranks loading the video when both flags are set. The attempt number
    // appears once initializePlayer() has counted an attempt; with a limit of 3 the first reads
    // "1/3".
    if (m_isLoadingEpisode)
        return u"正在获取视频信息..."_s;
    if (m_isLoading)
        return m_retryCount == 0 ? u"正在加载视频..."_s : u"正在加载视频... (尝试 "_s + attemptText(m_retryCount) + u")"_s;
    return u"准备中..."_s;
}

void VideoPlayingPageState::start(const QVariant &argument)
{
    if (m_started)
        return;
    m_started = true;
    // Kept for the page's life, because retry() runs the whole lookup again from the same
    // argument.
    m_argument = argument;
    m_viewModel->setUserId(UserData::instance().getStringValue(PrefKeys::id));
    // Background audio stops without a progress report of its own.
    if (AudioPlayerService *service = AppUtils::instance().audioService)
        AppZone::spawn(service->pause(true));
    // The callback captures the bare page pointer, so dispose() has to cancel this timer.
    m_startTimer = clock()->startTimer(kStartDelayMs, [this] {
        if (shown())
            AppZone::spawn(initializePlayer());
    });
}

void VideoPlayingPageState::fail(const QString &message, bool episodeToo)
{
    m_hasError = true;
    m_errorMessage = message;
    m_isLoading = false;
    // Failures inside initializePlayer() may come while the episode is still being looked up and
    // pass true. Preparation failures pass false, since the flag was already cleared before the
    // player was opened.
    if (episodeToo)
        m_isLoadingEpisode = false;
    rebuild();
}

QCoro::Task<> VideoPlayingPageState::initializePlayer()
{
    QPointer<VideoPlayingPageState> self(this);
    if (m_retryCount >= kMaxAttempts) {
        logPrint(u"Video loading failed: Maximum retry attempts (3) reached"_s);
        fail(u"视频加载失败，已重试3次，请稍后重试"_s, true);
        co_return;
    }
    // Counted before any work is done, so the status text shows the attempt at once. retry() and a
    // successful onPrepared() set the count back to zero.
    ++m_retryCount;
    logPrint(u"Video loading attempt "_s + attemptText(m_retryCount));
    rebuild();
    try {
        // Only a QVariantMap is searched for an episode below. An argument of another type is
        // logged and then ends in step 5.
        const bool isMap = m_argument.metaType() == QMetaType::fromType<QVariantMap>();
        const QVariantMap args = m_argument.toMap();
        logPrint(u"=== Video Player Receiving Arguments ==="_s);
        logPrint(u"Argument type: "_s + QString::fromLatin1(m_argument.typeName() ? m_argument.typeName() : "null"));
        if (isMap) {
            logPrint(u"Argument keys: "_s + args.keys().join(u", "_s));
            logPrint(u"Type of data: "_s + QString::fromLatin1(args.value(u"data"_s).typeName() ? args.value(u"data"_s).typeName() : "null"));
            logPrint(u"localPath: "_s + args.value(u"localPath"_s).toString());
        } else {
            logPrint(u"Argument: "_s + describe(m_argument));
        }
        logPrint(QString(40, u'='));

        // 3. The episode, by the first rule that applies.
        std::optional<AudioBean> episode;
        QString idToFetch;
        if (isMap) {
            // A "data" entry of another type is passed over and the next key is tried, whereas an
            // "episode" entry of another type throws and is shown as an initialization failure. An
            // empty "episodeId" leaves idToFetch empty, so nothing is fetched and step 5 reports
            // the missing data.
            if (isEpisodeRecord(args.value(u"data"_s))) {
                episode = args.value(u"data"_s).value<AudioBean>();
                logPrint(u"Extracted episode from Map[data]: "_s + episode->nameValue());
                m_isLoadingEpisode = false;
            } else if (holdsValue(args, u"episode"_s)) {
                if (!isEpisodeRecord(args.value(u"episode"_s)))
                    throw std::runtime_error("the argument \"episode\" is not an episode record");
                episode = args.value(u"episode"_s).value<AudioBean>();
                logPrint(u"Extracted episode from Map[episode]: "_s + episode->nameValue());
                m_isLoadingEpisode = false;
            } else if (holdsValue(args, u"episodeId"_s)) {
                idToFetch = args.value(u"episodeId"_s).toString();
                logPrint(u"Got episodeId from deep link: "_s + idToFetch);
            }
        }

        // 4. Fetch by id: the server first, then the newest play history.
        if (!episode && !idToFetch.isEmpty()) {
            logPrint(u"Loading episode from API with id: "_s + idToFetch);
            // This inner try keeps a failed lookup from reaching the outer catch: the error is
            // logged, the episode stays empty, and the user reads that there is no episode data.
            try {
                if (shown()) {
                    EpisodeRepository repository;
                    auto request = repository.getEpisodeById(idToFetch);
                    std::optional<AudioBean> fetched = co_await request;
                    // The page may have been destroyed or left during the wait. self is tested
                    // first because shown() must not be called on a deleted page.
                    if (!self || !shown())
                        co_return;
                    if (fetched) {
                        episode = std::move(fetched);
                        logPrint(u"Found episode from API: "_s + episode->nameValue());
                        m_isLoadingEpisode = false;
                    }
                }
                if (!episode) {
                    logPrint(u"Direct API call failed, trying play history..."_s);
                    if (!shown())
                        co_return;
                    PlayHistoryRepository history;
                    // One request for at most 100 entries; an older play of this episode beyond
                    // them is not found.
                    auto request = history.queryUsePlayEpisodeHistoryList(
                        QVariantMap{{u"MaxResultCount"_s, 100}, {u"SkipCount"_s, 0}});
                    const QList<PlayHistoryBean> entries = co_await request;
                    if (!self || !shown())
                        co_return;
                    for (const PlayHistoryBean &entry : entries) {
                        if (entry.episodeIdValue() != idToFetch)
                            continue;
                        // The first entry with the id ends the search, even if it carries no
                        // episode record; the episode then stays empty and step 5 takes over.
                        episode = entry.episode;
                        logPrint(u"Found episode in play history: "_s + (episode ? episode->nameValue() : QString()));
                        m_isLoadingEpisode = false;
                        break;
                    }
                }
                if (!episode)
                    logPrint(u"Episode not found in API or play history"_s);
            } catch (const std::exception &e) {
                logPrint(u"Error loading episode from API: "_s + QString::fromUtf8(e.what()));
            }
        }

        // 5. Nothing to play.
        if (!episode) {
            logPrint(u"No episode data provided - arg was: "_s + describe(m_argument));
            if (isMap)
                logPrint(u"Map keys: "_s + args.keys().join(u", "_s));
            fail(u"没有节目数据"_s, true);
            co_return;
        }

        // 6. A downloaded file.
        m_isLoadingEpisode = false;
        rebuild();
        QString localPath = isMap ? args.value(u"localPath"_s).toString() : QString();
        if (!localPath.isEmpty()) {
            logPrint(u"Found local video path: "_s + localPath);
            // A refused path is only dropped, not treated as an error, so playback can still fall
            // back to the network address.
            if (!isOwnVideoFile(localPath)) {
                logPrint(u"Local video path ignored: not a file of the app's video folder"_s);
                localPath.clear();
            }
        }

        // 7. The network address.
        QString address = videoAddressOf(*episode, u"Found video URL in attachment: "_s);
        logPrint(u"Episode data: "_s + episode->nameValue());
        logPrint(u"Episode fullUrl: "_s + episode->fullUrlValue());
        logPrint(u"Episode url: "_s + episode->urlValue());
        logPrint(u"Episode externalUrl: "_s + episode->externalUrlValue());
        logPrint(u"Episode attachments count: "_s + QString::number(episode->attachments.size()));
        logPrint(u"Video path selected: "_s + address);
        logPrint(u"Episode type: "_s + QString::number(int(episode->episodeType)));
        logPrint(u"Episode currentDuration: "_s + QString::number(episode->currentDuration));

        // 8. The view model's identity and media item.
        m_viewModel->setEpisode(*episode);
        logPrint(u"Retrieved episodeId: "_s + m_viewModel->episodeId());
        logPrint(u"Retrieved podcastId: "_s + m_viewModel->podcastId());
        m_viewModel->notifyListeners();

        // 9. One refetch when the record names no address.
        if (address.isEmpty() && episode->id) {
            logPrint(u"Video path is empty, trying to fetch single episode from API..."_s);
            if (shown()) {
                try {
                    EpisodeRepository repository;
                    auto request = repository.getEpisodeById(*episode->id);
                    std::optional<AudioBean> fresh = co_await request;
                    if (!self || !shown())
                        co_return;
                    if (fresh) {
                        logPrint(u"Found fresh episode from API"_s);
                        bool fromAttachment = false;
                        address = videoAddressOf(*fresh, u"Found video URL in API attachment: "_s, &fromAttachment);
                        if (!fromAttachment)
                            logPrint(u"Using main URL fields from API: "_s + address);
                        // The fresh record now also supplies the resume position, since this
                        // variable is what startPreparation() receives.
                        episode = std::move(fresh);
                    }
                } catch (const std::exception &e) {
                    logPrint(u"Error fetching episode from API: "_s + QString::fromUtf8(e.what()));
                }
            }
        }

        // 10. The player's source: the local file wins.
        QUrl source;
        if (!localPath.isEmpty()) {
            logPrint(u"Using local video file: "_s + localPath);
            source = QUrl::fromLocalFile(localPath);
        } else if (!address.isEmpty()) {
            logPrint(u"Using network video URL: "_s + address);
            // In strict mode a malformed address gives an invalid URL instead of a repaired one.
            // It throws and is shown as an initialization failure, while a well-formed address
            // with another scheme, such as ftp, is cleared and reported below as no address.
            source = QUrl(address, QUrl::StrictMode);
            if (!source.isValid())
                throw std::runtime_error(QString(u"Invalid video address: "_s + address).toStdString());
            // Addresses from server data are played over http(s) only.
            if (!isHttpSource(source)) {
                logPrint(u"Video address refused: not http or https"_s);
                source.clear();
            }
        }
        if (source.isEmpty()) {
            logPrint(u"No video path available (neither network nor local)"_s);
            logPrint(u"Episode fullUrl: "_s + episode->fullUrlValue());
            logPrint(u"Episode url: "_s + episode->urlValue());
            logPrint(u"Episode externalUrl: "_s + episode->externalUrlValue());
            fail(u"无法获取视频地址"_s, true);
            co_return;
        }

        // 11. Prepare with the time limit, follow the player, load the details.
        releasePlayer();
        m_player = IVideoPlayer::create(this);
        // The output and the mute choice may have been set before any player existed, or on the
        // one just released, so a new player is given both here.
        if (m_videoOutput)
            m_player->setVideoOutput(m_videoOutput);
        if (m_isMuted)
            m_player->setMuted(true);
        // One signal serves both: position and length are refreshed on each report, then the
        // buffering flag.
        connect(m_player, &IVideoPlayer::changed, this, [this] {
            updatePosition();
            checkBuffering();
        });
        startPreparation(source, *episode);
        // Runs beside the preparation rather than after it, so a slow or failed open does not hold
        // back the details.
        AppZone::spawn(loadAdditionalDetails());
    } catch (const std::exception &e) {
        // The exception may arrive after a wait during which the page was destroyed, and fail()
        // writes to members.
        if (!self)
            co_return;
        const QString text = QString::fromUtf8(e.what());
        logPrint(u"Error initializing player: "_s + text);
        fail(u"播放器初始化失败: "_s + text, true);
    }
}

void VideoPlayingPageState::startPreparation(QUrl source, AudioBean episode)
{
    // Taking a new number makes earlier preparations stale. If this one is number 1 and its
    // time-out raises the counter to 2, the open that still returns for 1 is ignored.
    const quint64 preparation = ++m_preparation;
    m_prepareLimit.cancel();
    // Armed before prepare() is called: a QCoro task starts running at the call, and an open that
    // finishes at once must find this timer in place to cancel it.
    m_prepareLimit = clock()->startTimer(kPrepareLimitMs, [this, preparation] { onPrepareTimeout(preparation); });
    AppZone::spawn(prepare(m_player, std::move(source), preparation, std::move(episode)));
}

QCoro::Task<> VideoPlayingPageState::prepare(IVideoPlayer *player, QUrl source, quint64 preparation, AudioBean episode)
{
    QPointer<VideoPlayingPageState> self(this);
    // The outcome is carried out of the try, so both results pass the same staleness check and an
    // exception from onPrepared() is not mistaken for a failed open.
    bool ok = false;
    QString error;
    try {
        // The raw player pointer is used only here, before the first wait. Afterwards the player
        // may have been deleted, and onPrepared() goes through m_player instead.
        auto opening = player->open(std::move(source));
        co_await opening;
        ok = true;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // A preparation that ends after its time-out (or after a newer one began) counts for nothing.
    if (!self || preparation != m_preparation)
        co_return;
    // Only the current preparation gets this far, so the timer cancelled here is its own and not
    // that of a newer attempt.
    m_prepareLimit.cancel();
    if (ok) {
        auto prepared = onPrepared(std::move(episode));
        co_await prepared;
    } else {
        onPrepareFailed(error, false);
    }
}

void VideoPlayingPageState::onPrepareTimeout(quint64 preparation)
{
    // A limit that fires for an older preparation must not fail the one now running.
    if (preparation != m_preparation)
        return;
    // Makes the open still under way stale, so a late success cannot start playback behind the
    // error message. The player itself stays until releasePlayer() runs.
    ++m_preparation;
    logPrint(u"Video loading timeout after 30 seconds (attempt "_s + attemptText(m_retryCount) + u")"_s);
    if (shown())
        fail(u"视频加载超时，请检查网络连接后重试"_s, false);
    onPrepareFailed(kTimeoutText, true);
}

void VideoPlayingPageState::onPrepareFailed(const QString &error, bool timedOut)
{
    logPrint(u"Video initialization error (attempt "_s + attemptText(m_retryCount) + u"): "_s + error);
    if (!shown())
        return;
    fail(messageForFailure(error, timedOut), false);
}

QCoro::Task<> VideoPlayingPageState::onPrepared(AudioBean episode)
{
    if (!shown() || !m_player)
        co_return;
    QPointer<VideoPlayingPageState> self(this);
    // Guards the player separately from the page, since a retry can delete it during the seek
    // while the page lives on.
    QPointer<IVideoPlayer> player(m_player);
    m_retryCount = 0;
    logPrint(u"Video initialized successfully, retry count reset"_s);
    m_isInitialized = true;
    m_isLoading = false;
    // May still be zero at this point; updatePosition() fills in the length once the player knows
    // it.
    m_totalDuration = player->duration();
    rebuild();
    // The record holds seconds and the player takes milliseconds: 75 becomes a seek to 75000. Zero
    // or less means there is nothing to resume.
    const qint64 resume = episode.currentDuration;
    if (resume > 0) {
        logPrint(u"Found resume position: %1s"_s.arg(resume));
        try {
            auto seeking = player->seek(resume * 1000);
            co_await seeking;
            if (!self || !shown())
                co_return;
            logPrint(u"Seeked to resume position: %1s"_s.arg(resume));
            // Set at once, without waiting for the player's next report, because both the page and
            // savePlayHistory() read this value.
            m_currentPosition = resume * 1000;
            rebuild();
        } catch (const std::exception &e) {
            // A failed seek does not stop the start: the code goes on to play from wherever the
            // player stands.
            logPrint(u"Failed to seek to resume position: "_s + QString::fromUtf8(e.what()));
        }
    }
    if (!self || !shown() || !player)
        co_return;
    try {
        auto playing = player->play();
        co_await playing;
        logPrint(u"Video autoplay successful"_s);
    } catch (const std::exception &e) {
        // Not treated as a page error: the player stays initialized, so the listener can still
        // start it by hand.
        logPrint(u"Video autoplay failed: "_s + QString::fromUtf8(e.what()));
    }
    if (self && shown())
        rebuild();
}

// Called on each change the player reports. A reported length of zero leaves m_totalDuration as it
// was, so a known length is not lost.
void VideoPlayingPageState::updatePosition()
{
    if (!shown() || !m_player)
        return;
    m_currentPosition = m_player->position();
    // GStreamer may name the length only after it has reported the media loaded.
    if (m_isInitialized && m_player->duration() > 0)
        m_totalDuration = m_player->duration();
    rebuild();
}

void VideoPlayingPageState::checkBuffering()
{
    // Reports from before the player is prepared are ignored, so opening the video does not show
    // as buffering.
    if (!shown() || !m_player || !m_player->isPrepared())
        return;
    const bool buffering = m_player->isBuffering();
    if (buffering == m_isBuffering)
        return;
    m_isBuffering = buffering;
    rebuild();
}

QCoro::Task<> VideoPlayingPageState::loadAdditionalDetails()
{
    if (!shown())
        co_return;
    QPointer<VideoPlayingPageState> self(this);
    m_isLoadingDetails = true;
    rebuild();
    try {
        // The collect and subscribe queries are started without waiting; only the podcast details
        // hold up the steps below.
        AppZone::spawn(m_viewModel->queryEpisodeIsCollect());
        AppZone::spawn(m_viewModel->queryPodcastSubscribe());
        auto details = m_viewModel->queryPodcastDetails();
        co_await details;
        if (!self)
            co_return;
        // Asked only once the details have been awaited, so the answer can take them into account.
        if (m_viewModel->commentsEnabled())
            AppZone::spawn(m_viewModel->queryCommentList());
        // Keeps the loading flag up a little longer after the details arrive. An exception skips
        // this pause, but the flag is still cleared below.
        auto settle = clock()->sleep(kDetailsSettleMs);
        co_await settle;
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        logPrint(u"Error loading additional details: "_s + QString::fromUtf8(e.what()));
    }
    if (!self || !shown())
        co_return;
    m_isLoadingDetails = false;
    rebuild();
}

// ---- Page controls ----

void VideoPlayingPageState::setVideoOutput(QObject *output)
{
    // Remembered as well as passed on, because the output may arrive before a player exists;
    // initializePlayer() hands it to the next one.
    m_videoOutput = output;
    if (m_player)
        m_player->setVideoOutput(output);
}

void VideoPlayingPageState::retry()
{
    m_hasError = false;
    m_isLoadingEpisode = true;
    m_isLoading = true;
    // Must be zero before initializePlayer() starts, or the attempt limit could refuse the retry
    // the user has just asked for.
    m_retryCount = 0;
    logPrint(u"User manually retried, retry count reset"_s);
    rebuild();
    AppZone::spawn(initializePlayer());
}

QCoro::Task<> VideoPlayingPageState::togglePlayPauseTask()
{
    if (!m_isInitialized || !m_player) {
        logPrint(u"Video player not initialized"_s);
        co_return;
    }
    QPointer<VideoPlayingPageState> self(this);
    QPointer<IVideoPlayer> player(m_player);
    try {
        if (player->isPlaying()) {
            auto pausing = player->pause();
            co_await pausing;
            if (!self)
                co_return;
            // Pausing saves the position to the history; starting playback does not.
            savePlayHistory();
        } else {
            auto playing = player->play();
            co_await playing;
            if (!self)
                co_return;
        }
        rebuild();
    } catch (const std::exception &e) {
        logPrint(u"Error toggling play/pause: "_s + QString::fromUtf8(e.what()));
        // Only a toast, not fail(): the video page stays up and the button can be pressed again.
        AppUtils::instance().showToast(u"视频播放失败，请重试"_s);
    }
}

void VideoPlayingPageState::togglePlayPause()
{
    // The listener's own play or pause outranks the full-screen switch's
    // resume still pending: it would play a video just paused again.
    m_resumeTimer.cancel();
    AppZone::spawn(togglePlayPauseTask());
}

// Unlike togglePlayPause(), this does not wait for the player, saves no history, shows no toast on
// failure and needs only a player, not an initialized one.
void VideoPlayingPageState::playPauseQuietly()
{
    if (!m_player)
        return;
    m_resumeTimer.cancel();
    AppZone::spawn(m_player->isPlaying() ? m_player->pause() : m_player->play());
    rebuild();
}

void VideoPlayingPageState::toggleMute()
{
    m_isMuted = !m_isMuted;
    if (m_player)
        m_player->setMuted(m_isMuted);
    rebuild();
}

void VideoPlayingPageState::toggleFullScreen()
{
    // Read before the window changes, since the switch itself can stop playback and the answer
    // would then be lost.
    const bool wasPlaying = isPlaying();
    m_isFullScreen = !m_isFullScreen;
    if (m_isFullScreen) {
        m_showControls = true;
        OrientationUtils::enterLandscapeFullscreen();
        startControllerHideTimer();
    } else {
        m_hideTimer.cancel();
        OrientationUtils::exitFullscreen();
    }
    // Covers a stop that is already visible; the timer below catches one that comes shortly after
    // the switch.
    if (wasPlaying && m_player && !m_player->isPlaying())
        AppZone::spawn(m_player->play());
    rebuild();
    if (wasPlaying) {
        // The window change may stop the video sink for a moment.
        m_resumeTimer.cancel();
        // Checks again once the delay is over and plays only if the video is still stopped.
        // togglePlayPause() and playPauseQuietly() cancel this timer, so a deliberate pause holds.
        m_resumeTimer = clock()->startTimer(kFullScreenResumeMs, [this] {
            if (shown() && m_player && !m_player->isPlaying()) {
                logPrint(u"Video stopped by the full-screen switch, playing again"_s);
                AppZone::spawn(m_player->play());
            }
        });
    }
}

void VideoPlayingPageState::tapVideo()
{
    m_showControls = !m_showControls;
    // The timer is started outside full screen too, but its callback hides the controls only in
    // full screen; elsewhere they stay until the next tap.
    if (m_showControls)
        startControllerHideTimer();
    else
        m_hideTimer.cancel();
    rebuild();
}

void VideoPlayingPageState::startControllerHideTimer()
{
    // Restarting the timer gives the controls their full time again, counted from the latest call.
    m_hideTimer.cancel();
    m_hideTimer = clock()->startTimer(kControlsHideMs, [this] {
        if (m_isFullScreen && m_showControls && shown()) {
            m_showControls = false;
            rebuild();
        }
    });
    rebuild();
}

void VideoPlayingPageState::seekTo(double seconds)
{
    if (!m_player)
        return;
    // The fraction is cut before the conversion to milliseconds, so 12.9 seconds seeks to 12000.
    // m_currentPosition is left to the player's next report.
    AppZone::spawn(m_player->seek(qint64(seconds) * 1000));
    rebuild();
}

void VideoPlayingPageState::sliderReleased()
{
    // seekTo() writes no history of its own, so the save happens here, when the slider is let go.
    savePlayHistory();
}

void VideoPlayingPageState::savePlayHistory()
{
    const QString episodeId = m_viewModel->episodeId();
    if (episodeId.isEmpty()) {
        logPrint(u"Cannot save play history: episodeId is empty"_s);
        return;
    }
    // Milliseconds are cut to whole seconds, the unit the history works in: 75900 is saved as 75.
    const qint64 seconds = m_currentPosition / 1000;
    AppZone::spawn(sendPlayHistory(PlayHistoryRepository::positionParams(episodeId, seconds, m_viewModel->albumId()),
                                   seconds, episodeId));
}

void VideoPlayingPageState::back()
{
    // The pause is sent without waiting for it, so a slow player does not hold the page open. The
    // position is saved later, by dispose().
    if (m_isInitialized && m_player)
        AppZone::spawn(m_player->pause());
    NavigateUtils::instance().pop();
}

QString VideoPlayingPageState::formatDuration(double seconds)
{
    // Negative values show as 00:00. Minutes are not split into hours, so 3725 seconds reads
    // "62:05".
    const qint64 whole = std::max<qint64>(0, qint64(seconds));
    return u"%1:%2"_s.arg(whole / 60, 2, 10, QLatin1Char('0')).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

void VideoPlayingPageState::releasePlayer()
{
    if (!m_player)
        return;
    // Whatever the old player still reports counts for nothing.
    ++m_preparation;
    m_prepareLimit.cancel();
    // Cut before the delete, so a signal sent while the player is torn down cannot run
    // updatePosition() on it.
    disconnect(m_player, nullptr, this, nullptr);
    // m_player has to read as null from here on, because the other methods test it before they use
    // the player.
    delete m_player.data();
}

void VideoPlayingPageState::dispose()
{
    if (m_disposed)
        return;
    // Done first, while the view model and the last position are intact. Less than a full second
    // is not saved: 900 ms gives 0, which would store a start that was hardly watched.
    if (!m_viewModel->episodeId().isEmpty() && m_currentPosition / 1000 > 0)
        savePlayHistory();
    // Set before the teardown, so the destructor's own call returns early when the page has
    // already been disposed.
    m_disposed = true;
    m_startTimer.cancel();
    m_prepareLimit.cancel();
    m_resumeTimer.cancel();
    releasePlayer();
    m_hideTimer.cancel();
    // Leaving in full screen must not leave the app window stuck there.
    if (m_isFullScreen)
        OrientationUtils::exitFullscreen();
    // Runs whether or not the page was in full screen.
    OrientationUtils::setPreferredOrientations({});
}
