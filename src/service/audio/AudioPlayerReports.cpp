// The audio service's progress reports to the server and the detection of a
// playback start.
#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "repository/PlayHistoryRepository.h"
#include "service/audio/AudioPlayerService.h"
#include "service/audio/KeptPosition.h"
#include "service/identity/DeviceIdentity.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {
// Turns playback into reports of the second reached in an episode and works out when a play
// begins. A report runs from savePlayHistoryForAudio or stopCurrentAndSaveProgress through
// reportBody to sendReport, which adds a device id when no user is signed in and confirms the
// second with KeptPosition after the answer. Starts come from detectPlaybackStart, which compares
// a player state with the one before it and spawns savePlayStart, a report of second 0. The
// isUpdate flag keeps savePlayHistoryForAudio from overlapping itself, while the m_lastSaved
// fields keep repeated stops from reporting the same stretch twice.
QString extraText(const MediaItem &item, const QString &key)
{
    const QVariant value = item.extras.value(key);
    return value.isNull() ? QString(u""_s) : value.toString();
}
} // namespace

// The episode id goes in even when it is empty, so callers test it before sending. The album id is
// left out altogether when empty.
QVariantMap AudioPlayerService::reportBody(const MediaItem &item, qint64 seconds)
{
    QVariantMap body{{u"episodeId"_s, extraText(item, MediaItemKeys::playingEpisodeId)},
                     {u"currentDuration"_s, seconds}};
    const QString albumId = extraText(item, MediaItemKeys::playingAlbumId);
    if (!albumId.isEmpty())
        body.insert(u"albumId"_s, albumId);
    return body;
}

QCoro::Task<> AudioPlayerService::sendReport(QVariantMap body)
{
    // The device's record is settled once the server has this second.
    const QString episodeId = body.value(u"episodeId"_s).toString();
    // Read out before the body is moved into the request, because the confirmation after the
    // answer still needs both values.
    const qint64 seconds = body.value(u"currentDuration"_s).toLongLong();
    // A device without a signed-in user is known by its stored device id.
    const QString userId = UserData::instance().getStringValue(PrefKeys::id);
    QString deviceId = UserData::instance().getStringValue(PrefKeys::myDefId);
    // A test's sender stands in for the server and needs no id.
    if (m_reportSender) {
        if (userId.isEmpty() && !deviceId.isEmpty())
            body.insert(u"deviceId"_s, deviceId);
        co_await m_reportSender(std::move(body));
        // Reached only when the sender returns normally; if it throws, the second stays
        // unconfirmed and the exception goes to the caller.
        KeptPosition::confirm(episodeId, seconds);
        co_return;
    }
    // Without either id the report would be refused and the history stay
    // empty. The service may be deleted while the id is asked for: nothing
    // after this wait touches it.
    if (userId.isEmpty() && deviceId.isEmpty())
        deviceId = co_await DeviceIdentity::instance().ensure();
    // Covers an id that was already stored as well as one just obtained by the wait above. With a
    // signed-in user the device id stays out of the body.
    if (userId.isEmpty() && !deviceId.isEmpty())
        body.insert(u"deviceId"_s, deviceId);
    // An answer without an episode id does not count as stored, so the kept second is not
    // confirmed on it.
    const PlayHistoryBean stored = co_await PlayHistoryRepository{}.addOneAudioPlayHistory(std::move(body));
    if (stored.episodeId)
        KeptPosition::confirm(episodeId, seconds);
}

QCoro::Task<> AudioPlayerService::savePlayHistoryForAudio(MediaItem item, qint64 positionMs)
{
    if (m_reportRoutineForTest) {
        co_await m_reportRoutineForTest(std::move(item), positionMs);
        co_return;
    }
    // A save that arrives during another is dropped, not queued. There is no wait between this
    // test and setting the flag below, so two calls on the same thread cannot both get past it.
    if (isUpdate) {
        logPrint(u"Play history save already in progress, skipping"_s);
        co_return;
    }
    // Whole seconds, rounded down: a position of 61999 ms is reported as 61.
    const qint64 seconds = positionMs / 1000;
    logPrint(u"📝 === SAVE PLAY HISTORY ==="_s);
    logPrint(u"📝 Audio: "_s + item.title);
    logPrint(u"📝 Duration to save: "_s + QString::number(seconds) + u"s"_s);
    logPrint(u"📝 Current actual position: "_s + QString::number(currentPosition() / 1000) + u"s"_s);
    logPrint(u"📝 Audio total duration: "_s + QString::number(item.duration) + u"s"_s);
    logPrint(u"📝 ======================="_s);
    // The service can be deleted while the report is on its way (a quit, a
    // test's reset); what follows the answer then touches nothing of it.
    const QPointer<AudioPlayerService> self(this);
    isUpdate = true;
    // Failures are logged and go no further, so the flags below are reset after a failed report
    // too and the next save is not blocked.
    try {
        const QString episodeId = extraText(item, MediaItemKeys::playingEpisodeId);
        const QString albumId = extraText(item, MediaItemKeys::playingAlbumId);
        // Without an episode id nothing is sent, but control still runs on to the reset of the
        // flags.
        if (episodeId.isEmpty()) {
            logPrint(u"Episode ID is empty, cannot save play history"_s);
        } else {
            logPrint(u"Saving play history: "_s + item.title + u", episodeId: "_s + episodeId + u", duration: "_s
                     + QString::number(seconds) + u"s"_s);
            logPrint(u"Album id for play history: \""_s + albumId + u"\""_s);
            const QVariantMap body = reportBody(item, seconds);
            logPrint(u"Final params for play history: "_s + QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(body)).toJson(QJsonDocument::Compact)));
            co_await sendReport(body);
            logPrint(u"Play history saved successfully for "_s + episodeId + u": "_s + QString::number(seconds)
                     + u"s with albumId: \""_s + albumId + u"\""_s);
        }
    } catch (...) {
        logPrint(u"Error saving play history for audio: "_s + describeException(std::current_exception()));
    }
    // This must come before the member writes below: after the wait, this may point to a deleted
    // service.
    if (!self) {
        logPrint(u"Audio service gone while its play history was saved"_s);
        co_return;
    }
    isUpdate = false;
    m_reportHold = false;
    logPrint(u"Reset isUpdate flag to false"_s);
}

// Uses the ordinary save with position 0, so it is also dropped while another save is in progress.
QCoro::Task<> AudioPlayerService::savePlayStart(MediaItem item)
{
    logPrint(u"Saving play start record for: "_s + item.title);
    co_await savePlayHistoryForAudio(std::move(item), 0);
}

// Sends the second reached without waiting for the answer, then waits for the player to stop. When
// nothing is playing or there is no current item, it returns without touching the player.
QCoro::Task<> AudioPlayerService::stopCurrentAndSaveProgress()
{
    const auto item = currentMediaItem();
    if (!m_playbackStateSubject.value().playing || !item)
        co_return;
    const qint64 seconds = currentPosition() / 1000;
    logPrint(u"Stopping current audio and saving progress: "_s + item->title + u", duration: "_s
             + QString::number(seconds) + u"s"_s);
    // A stop within the first second sends no report.
    if (seconds > 0) {
        try {
            const QString id = extraText(*item, MediaItemKeys::playingEpisodeId);
            const qint64 now = m_clock->nowMs();
            // Any one of the three conditions is enough. After a save at second 100, a stop of the
            // same episode at second 102 and 2000 ms later is skipped, since the difference is not
            // above 2 and the time is below 3000. Second 103, or a gap of 3000 ms, would report.
            const bool report = id != m_lastSavedEpisodeId || qAbs(seconds - m_lastSavedPositionSeconds) > 2
                                || now - m_lastSaveTimeMs >= 3000;
            if (!report) {
                logPrint(u"🔧 Skipping duplicate save request for same episode: "_s + id + u", duration: "_s
                         + QString::number(seconds) + u"s (last save: "_s + QString::number(now - m_lastSaveTimeMs)
                         + u"ms ago)"_s);
            } else {
                logPrint(u"🔧 Force saving play progress due to audio switch..."_s);
                // Noted before the report is sent, so a second stop right behind this one is
                // already seen as a duplicate.
                m_lastSavedEpisodeId = id;
                m_lastSavedPositionSeconds = seconds;
                m_lastSaveTimeMs = now;
                // Goes straight to sendReport and not through savePlayHistoryForAudio, so a
                // periodic save that holds isUpdate cannot cause this last second to be dropped.
                if (!id.isEmpty()) {
                    // Not awaited: the stop must not wait for the server.
                    auto forced = [](QPointer<AudioPlayerService> self, QVariantMap body, qint64 s) -> QCoro::Task<> {
                        // Nobody awaits this coroutine, so its exceptions are caught and logged
                        // inside it.
                        try {
                            if (self)
                                co_await self->sendReport(std::move(body));
                            logPrint(u"🔧 Forced play progress saved successfully: "_s + QString::number(s) + u"s"_s);
                        } catch (...) {
                            logPrint(u"🔧 Error in forced play progress save: "_s
                                     + describeException(std::current_exception()));
                        }
                    };
                    // The lambda captures nothing and takes its values as parameters. Those live
                    // in the coroutine's frame, whereas captures would be lost with the lambda
                    // object when this block ends.
                    AppZone::spawn(forced(QPointer<AudioPlayerService>(this), reportBody(*item, seconds), seconds));
                }
            }
        } catch (...) {
            logPrint(u"🔧 Error preparing forced play progress save: "_s + describeException(std::current_exception()));
        }
    }
    // An error while stopping is logged and not passed on, so the caller carries on as after a
    // normal stop.
    try {
        if (m_audioPlayer)
            co_await m_audioPlayer->stop();
        logPrint(u"Current audio stopped successfully"_s);
    } catch (...) {
        logPrint(u"Error stopping current audio: "_s + describeException(std::current_exception()));
    }
}

void AudioPlayerService::detectPlaybackStart(const PlayerState &state)
{
    const auto item = currentMediaItem();
    // Acts only on the change from not playing to playing. Repeated playing states do nothing, and
    // a change seen without a current item is used up, because the previous state is updated below
    // regardless.
    if (!m_previousPlaying && state.playing && item) {
        const bool same = m_lastStartRecordedItem && sameEpisode(*item, *m_lastStartRecordedItem);
        // The same episode starting again is a resume unless m_forceSavePlayStart marks it as a
        // restart.
        if (same && !m_forceSavePlayStart) {
            logPrint(u"Detected resume from pause for: "_s + item->title + u", skipping start record"_s);
        } else {
            if (m_skipPlayStartSaving) {
                logPrint(u"Skipping play start record saving due to historical position resume for: "_s + item->title);
                // The flag is not cleared here at once but through the delayed reset, so another
                // start before then still finds it set.
                clearSkipPlayStartSavingLater(m_skipFlagGeneration, u"Reset _skipPlayStartSaving flag after delay"_s);
            } else {
                logPrint((same ? u"Detected RESTART of same audio, saving play start record for: "_s
                               : u"Detected NEW audio playback start, saving play start record for: "_s)
                         + item->title);
                auto record = [](QPointer<AudioPlayerService> self, MediaItem item) -> QCoro::Task<> {
                    try {
                        if (self)
                            co_await self->savePlayStart(std::move(item));
                    } catch (...) {
                        logPrint(u"Error saving play start record: "_s + describeException(std::current_exception()));
                    }
                };
                AppZone::spawn(record(QPointer<AudioPlayerService>(this), *item));
            }
            // Remembered even when the record was skipped, so a later pause and resume of the
            // restored episode is not taken for a new start.
            m_lastStartRecordedItem = item;
            m_forceSavePlayStart = false;
        }
    }
    m_previousPlaying = state.playing;
}
