#include "service/player/GstMediaPlayer.h"

#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "service/player/LoadErrorText.h"
#include "service/player/PlaylistCursor.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <gst/gst.h>
#include <memory>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

std::function<GstElement *()> &sinkFactory()
{
    static std::function<GstElement *()> factory;
    return factory;
}

GstElement *makeAudioSink(const std::function<GstElement *()> &factory)
{
    if (factory)
        return factory();
    const QByteArray description = qgetenv("HEYIN_AUDIO_SINK");
    if (!description.isEmpty()) {
        GError *error = nullptr;
        GstElement *bin = gst_parse_bin_from_description(description.constData(), TRUE, &error);
        if (error) {
            logPrint(u"GstMediaPlayer: invalid HEYIN_AUDIO_SINK: "_s + QString::fromUtf8(error->message));
            g_error_free(error);
        }
        if (bin)
            return bin;
    }
    return gst_element_factory_make("autoaudiosink", nullptr);
}

constexpr qint64 kNsPerMs = 1000000;
// While playing where the position is shown, it is reported four times a
// second: the slider moves and the player's cover steps in the frames these
// reports redraw, so this rate is the player page's frame rate.
constexpr int kPositionReportMs = 250;
// How often a standing low buffering level is checked with the queue itself.
constexpr int kBufferingCheckMs = 250;
// Where nothing shows it, the position is read only to learn a stream's
// length (a stream without a length header learns it while playing) and to
// meet the item's end: the audio service takes a report in the item's last
// second as its end, so from shortly before that second reports come as
// often as where shown. Between, a read at least every ten seconds bounds
// how far the timer's estimate can drift from the stream (a stall no message
// told of).
constexpr int kUnshownReportMs = 10000;
constexpr int kLengthSearchMs = 1000;
// What the network queue keeps of a stream: a few minutes of a podcast's
// usual rates; a seek outside it asks the server for a new range.
constexpr quint64 kRingBufferBytes = 8 * 1024 * 1024;

bool acceptedScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http"_s || scheme == u"https"_s || url.isLocalFile();
}


using MessagePtr = std::shared_ptr<GstMessage>;

// The background start of GStreamer. The thread only initialises and loads
// plugins; every element the player keeps is made on the player's thread.
struct GStreamerStart
{
    std::mutex mutex;
    bool started = false;
    bool done = false;
    bool anyoneWaiting = false; // a player exists, and so does the application
};

GStreamerStart &gstreamerStart()
{
    static GStreamerStart *start = new GStreamerStart; // never destroyed: the thread may outlive main
    return *start;
}

// Players waiting for the start, touched on the GUI thread only.
QList<QPointer<GstMediaPlayer>> &waitingPlayers()
{
    static QList<QPointer<GstMediaPlayer>> players;
    return players;
}

} // namespace

void GstMediaPlayer::startWaitingPlayers()
{
    const QList<QPointer<GstMediaPlayer>> players = std::exchange(waitingPlayers(), {});
    for (const QPointer<GstMediaPlayer> &player : players) {
        if (player)
            player->onGStreamerStarted();
    }
}

void GstMediaPlayer::runGStreamerStart()
{
    gst_init(nullptr, nullptr);
    // Loading the plugins now spares the player's thread the disk reads and
    // the dynamic linking when it makes its elements.
    for (const char *name : {"playbin", "scaletempo", "autoaudiosink", "souphttpsrc", "mpg123audiodec",
                             "audioconvert", "audioresample", "volume"}) {
        if (GstElement *element = gst_element_factory_make(name, nullptr))
            gst_object_unref(gst_object_ref_sink(element));
    }
    GStreamerStart &start = gstreamerStart();
    std::lock_guard lock(start.mutex);
    start.done = true;
    if (start.anyoneWaiting)
        QMetaObject::invokeMethod(QCoreApplication::instance(), &GstMediaPlayer::startWaitingPlayers, Qt::QueuedConnection);
}

void GstMediaPlayer::startGStreamerInBackground()
{
    GStreamerStart &start = gstreamerStart();
    std::lock_guard lock(start.mutex);
    if (start.started)
        return;
    start.started = true;
    std::thread(&GstMediaPlayer::runGStreamerStart).detach();
}

void GstMediaPlayer::setAudioSinkFactoryForTest(std::function<GstElement *()> factory)
{
    sinkFactory() = std::move(factory);
}

bool GstMediaPlayer::canDecodeMp3()
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    for (const char *name : {"mpg123audiodec", "avdec_mp3", "mad"}) {
        if (GstElementFactory *factory = gst_element_factory_find(name)) {
            gst_object_unref(factory);
            return true;
        }
    }
    return false;
}

GstMediaPlayer::GstMediaPlayer(QObject *parent) : IMediaPlayer(parent), m_sinkFactory(sinkFactory())
{
    m_positionTimer.setInterval(kPositionReportMs);
    connect(&m_positionTimer, &QTimer::timeout, this, &GstMediaPlayer::pollPosition);
    m_bufferingWatch.setInterval(kBufferingCheckMs);
    connect(&m_bufferingWatch, &QTimer::timeout, this, &GstMediaPlayer::checkBuffering);
}

bool GstMediaPlayer::startIfNeeded()
{
    if (m_ready || m_startAsked)
        return m_ready;
    m_startAsked = true;
    startGStreamerInBackground();
    GStreamerStart &start = gstreamerStart();
    std::unique_lock lock(start.mutex);
    if (start.done) {
        lock.unlock();
        onGStreamerStarted(); // started before this request: ready at once
        return m_ready;
    }
    start.anyoneWaiting = true;
    waitingPlayers().append(this);
    return false;
}

void GstMediaPlayer::onGStreamerStarted()
{
    if (m_ready || m_playbin)
        return;
    buildPipeline();
    // Requests made meanwhile start in the order they came; one made while
    // they start queues behind them.
    while (!m_readyWaiters.empty()) {
        const auto waiter = m_readyWaiters.front();
        m_readyWaiters.pop_front();
        waiter.resume();
    }
    m_ready = true;
    Q_EMIT ready();
}

void GstMediaPlayer::buildPipeline()
{
    m_playbin = gst_element_factory_make("playbin", nullptr);
    if (!m_playbin) {
        logPrint(u"ERROR: GStreamer playbin is missing"_s);
        return;
    }
    gst_object_ref_sink(m_playbin);
    if (!giveNewTempoFilter())
        logPrint(u"ERROR: GStreamer scaletempo is missing; speed changes will change the pitch"_s);
    if (GstElement *sink = makeAudioSink(m_sinkFactory))
        g_object_set(m_playbin, "audio-sink", sink, nullptr);
    // Audio only: no video window and no subtitles, even for a video file.
    guint flags = 0;
    g_object_get(m_playbin, "flags", &flags, nullptr);
    flags &= ~(guint(1) | guint(4));
    g_object_set(m_playbin, "flags", flags, nullptr);
    g_object_set(m_playbin, "volume", 1.0, nullptr);
    // A network stream goes through a queue that, as a plain queue, only
    // pushes: the demuxer then guesses the length. Ogg's guess (a jump to
    // the end of the stream while the start is still arriving) gave an 80-s
    // Vorbis one second, or a length with no seeking at all. With a ring
    // buffer the queue answers range reads, and every demuxer reads the
    // stream as it reads a file: the length from its index or last page,
    // seeks by range, whatever type the server gave the file.
    g_object_set(m_playbin, "ring-buffer-max-size", guint64(kRingBufferBytes), nullptr);

    g_signal_connect(m_playbin, "deep-element-removed", G_CALLBACK(&GstMediaPlayer::onElementRemoved), this);

    GstBus *bus = gst_element_get_bus(m_playbin);
    gst_bus_set_sync_handler(bus, reinterpret_cast<GstBusSyncHandler>(&GstMediaPlayer::onBusSync), this, nullptr);
    gst_object_unref(bus);
}

void GstMediaPlayer::onElementRemoved(GstElement *, GstElement *, GstElement *element, void *self)
{
    // Runs on whichever thread took the element out.
    GstElementFactory *factory = gst_element_get_factory(element);
    if (!factory || g_strcmp0(GST_OBJECT_NAME(factory), "queue2") != 0)
        return;
    auto *player = static_cast<GstMediaPlayer *>(self);
    std::lock_guard lock(player->m_removedQueuesMutex);
    player->m_removedQueues.push_back(static_cast<GstElement *>(gst_object_ref(element)));
}

void GstMediaPlayer::releaseRemovedQueues()
{
    std::vector<GstElement *> queues;
    {
        std::lock_guard lock(m_removedQueuesMutex);
        queues.swap(m_removedQueues);
    }
    // A network stream's queue takes its ring buffer when the decoder behind
    // it starts reading, which can be before the queue itself has started;
    // it gives the buffer back only on its way down from PAUSED. A switch
    // in that moment (the stream's type just found) drops the queue with its
    // 8 MiB still held. Passing a dropped queue through PAUSED frees the
    // buffer whatever state it was dropped in.
    for (GstElement *queue : queues) {
        gst_element_set_state(queue, GST_STATE_PAUSED);
        gst_element_set_state(queue, GST_STATE_NULL);
        gst_object_unref(queue);
    }
}

GstMediaPlayer::~GstMediaPlayer()
{
    if (!m_playbin)
        return;
    GstBus *bus = gst_element_get_bus(m_playbin);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_element_set_state(m_playbin, GST_STATE_NULL);
    g_signal_handlers_disconnect_by_data(m_playbin, this);
    gst_object_unref(m_playbin);
    m_playbin = nullptr;
    releaseRemovedQueues();
    watchBufferingOf(nullptr);
}

int GstMediaPlayer::onBusSync(GstBus *, GstMessage *message, void *self)
{
    // Runs on a streaming thread: hand the message to the player's thread.
    auto *player = static_cast<GstMediaPlayer *>(self);
    const quint64 generation = player->m_generation.load();
    MessagePtr held(message, [](GstMessage *m) { gst_message_unref(m); });
    QPointer<GstMediaPlayer> guard(player);
    QMetaObject::invokeMethod(
        player,
        [guard, held, generation] {
            if (guard)
                AppZone::guard([&] { guard->handleMessage(held.get(), generation); });
        },
        Qt::QueuedConnection);
    return GST_BUS_DROP;
}

void GstMediaPlayer::handleMessage(GstMessage *message, quint64 generation)
{
    if (generation != m_generation.load())
        return; // from a source that was replaced meanwhile
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE:
        if (!m_loaded)
            onPrerolled();
        else if (m_seekTargetMs) {
            m_seekTargetMs.reset();
            pollPosition();
        }
        break;
    case GST_MESSAGE_EOS:
        onEndOfStream();
        break;
    case GST_MESSAGE_BUFFERING: {
        gint percent = 100;
        gst_message_parse_buffering(message, &percent);
        const bool low = percent < 100 && stillBuffering(GST_MESSAGE_SRC(message));
        watchBufferingOf(low ? GST_MESSAGE_SRC(message) : nullptr);
        onBuffering(low ? percent : 100);
        break;
    }
    case GST_MESSAGE_DURATION_CHANGED:
        if (m_loaded)
            queryDuration();
        break;
    case GST_MESSAGE_ERROR: {
        GError *error = nullptr;
        gchar *debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        const QString text = error ? QString::fromUtf8(error->message) : u"Unknown error"_s;
        if (debug)
            logPrint(u"GstMediaPlayer: "_s + text + u" | "_s + QString::fromUtf8(debug));
        if (error)
            g_error_free(error);
        g_free(debug);
        onError(text);
        break;
    }
    default:
        break;
    }
}

QCoro::Task<> GstMediaPlayer::setSources(QList<QUrl> sources, int initialIndex)
{
    if (!m_ready)
        co_await whenReady();
    auto ticket = beginLoad();
    m_sources = std::move(sources);
    m_stopped = false;
    m_shuffleOrder.clear();
    if (m_sources.isEmpty()) {
        resetPipeline();
        setIndex(std::nullopt);
        setProcessing(ProcessingState::Idle);
        settleLoad(std::nullopt);
    } else {
        setIndex(qBound(0, initialIndex, int(m_sources.size()) - 1));
        loadCurrent(std::nullopt);
    }
    co_await waitForLoad(ticket);
    throwIfFailed(ticket);
}

void GstMediaPlayer::replaceSources(QList<QUrl> sources)
{
    if (sources.size() == m_sources.size())
        m_sources = std::move(sources);
}

bool GstMediaPlayer::giveNewTempoFilter()
{
    GstElement *tempo = gst_element_factory_make("scaletempo", nullptr);
    if (!tempo)
        return false;
    g_object_set(m_playbin, "audio-filter", tempo, nullptr);
    return true;
}

void GstMediaPlayer::resetPipeline()
{
    if (m_playbin) {
        gst_element_set_state(m_playbin, GST_STATE_NULL);
        releaseRemovedQueues();
        // scaletempo frees its sample queue when it stops but keeps the count
        // of bytes in it; the next stream's first buffer at a speed other than
        // 1x then moves that many bytes within the freed queue when the new
        // stream's frames are smaller (an M4A or Opus item at 1.5x, then a WAV
        // one): a crash on the streaming thread. Each item gets a filter of
        // its own, which starts empty; the old one is dropped with the chain.
        giveNewTempoFilter();
    }
    // Messages still queued from the old source are dropped by generation.
    ++m_generation;
    m_loaded = false;
    m_errorReported = false;
    m_bufferPercent = 100;
    watchBufferingOf(nullptr);
    m_pendingSeekMs.reset();
    m_seekTargetMs.reset();
    m_lastPositionMs = -1;
    m_positionTimer.stop();
}

void GstMediaPlayer::loadCurrent(std::optional<qint64> startAtMs)
{
    resetPipeline();
    m_stopped = false;
    if (m_duration) {
        m_duration.reset();
        Q_EMIT durationChanged();
    }
    if (startAtMs && *startAtMs > 0)
        m_pendingSeekMs = startAtMs;
    // What shows the position shows the new item's start while it loads,
    // not where the item before it stood.
    Q_EMIT positionChanged(position());
    const QUrl url = m_sources.value(m_index.value_or(0));
    setProcessing(ProcessingState::Loading);
    if (!m_playbin) {
        failCurrentLoad(u"GStreamer playbin is missing"_s);
        return;
    }
    // Only network addresses and local files: a server-sent address must not
    // make the player open any other kind of resource.
    if (!acceptedScheme(url)) {
        failCurrentLoad(u"unsupported source"_s);
        return;
    }
    const QByteArray uri = url.toEncoded();
    g_object_set(m_playbin, "uri", uri.constData(), nullptr);
    if (gst_element_set_state(m_playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        onError(u"Could not open resource for reading"_s);
}

void GstMediaPlayer::onPrerolled()
{
    m_loaded = true;
    queryDuration();
    // A new source starts at rate 1.0: apply the chosen speed again, together
    // with a seek asked before the media was loaded.
    if (m_pendingSeekMs || !qFuzzyCompare(m_speed, 1.0))
        seekInPipeline(m_pendingSeekMs.value_or(0));
    m_pendingSeekMs.reset();
    setProcessing(ProcessingState::Ready);
    settleLoad(std::nullopt);
    if (m_bufferPercent < 100)
        setProcessing(ProcessingState::Buffering);
    applyPlayingState();
}

void GstMediaPlayer::onEndOfStream()
{
    auto end = PlaylistCursor::endOfItem(m_index.value_or(-1), int(m_sources.size()), m_loopMode);
    if (m_stopAtItemEnd)
        end.action = PlaylistCursor::EndAction::Complete;
    switch (end.action) {
    case PlaylistCursor::EndAction::Complete:
        m_positionTimer.stop();
        setProcessing(ProcessingState::Completed);
        if (m_duration)
            Q_EMIT positionChanged(*m_duration);
        break;
    case PlaylistCursor::EndAction::Restart:
        seekInPipeline(0);
        applyPlayingState();
        break;
    case PlaylistCursor::EndAction::Advance:
        if (end.index == m_index) {
            seekInPipeline(0);
            applyPlayingState();
        } else {
            setIndex(end.index);
            loadCurrent(std::nullopt);
        }
        break;
    }
}

void GstMediaPlayer::onBuffering(int percent)
{
    m_bufferPercent = percent;
    if (!m_loaded)
        return;
    if (percent < 100 && m_state == ProcessingState::Ready) {
        setProcessing(ProcessingState::Buffering);
        gst_element_set_state(m_playbin, GST_STATE_PAUSED);
    } else if (percent >= 100 && m_state == ProcessingState::Buffering) {
        setProcessing(ProcessingState::Ready);
        applyPlayingState();
    }
}

bool GstMediaPlayer::stillBuffering(GstObject *queue)
{
    if (!queue || !GST_IS_ELEMENT(queue))
        return true;
    GstQuery *query = gst_query_new_buffering(GST_FORMAT_PERCENT);
    gboolean busy = TRUE;
    gint percent = 0;
    if (gst_element_query(GST_ELEMENT(queue), query))
        gst_query_parse_buffering_percent(query, &busy, &percent);
    gst_query_unref(query);
    return busy && percent < 100;
}

// The network queue's buffering messages can tell less than it holds. Its
// writing thread makes a message, then waits for the lock under which its
// reading thread posts a newer 100 %: the stale low figure arrives last. Or
// it reaches 100 % on a path that posts nothing, and a flushing seek (the
// speed applied at the start) clears what it was about to post. With the
// whole file in, no later message comes, and the item would wait for the
// buffering timeout. So while a low level stands, the queue itself is asked.
void GstMediaPlayer::watchBufferingOf(GstObject *queue)
{
    if (m_bufferingQueue)
        gst_object_unref(m_bufferingQueue);
    m_bufferingQueue = queue ? GST_OBJECT(gst_object_ref(queue)) : nullptr;
    if (m_bufferingQueue)
        m_bufferingWatch.start();
    else
        m_bufferingWatch.stop();
}

void GstMediaPlayer::checkBuffering()
{
    if (m_bufferPercent < 100 && !stillBuffering(m_bufferingQueue)) {
        watchBufferingOf(nullptr);
        onBuffering(100);
    }
}

void GstMediaPlayer::onError(QString text)
{
    // GStreamer reports one failure from several elements: pass on the first.
    if (m_errorReported)
        return;
    m_errorReported = true;
    const QUrl url = m_sources.value(m_index.value_or(0));
    if (isHttpSource(url))
        AppZone::spawn(reportErrorWithStatus(std::move(text), url, m_generation.load()));
    else
        failCurrentLoad(text);
}

QCoro::Task<> GstMediaPlayer::reportErrorWithStatus(QString text, QUrl url, quint64 generation)
{
    // The decoder's text ("Not Found") does not name the HTTP status that tells
    // an expired resource from a broken one; one probe request does.
    QPointer<GstMediaPlayer> self(this);
    if (!m_probe)
        m_probe = new QNetworkAccessManager(this);
    auto described = loadErrorWithStatus(m_probe, std::move(text), std::move(url));
    const QString full = co_await described;
    if (!self)
        co_return;
    if (generation != m_generation.load())
        co_return; // a newer load came first; its own outcome counts
    failCurrentLoad(full);
}

void GstMediaPlayer::failCurrentLoad(const QString &text)
{
    m_errorReported = true;
    if (m_playbin) {
        gst_element_set_state(m_playbin, GST_STATE_NULL);
        releaseRemovedQueues();
    }
    ++m_generation;
    m_loaded = false;
    m_positionTimer.stop();
    watchBufferingOf(nullptr);
    setProcessing(ProcessingState::Idle);
    const PlayerError error{PlayerError::Kind::Failed, text};
    Q_EMIT playbackError(error);
    settleLoad(error);
}

void GstMediaPlayer::applyPlayingState()
{
    if (!m_playbin || !m_loaded)
        return;
    const bool run = m_playing && m_state != ProcessingState::Buffering && m_state != ProcessingState::Completed;
    gst_element_set_state(m_playbin, run ? GST_STATE_PLAYING : GST_STATE_PAUSED);
    if (run)
        m_positionTimer.start(pollIntervalAt(position()));
    else
        m_positionTimer.stop();
}

void GstMediaPlayer::seekInPipeline(qint64 positionMs)
{
    positionMs = qMax<qint64>(0, positionMs);
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (!gst_element_seek(m_playbin, m_speed, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, positionMs * kNsPerMs,
                          GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE))
        logPrint(u"GstMediaPlayer: seek to %1 ms refused"_s.arg(positionMs));
    m_seekTargetMs = positionMs;
    Q_EMIT positionChanged(positionMs);
}

QCoro::Task<> GstMediaPlayer::play()
{
    if (!m_ready)
        co_await whenReady();
    m_playing = true;
    Q_EMIT playerStateChanged(playerState());
    if (m_stopped && m_index) {
        loadCurrent(m_stoppedPositionMs);
    } else {
        applyPlayingState();
    }
    publishEvent();
    co_return;
}

QCoro::Task<> GstMediaPlayer::pause()
{
    // Asked of a player that was never given anything (the app quitting
    // before anything played): there is nothing to pause, and nothing to
    // start GStreamer for.
    if (!m_ready && !m_startAsked)
        co_return;
    if (!m_ready)
        co_await whenReady();
    m_playing = false;
    Q_EMIT playerStateChanged(playerState());
    applyPlayingState();
    publishEvent();
    co_return;
}

QCoro::Task<> GstMediaPlayer::stop()
{
    if (!m_ready && !m_startAsked)
        co_return; // as pause(): nothing to stop
    if (!m_ready)
        co_await whenReady();
    // The place is kept: position() answers it and play() resumes there.
    const qint64 at = position();
    settleLoad(PlayerError{PlayerError::Kind::Interrupted, u"Loading interrupted"_s});
    resetPipeline();
    m_stopped = true;
    m_stoppedPositionMs = at;
    m_playing = false;
    Q_EMIT playerStateChanged(playerState());
    setProcessing(ProcessingState::Idle);
    co_return;
}

QCoro::Task<> GstMediaPlayer::seek(qint64 positionMs, std::optional<int> index)
{
    if (!m_ready)
        co_await whenReady();
    if (index && *index >= 0 && *index < m_sources.size() && index != m_index) {
        setIndex(index);
        loadCurrent(positionMs);
        co_return;
    }
    if (m_stopped) {
        m_stoppedPositionMs = positionMs;
        Q_EMIT positionChanged(positionMs);
    } else if (!m_loaded) {
        m_pendingSeekMs = positionMs;
    } else {
        const bool wasCompleted = m_state == ProcessingState::Completed;
        seekInPipeline(positionMs);
        if (wasCompleted) {
            setProcessing(ProcessingState::Ready);
            applyPlayingState();
        }
    }
    publishEvent();
}

QCoro::Task<> GstMediaPlayer::seekToNext()
{
    if (!m_ready)
        co_await whenReady();
    if (const auto target = PlaylistCursor::next(m_index.value_or(-1), int(m_sources.size()), m_loopMode))
        co_await seek(0, *target);
}

QCoro::Task<> GstMediaPlayer::seekToPrevious()
{
    if (!m_ready)
        co_await whenReady();
    if (const auto target = PlaylistCursor::previous(m_index.value_or(-1), int(m_sources.size()), m_loopMode))
        co_await seek(0, *target);
}

QCoro::Task<> GstMediaPlayer::setLoopMode(LoopMode mode)
{
    if (!m_ready)
        co_await whenReady();
    m_loopMode = mode;
    co_return;
}

QCoro::Task<> GstMediaPlayer::reshuffle()
{
    if (!m_ready)
        co_await whenReady();
    m_shuffleOrder.clear();
    for (int i = 0; i < m_sources.size(); ++i)
        m_shuffleOrder.insert(int(QRandomGenerator::global()->bounded(i + 1)), i);
    co_return;
}

QCoro::Task<> GstMediaPlayer::setSpeed(double speed)
{
    if (!m_ready)
        co_await whenReady();
    if (speed <= 0 || qFuzzyCompare(speed, m_speed))
        co_return;
    m_speed = speed;
    if (m_loaded && m_state != ProcessingState::Completed)
        seekInPipeline(position());
    publishEvent();
}

qint64 GstMediaPlayer::position() const
{
    if (m_stopped)
        return m_stoppedPositionMs;
    if (m_seekTargetMs)
        return *m_seekTargetMs;
    if (m_pendingSeekMs)
        return *m_pendingSeekMs;
    if (m_state == ProcessingState::Completed && m_duration)
        return *m_duration;
    if (!m_loaded || !m_playbin)
        return 0;
    gint64 ns = 0;
    if (!gst_element_query_position(m_playbin, GST_FORMAT_TIME, &ns) || ns < 0)
        return qMax<qint64>(0, m_lastPositionMs);
    return ns / kNsPerMs;
}

qint64 GstMediaPlayer::bufferedPosition() const
{
    if (!m_loaded || !m_duration)
        return position();
    return m_bufferPercent >= 100 ? *m_duration : position();
}

void GstMediaPlayer::queryDuration()
{
    gint64 ns = 0;
    std::optional<qint64> found;
    if (gst_element_query_duration(m_playbin, GST_FORMAT_TIME, &ns) && ns > 0)
        found = ns / kNsPerMs;
    if (found != m_duration) {
        m_duration = found;
        Q_EMIT durationChanged();
        publishEvent();
    }
}

void GstMediaPlayer::pollPosition()
{
    // A stream without a length header learns its duration only while playing.
    if (!m_duration && m_loaded)
        queryDuration();
    const qint64 now = position();
    // Set only when it changes: setting it restarts the timer.
    if (const int interval = pollIntervalAt(now); m_positionTimer.isActive() && interval != m_positionTimer.interval())
        m_positionTimer.setInterval(interval);
    if (now == m_lastPositionMs)
        return;
    m_lastPositionMs = now;
    Q_EMIT positionChanged(now);
}

int GstMediaPlayer::pollIntervalAt(qint64 positionMs) const
{
    if (m_positionShown)
        return kPositionReportMs;
    if (!m_duration)
        return kLengthSearchMs;
    const qint64 lastSecond = *m_duration / 1000 * 1000;
    // In wall-clock time at the speed; a coarse timer may fire 5 % late.
    const double untilLastSecond = double(lastSecond - positionMs) / m_speed * 0.9;
    return int(std::clamp(untilLastSecond - kPositionReportMs, double(kPositionReportMs), double(kUnshownReportMs)));
}

void GstMediaPlayer::setPositionShown(bool shown)
{
    if (m_positionShown == shown)
        return;
    m_positionShown = shown;
    // Shown again: the position of the moment at once, then at the shown rate.
    if (m_positionTimer.isActive())
        pollPosition();
}

void GstMediaPlayer::setProcessing(ProcessingState state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT playerStateChanged(playerState());
    publishEvent();
}

void GstMediaPlayer::setIndex(std::optional<int> index)
{
    if (m_index == index)
        return;
    m_index = index;
    Q_EMIT currentIndexChanged();
    publishEvent();
}

void GstMediaPlayer::publishEvent()
{
    Q_EMIT playbackEvent(currentEvent());
}
