// The audio service's queue: item switches, new queues, emptying, lookups.
#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "service/audio/AudioLogText.h"
#include "service/audio/AudioPlayerService.h"
#include "service/audio/ServiceSleep.h"
#include "service/download/DownloadPaths.h"
#include "utils/AppUtils.h"

#include <QFileInfo>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;
using AudioLogText::errorText;
using AudioLogText::secondsText;

namespace {

// Rethrows the stored exception to learn its type, which an exception_ptr does not show, so error
// must not be null. Both callers use the answer to leave out the toast for an interruption.
bool isInterruption(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PlayerException &e) {
        return e.error().kind == PlayerError::Kind::Interrupted;
    } catch (...) {
        return false;
    }
}

// A downloaded file: an absolute path to an existing regular file inside the
// app's own download folders. Ids also come from the server, so no other
// local path is ever opened.
bool isDownloadedFile(const QString &id)
{
    const QFileInfo info(id);
    return info.isAbsolute() && info.isFile() && DownloadPaths::isInsideDownloadFolders(id);
}

} // namespace

// An address needs the scheme http or https, in whatever case, and a host. A path such as
// "/music/a.mp3" has no scheme and fails, and what fails here is treated as a local file by
// playMediaItemWithCurrentDuration.
bool AudioPlayerService::isNetworkId(const QString &id)
{
    const QUrl url(id);
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty();
}

// The disk is asked on each call, so a file deleted since the last one gives the empty address.
// sourcesOf keeps that empty entry, which leaves one source per queue entry and the indexes of
// both lists equal.
QUrl AudioPlayerService::switchSourceFor(const QString &id)
{
    if (isNetworkId(id))
        return QUrl(id);
    if (isDownloadedFile(id))
        return QUrl::fromLocalFile(id);
    return QUrl(); // refused by the player as an unsupported source
}

// Returns without waiting for the playback: the spawned coroutine runs on its own and logs its
// failures itself.
void AudioPlayerService::playMediaItem(MediaItem item)
{
    AppZone::spawn(playMediaItemWithCurrentDuration(std::move(item)));
}

// Each setting gets a new number for the caller to hand to the delayed clear. With the flag set as
// 4 and then again as 5, the clear that belongs to 4 finds 5 and leaves the flag standing.
quint64 AudioPlayerService::setSkipPlayStartSaving()
{
    m_skipPlayStartSaving = true;
    return ++m_skipFlagGeneration;
}

// Leaves the flag up for another 500 ms before dropping it. The service may be gone by then, hence
// the guarded pointer in the timer.
void AudioPlayerService::clearSkipPlayStartSavingLater(quint64 generation, const QString &logLine)
{
    QPointer<AudioPlayerService> self(this);
    m_clock->startTimer(500, [self, generation, logLine] {
        // A newer operation set the flag meanwhile: its own clear owns it.
        if (!self || self->m_skipFlagGeneration != generation)
            return;
        self->m_skipPlayStartSaving = false;
        logPrint(logLine);
    });
}

void AudioPlayerService::clearSkipPlayStartSaving()
{
    m_skipPlayStartSaving = false;
    ++m_skipFlagGeneration; // a delayed clear still pending has nothing left to do
}

// For a switch that ends without playing: a flag left up would act on the next start instead.
void AudioPlayerService::clearSwitchFlags()
{
    m_isManualMediaItemSetting = false;
    m_skipPlayStartSaving = false;
    m_forceSavePlayStart = false;
}

// Changes the queue for the subject, the session and the open pages together. The player's sources
// and the current item are not touched, so a caller that needs them to match the new queue sets
// them itself.
void AudioPlayerService::setQueueInPlace(QList<MediaItem> items)
{
    m_queueSubject.replaceSilently(std::move(items));
    m_session->setQueue(m_queueSubject.value());
    Q_EMIT queueChanged(); // an open queue sheet redraws
}

// Plays one item, from currentDurationMs if that is above zero. An episode that already sounds is
// left alone or only moved to the position. Otherwise the playing audio is saved and stopped, the
// item is published and found or inserted in the queue, and the whole queue is loaded with the
// player set to that item. tagIndex counts only for an episode not yet queued. Failures inside the
// try block are logged and not passed on to the caller.
QCoro::Task<> AudioPlayerService::playMediaItemWithCurrentDuration(MediaItem item, qint64 currentDurationMs,
                                                                  int tagIndex)
{
    if (controlsGone())
        co_return;
    QPointer<AudioPlayerService> self(this);
    // Taken before the first wait and compared again after the load, which is how this switch
    // learns that a newer one has passed it over.
    const quint64 switchGeneration = beginListenerSwitch();
    const QString episodeId = episodeIdOf(item);
    // A downloaded episode plays from its file, whichever address was tapped.
    item = withDownloadSources({item}).constFirst();
    logPrint(u"=== playMediaItemWithCurrentDuration ENTRY ==="_s);
    logPrint(u"Item: "_s + item.title);
    logPrint(u"EpisodeId: "_s + episodeId);
    logPrint(u"Received currentDuration: "_s + secondsText(currentDurationMs) + u"s"_s);
    logPrint(u"tagIndex: "_s + QString::number(tagIndex));
    logPrint(u"Current player position before: "_s + secondsText(currentPosition()) + u"s"_s);
    logPrint(u"=================================================="_s);

    std::exception_ptr failure;
    try {
        // The same episode while playing: only seek. Not when it plays from
        // the network and the item asked for is its downloaded file: the file
        // plays from here on, where the stream was (the stream may be about
        // to fail, the server being away).
        // An item played to its end keeps the player's playing flag, but it
        // sounds no more: a tap on it plays it again.
        const auto current = currentMediaItem();
        const bool sounding = playsNow();
        const bool toDownloadedFile = current && current->id != item.id && !isNetworkId(item.id);
        // Only a request without a position takes over the stream's. With the stream at 95 s, a
        // request for 0 starts the file at 95 s, while one for 30000 ms starts it at 30 s.
        if (sounding && current && sameEpisode(*current, item) && toDownloadedFile && currentDurationMs <= 0) {
            currentDurationMs = currentPosition();
            logPrint(u"Same episode playing from the network, switching to its downloaded file at "_s
                     + secondsText(currentDurationMs) + u"s"_s);
        }
        if (sounding && current && sameEpisode(*current, item) && !toDownloadedFile) {
            if (currentDurationMs <= 0) {
                logPrint(u"Same episode already playing, skipping switch"_s);
                co_return;
            }
            logPrint(u"Same episode playing, seeking to historical position: "_s + secondsText(currentDurationMs)
                     + u"s"_s);
            // Raised before the seek, so that a jump to a saved position is not recorded as a new
            // start.
            const quint64 generation = setSkipPlayStartSaving();
            std::exception_ptr seekFailure;
            try {
                // Repeated after the waits, because the controls may have gone meanwhile. The
                // throw lands in seekFailure below.
                const auto ensurePlayer = [this] {
                    if (controlsGone())
                        throw AppError(u"player disposed"_s);
                };
                // Waits up to ten times 100 ms, about a second, for a ready player that knows its
                // duration. After the tenth attempt the seek is tried all the same.
                for (int attempt = 1; attempt <= 10; ++attempt) {
                    ensurePlayer();
                    if (m_audioPlayer->processingState() == ProcessingState::Ready && m_audioPlayer->duration())
                        break;
                    logPrint(u"Waiting for player to be ready for same episode seek, attempt "_s
                             + QString::number(attempt));
                    if (!co_await serviceSleep(m_clock, 100, this))
                        co_return;
                }
                logPrint(u"Executing seek for same episode to "_s + secondsText(currentDurationMs) + u"s..."_s);
                ensurePlayer();
                co_await m_audioPlayer->seek(currentDurationMs);
                if (!self)
                    co_return;
                if (!co_await serviceSleep(m_clock, 100, this))
                    co_return;
                ensurePlayer();
                const qint64 actual = m_audioPlayer->position();
                logPrint(u"Same episode seek completed - Target: "_s + secondsText(currentDurationMs)
                         + u"s, Actual: "_s + secondsText(actual) + u"s"_s);
                // Both sides are cut to whole seconds first. For a target of 90500 ms, a position
                // of 92900 ms gives 92 - 90 = 2 and is accepted, while 93000 ms gives 3 and leads
                // to one more seek. The second result is only logged.
                if (qAbs(actual / 1000 - currentDurationMs / 1000) > 2) {
                    logPrint(u"Same episode position mismatch detected, attempting corrective seek..."_s);
                    co_await m_audioPlayer->seek(currentDurationMs);
                    if (!self)
                        co_return;
                    if (!co_await serviceSleep(m_clock, 100, this))
                        co_return;
                    ensurePlayer();
                    logPrint(u"Same episode corrective seek result: "_s + secondsText(m_audioPlayer->position())
                             + u"s"_s);
                }
                logPrint(u"Same episode historical position seek process completed successfully"_s);
                clearSkipPlayStartSavingLater(generation, u"Reset _skipPlayStartSaving flag after same episode seek"_s);
            } catch (...) {
                seekFailure = std::current_exception();
            }
            if (!seekFailure || !self)
                co_return;
            // No return here: after a failed seek the method goes on below and loads the item anew
            // at the same position.
            logPrint(u"Error seeking to historical position for same episode: "_s + describeException(seekFailure));
            m_skipPlayStartSaving = false;
        }

        // Report and stop what plays now.
        if (m_playbackStateSubject.value().playing) {
            // Comes before the new item is published, while the current item is still the one that
            // has been playing.
            logPrint(u"Switching audio: stopping current audio and saving progress"_s);
            co_await stopCurrentAndSaveProgress();
        }

        // Flags for the switch and for the start record.
        m_isManualMediaItemSetting = true;
        // A start from the beginning forces the start record, a start at a saved position holds it
        // back.
        if (currentDurationMs <= 0) {
            // A resume flag left by an earlier restore or seek must not swallow
            // this episode's start record.
            clearSkipPlayStartSaving();
            m_forceSavePlayStart = true;
            logPrint(u"Set flag to force save play start record for new playback from beginning"_s);
        } else {
            setSkipPlayStartSaving();
            logPrint(u"Set flag to skip play start saving due to historical position: "_s
                     + secondsText(currentDurationMs) + u"s"_s);
        }

        // The item is current at once.
        publishMediaItem(item);
        logPrint(u"Published media item: "_s + item.title + u" ("_s + episodeId + u")"_s);
        const bool local = !isNetworkId(item.id);
        logPrint(u"Playing "_s + (local ? u"local"_s : u"remote"_s) + u" audio: "_s + item.title);

        // Find or insert in place.
        int targetIndex = findPlayTagInQueue(episodeId);
        // Only ids are exchanged, order and length stay, so the index found in the old queue is
        // also right for this list.
        QList<MediaItem> items = withDownloadSources(queue());
        if (items != queue())
            setQueueInPlace(items);
        if (targetIndex >= 0) {
            logPrint(u"Found target audio at existing queue index: "_s + QString::number(targetIndex));
            // The queued entry of this episode may be its network address
            // (loaded before it was downloaded): the item asked for now names
            // its own source, a downloaded file included, and that one plays.
            if (local && items.at(targetIndex).id != item.id) {
                logPrint(u"Queued entry replaced by the downloaded file: "_s + item.title);
                items[targetIndex] = item;
                setQueueInPlace(items);
            }
        } else {
            // An index equal to the size is valid and appends. In a queue of 3 entries, 0 to 3 are
            // used as given, while -1 or 4 put the item at the front.
            if (tagIndex < 0 || tagIndex > items.size()) {
                targetIndex = 0;
                logPrint(u"Inserted audio at beginning of queue"_s);
            } else {
                targetIndex = tagIndex;
                logPrint(u"Inserted audio at index "_s + QString::number(tagIndex));
            }
            items.insert(targetIndex, item);
            setQueueInPlace(items);
        }

        // The whole queue as the source list.
        const QList<QUrl> sources = sourcesOf(items);

        // A local item needs its downloaded file.
        if (local && !isDownloadedFile(item.id)) {
            // By now the item is published and queued, and it stays so; only the load and the
            // start are left out.
            logPrint(u"Local audio file not found: "_s + item.id);
            AppUtils::instance().showToast(u"音频文件不存在"_s);
            clearSwitchFlags();
            co_return;
        }

        // A duration of 0 is unknown, so a saved position is kept then.
        qint64 startMs = currentDurationMs;
        // The item's duration is in seconds, startMs in milliseconds: with a duration of 1800, a
        // start at 1800000 ms or later becomes 0.
        if (item.duration > 0 && startMs >= item.duration * 1000) {
            logPrint(u"Current duration exceeds total duration, reset to zero"_s);
            startMs = 0;
        }

        // Load.
        logPrint(u"Setting audio source with "_s + QString::number(sources.size()) + u" items, target index: "_s
                 + QString::number(targetIndex));
        std::exception_ptr loadFailure;
        try {
            // A start at 0 is passed as no position at all.
            co_await safeSetAudioSource(sources, targetIndex, startMs > 0 ? std::optional(startMs) : std::nullopt,
                                        switchGeneration);
            logPrint(u"Audio source set successfully"_s);
            if (!self || switchGeneration != m_switchGeneration || controlsGone()) {
                // Passed over by a newer tap while it loaded: it never plays,
                // so no start record overwrites its saved position.
                logPrint(u"A newer switch came during the load of "_s + item.title + u", not playing it"_s);
                // The switch flags stay as they are, since the newer switch may have set them for
                // itself.
                co_return;
            }
            publishMediaItem(item);
            logPrint(u"Published media item again: "_s + item.title);
            // Dropped only after the item has been published again, so the flag covers the whole
            // load.
            m_isManualMediaItemSetting = false;
        } catch (...) {
            loadFailure = std::current_exception();
        }
        if (loadFailure) {
            if (!self)
                co_return;
            logPrint(u"Error setting audio source: "_s + describeException(loadFailure));
            AppUtils::instance().showToast(u"设置音频源失败: "_s + listenerErrorText(errorText(loadFailure)));
            clearSwitchFlags();
            co_return;
        }

        // Play.
        co_await play();
        if (!self)
            co_return;
        logPrint(u"Audio playback started successfully at index "_s + QString::number(targetIndex));
        if (startMs > 0) {
            // This check only writes a log line and corrects nothing; the service may be gone when
            // it runs.
            m_clock->startTimer(500, [self, startMs] {
                if (self)
                    logPrint(u"🔍 Final position check - Expected: "_s + secondsText(startMs) + u"s, Actual: "_s
                             + secondsText(self->currentPosition()) + u"s"_s);
            });
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    logPrint(u"Error in playMediaItemWithCurrentDuration: "_s + describeException(failure));
    // The flags are cleared for each failure that gets here, also for those that are logged
    // without a toast.
    clearSwitchFlags();
    if (isInterruption(failure) || errorText(failure).contains(u"already exists"_s))
        logPrint(u"Non-fatal exception caught: "_s + describeException(failure) + u" - continuing..."_s);
    else
        AppUtils::instance().showToast(u"播放音频时出错: "_s + listenerErrorText(errorText(failure)));
}

// Replaces the whole queue and starts it at index. The playing audio is saved and stopped first,
// then the queue and its item are published before the load, so they can be shown while it runs.
// An empty list or an index outside it still replaces the queue, but nothing is loaded or played.
QCoro::Task<> AudioPlayerService::playNewQueue(QList<MediaItem> items, int index,
                                               std::optional<qint64> initialPositionMs)
{
    if (controlsGone())
        co_return;
    QPointer<AudioPlayerService> self(this);
    const quint64 switchGeneration = beginListenerSwitch();
    logPrint(u"Playing new queue with "_s + QString::number(items.size()) + u" items, initialIndex: "_s
             + QString::number(index) + u", initialPosition: "_s
             + (initialPositionMs ? secondsText(*initialPositionMs) : u"null"_s) + u"s"_s);
    std::exception_ptr failure;
    try {
        if (m_playbackStateSubject.value().playing) {
            logPrint(u"Playing new queue: stopping current audio and saving progress"_s);
            co_await stopCurrentAndSaveProgress();
        }
        // Exchanged before anything is published, so that the queue, the current item and the
        // sources name the same file or address.
        items = withDownloadSources(std::move(items));
        publishQueue(items);
        if (items.isEmpty() || index < 0 || index >= items.size())
            co_return;
        publishMediaItem(items.at(index));
        QList<QUrl> sources;
        // One source for each entry, in the same order, because index is used for both lists.
        for (const MediaItem &queued : std::as_const(items)) {
            // A downloaded file by its file address; any other id as it is
            // (the player refuses what it cannot open).
            const QUrl file = switchSourceFor(queued.id);
            sources << (file.isEmpty() ? QUrl(queued.id) : file);
        }
        // No position and a position of 0 are alike here: both count as a new start, and a skip
        // flag left from before is cleared so that the start can be recorded.
        const bool seekTo = initialPositionMs && *initialPositionMs > 0;
        quint64 generation = 0;
        if (seekTo) {
            generation = setSkipPlayStartSaving();
            logPrint(u"Set flag to skip play start saving due to historical position in playNewQueue: "_s
                     + secondsText(*initialPositionMs) + u"s"_s);
        } else {
            clearSkipPlayStartSaving();
        }
        co_await safeSetAudioSource(sources, index, initialPositionMs, switchGeneration);
        if (!self || switchGeneration != m_switchGeneration || controlsGone()) {
            logPrint(u"A newer switch came during the load of the new queue, not playing it"_s);
            co_return;
        }
        co_await play();
        // The 500 ms begin only after play() has returned, so the flag is still up during the
        // start itself.
        if (seekTo)
            clearSkipPlayStartSavingLater(generation, u"Reset _skipPlayStartSaving flag after album queue seek"_s);
        logPrint(u"New queue started successfully"_s);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    // The new queue and its item stay published after a failure; an interruption is logged but not
    // shown to the listener.
    logPrint(u"Error playing new queue: "_s + describeException(failure));
    if (!isInterruption(failure))
        AppUtils::instance().showToast(u"播放新队列失败: "_s + listenerErrorText(errorText(failure)));
}

// Empties the queue only; the current item and the player's sources are not changed here. Progress
// is saved first, while playing with a current item, and the wait for that comes before the
// clearing.
QCoro::Task<> AudioPlayerService::cleanPlayOldList()
{
    if (controlsGone())
        co_return;
    if (m_playbackStateSubject.value().playing && currentMediaItem()) {
        logPrint(u"🔧 cleanPlayOldList: Saving current play progress before clearing queue"_s);
        co_await stopCurrentAndSaveProgress();
    }
    setQueueInPlace({});
    logPrint(u"Play queue cleared"_s);
}

// Duplicates are not filtered out. If an episode is queued twice, findPlayTagInQueue gives the
// first of the two.
void AudioPlayerService::appendToQueueInPlace(const QList<MediaItem> &items)
{
    setQueueInPlace(queue() + items);
}

// Compares episode ids, not the addresses in MediaItem::id, so an episode is found whether it is
// queued as a stream or as its file. Returns -1 if there is none; an empty episodeId matches the
// first entry whose own is empty.
int AudioPlayerService::findPlayTagInQueue(const QString &episodeId) const
{
    const QList<MediaItem> items = queue();
    for (int i = 0; i < items.size(); ++i) {
        if (episodeIdOf(items.at(i)) == episodeId)
            return i;
    }
    return -1;
}

// Publishes the queue entry at the player's index, which is right only while the queue and the
// player's sources have the same order. Without a player or an index, or with one outside the
// queue, nothing is published.
QCoro::Task<> AudioPlayerService::addNewPlayingMediaItem()
{
    const auto index = m_audioPlayer ? m_audioPlayer->currentIndex() : std::nullopt;
    const QList<MediaItem> items = queue();
    if (index && *index >= 0 && *index < items.size())
        publishMediaItem(items.at(*index));
    co_return;
}

// Gives an index from 0 to count - 1, as the bound is exclusive: 0 to 4 for 5 entries. The current
// entry is not left out, so it may come up again. An empty queue has no valid index and throws.
int AudioPlayerService::getRandomIndex() const
{
    const int count = int(queue().size());
    if (count < 1)
        throw AppError(u"RangeError: the queue is empty"_s);
    // If m_randomSource is set, it decides in place of the global generator, and its number is
    // returned as it is.
    if (m_randomSource)
        return m_randomSource(count);
    return int(QRandomGenerator::global()->bounded(count));
}
