/*
 * Loads and plays one video at a time through a QMediaPlayer, with the load exposed as a
 * coroutine. open() sets the source and then waits; onStatus() and onError() decide how the load
 * ended and hand the result to settle(), whose signal wakes open(). An error on an HTTP source
 * goes through describeAndFail() first, so open() keeps waiting until that text is ready. m_load
 * numbers the loads, so a late result can tell that a newer source has taken over.
 */
#include "service/player/QtVideoPlayer.h"

#include "base/AppZone.h"
#include "base/SignalWait.h"
#include "service/player/LoadErrorText.h"

#include <QMediaTimeRange>
#include <QNetworkAccessManager>

using namespace Qt::StringLiterals;

QtVideoPlayer::QtVideoPlayer(QObject *parent) : IVideoPlayer(parent)
{
    m_audio.setVolume(1.0F);
    m_player.setAudioOutput(&m_audio);
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, &QtVideoPlayer::onStatus);
    connect(&m_player, &QMediaPlayer::errorOccurred, this, &QtVideoPlayer::onError);
    connect(&m_player, &QMediaPlayer::positionChanged, this, &IVideoPlayer::changed);
    connect(&m_player, &QMediaPlayer::durationChanged, this, &IVideoPlayer::changed);
    connect(&m_player, &QMediaPlayer::playbackStateChanged, this, &IVideoPlayer::changed);
    connect(&m_player, &QMediaPlayer::bufferProgressChanged, this, &IVideoPlayer::changed);
    connect(&m_audio, &QAudioOutput::volumeChanged, this, &IVideoPlayer::changed);
}

QtVideoPlayer::~QtVideoPlayer()
{
    // stop() can emit state changes; without the disconnect they would reach this object while it
    // is being destroyed.
    disconnect(&m_player, nullptr, this, nullptr);
    m_player.stop();
}

QCoro::Task<> QtVideoPlayer::open(QUrl source)
{
    QPointer<QtVideoPlayer> self(this);
    const quint64 load = ++m_load;
    m_prepared = false;
    // Set before setSource(), which may report at once: settle() drops a result that arrives while
    // m_loading is false.
    m_loading = true;
    m_errorSeen = false;
    m_loadError.clear();
    m_player.setSource(source);
    Q_EMIT changed();
    // A page that is left while its video loads releases the player: the
    // wait then ends as well, and nothing of the player is touched after it.
    while (self && m_loading && load == m_load) {
        auto settled = signalOrGone(this, &QtVideoPlayer::loadSettled);
        co_await settled;
    }
    if (!self)
        throw VideoPlayerError("the player was released");
    if (load != m_load)
        throw VideoPlayerError("a newer source replaced this one");
    if (!m_loadError.isEmpty())
        throw VideoPlayerError(m_loadError.toStdString());
}

void QtVideoPlayer::onStatus(QMediaPlayer::MediaStatus status)
{
    // Prepared stays true through later buffering: the page then shows its
    // buffering spinner over the video instead of the loading view.
    if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) {
        // After an error a late status must not turn the load into a success, even while
        // describeAndFail() is still running.
        if (m_loading && !m_errorSeen) {
            m_prepared = true;
            settle(QString());
        }
    }
    Q_EMIT changed();
}

void QtVideoPlayer::onError(QMediaPlayer::Error error, const QString &text)
{
    if (error == QMediaPlayer::NoError || m_errorSeen)
        return;
    // GStreamer reports one failure from several elements: the first counts.
    m_errorSeen = true;
    m_prepared = false;
    // open() takes an empty error for success, so a failure that comes without text still needs
    // one, such as "Media error 1".
    const QString message = text.isEmpty() ? u"Media error %1"_s.arg(int(error)) : text;
    if (isHttpSource(m_player.source()))
        AppZone::spawn(describeAndFail(message, m_player.source(), m_load));
    else
        settle(message);
    Q_EMIT changed();
}

QCoro::Task<> QtVideoPlayer::describeAndFail(QString text, QUrl source, quint64 load)
{
    QPointer<QtVideoPlayer> self(this);
    if (!m_probe)
        m_probe = new QNetworkAccessManager(this);
    auto described = loadErrorWithStatus(m_probe, std::move(text), std::move(source));
    const QString full = co_await described;
    // A description that arrives after another open() would otherwise fail the newer load with the
    // older one's error.
    if (!self || load != m_load)
        co_return;
    settle(full);
}

void QtVideoPlayer::settle(const QString &error)
{
    if (!m_loading)
        return;
    // Cleared before the signal, since open() tests m_loading again when woken and would go back
    // to waiting.
    m_loading = false;
    m_loadError = error;
    Q_EMIT loadSettled();
}

QCoro::Task<> QtVideoPlayer::seek(qint64 positionMs)
{
    m_player.setPosition(positionMs);
    co_return;
}

QCoro::Task<> QtVideoPlayer::play()
{
    if (!m_prepared)
        throw VideoPlayerError("the video is not loaded");
    m_player.play();
    co_return;
}

QCoro::Task<> QtVideoPlayer::pause()
{
    m_player.pause();
    co_return;
}

void QtVideoPlayer::setMuted(bool muted)
{
    m_audio.setVolume(muted ? 0.0F : 1.0F);
}

void QtVideoPlayer::setVideoOutput(QObject *output)
{
    m_player.setVideoOutput(output);
}

qint64 QtVideoPlayer::bufferedPosition() const
{
    if (m_player.source().isLocalFile())
        return m_player.duration();
    // The buffered end never falls behind the playhead: with data up to 10000 ms and the position
    // at 12000 ms the result is 12000.
    const QMediaTimeRange range = m_player.bufferedTimeRange();
    return range.isEmpty() ? m_player.position() : std::max(range.latestTime(), m_player.position());
}

bool QtVideoPlayer::isBuffering() const
{
    const QMediaPlayer::MediaStatus status = m_player.mediaStatus();
    return m_prepared && (status == QMediaPlayer::BufferingMedia || status == QMediaPlayer::StalledMedia);
}
