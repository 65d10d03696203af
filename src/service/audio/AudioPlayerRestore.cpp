// The audio service's restore of the last heard episode from the server's
// play history: queue, current item and a paused, loaded source.
#include "base/AppError.h"
#include "base/LogUtils.h"
#include "bean/AlbumEpisodesBean.h"
#include "bean/PlayHistoryBean.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "net/AppNet.h"
#include "repository/PlayHistoryRepository.h"
#include "service/audio/AudioPlayerService.h"
#include "utils/AppUtils.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
// Brings back the last heard episode by asking the server for the newest history record, then for
// its album's episodes, and loading the result as the queue at the saved second. A kept position
// is sent before the history is read, and is itself restored if the server was missed. The waits
// along the way let other work run, so a restore carries a RestoreTurn with the restore and switch
// generations it began with and gives way when either has moved on. The outcome passes between
// steps through m_restoreMissedServer, which separates an unheard server from an empty history.
enum class Answer { object, invalid };

// A failure that says nothing about the listener's history: the server was
// not heard, or was not itself.
bool serverMissed(const NetResult &answer)
{
    if (answer.ok())
        return false;
    // A BadResponse with status 404 is a real answer and gives false, one with 503 gives true.
    // Every other error kind gives true whatever its status code.
    const NetError &error = answer.error();
    return error.kind != NetErrorKind::BadResponse || error.statusCode >= 500;
}

// A missing or failed answer ends the restore quietly; an answer of another
// shape is an error of the fetch.
Answer classify(const NetResult &answer)
{
    if (!answer.ok() || answer.isAbsent())
        return Answer::invalid;
    // The exception ends in the handler of restoreFromServer, which then counts the server as
    // missed, unlike the quiet invalid answer above.
    if (!answer.json().isObject())
        throw AppError(u"unexpected answer: not a JSON object"_s);
    return Answer::object;
}

// Missing items, or items that are not an array, give an empty list. Elements that are not objects
// are left out, so positions in the result may differ from those in the answer.
template<typename Bean>
QList<Bean> itemsOf(const QJsonObject &object)
{
    QList<Bean> beans;
    const QJsonValue items = object.value("items"_L1);
    if (!items.isArray())
        return beans;
    for (const QJsonValue &element : items.toArray()) {
        if (element.isObject())
            beans << Bean::fromJson(element.toObject());
    }
    return beans;
}

// Makes a missing value and an empty one look alike, so callers need just one isEmpty test.
QString filled(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

// The query for the log, with the device id masked as the repository does.
QString paramsText(const QueryParams &params)
{
    QStringList pairs = QString::fromUtf8(params.encoded()).split(u'&');
    for (QString &pair : pairs) {
        if (pair.startsWith(u"deviceId="_s))
            pair = u"deviceId=***"_s;
    }
    return pairs.join(u'&');
}
} // namespace

QCoro::Task<> AudioPlayerService::restorePlayHistoryAfterLogin()
{
    logPrint(u"🎵 restorePlayHistoryAfterLogin called - reloading play history after login"_s);
    // What the player holds was the identity before (the device's episode
    // restored after a sign-out): playing it would report into this
    // listener's history, who may have none of their own.
    if (!controlsGone() && (currentMediaItem() || !queue().isEmpty())) {
        // Guards the wait below, during which the service may be deleted; the restore that follows
        // is a member call and needs it alive.
        QPointer<AudioPlayerService> self(this);
        co_await emptyForSignOut();
        if (!self)
            co_return;
    }
    co_await restoreFromServerPlayHistory();
}

QCoro::Task<> AudioPlayerService::restoreFromServerPlayHistory()
{
    if (controlsGone())
        co_return;
    QPointer<AudioPlayerService> self(this);
    // A play the listener starts while the server's answer is on its way is
    // newer than the history: the restore then gives way to it.
    const RestoreTurn turn{++m_restoreGeneration, m_switchGeneration};
    // Cleared for this run, so that a miss noted by an earlier restore cannot lead to the kept
    // position being used after a good answer.
    m_restoreMissedServer = false;
    logPrint(u"🎵 restoreFromServerPlayHistory: START"_s);
    // A second kept while the server was away goes first: the history read
    // next then holds it.
    co_await sendKeptPosition();
    // The pointer is tested first because the other checks read members of the service.
    if (!self || controlsGone())
        co_return;
    if (restoreGivesWay(turn))
        co_return;
    co_await restoreFromServer(turn);
    // The kept position is a fallback for a missed server only. An empty history leaves the flag
    // false and ends here with nothing restored.
    if (!self || restoreOvertaken(turn) || !m_restoreMissedServer || controlsGone())
        co_return;
    co_await restoreKeptPosition(turn);
}

// The silent form of the test in restoreGivesWay. For a turn holding restore 4 and switches 7, a
// second restore raises the counter to 5 and the first one is overtaken.
bool AudioPlayerService::restoreOvertaken(RestoreTurn turn) const
{
    return turn.restore != m_restoreGeneration || turn.switches != m_switchGeneration;
}

// Same condition as restoreOvertaken, but it logs which of the two counters moved. A newer restore
// is named first if both did.
bool AudioPlayerService::restoreGivesWay(RestoreTurn turn) const
{
    if (turn.restore != m_restoreGeneration) {
        // Overlapping restores (start-up and sign-in): the newer identity's history wins.
        logPrint(u"🎵 A newer restore is running, dropping this one"_s);
        return true;
    }
    if (turn.switches != m_switchGeneration) {
        logPrint(u"🎵 The listener chose what to play during the restore, dropping it"_s);
        return true;
    }
    return false;
}

// Has no result of its own and lets no failure of the requests or the load out: the caller learns
// from m_restoreMissedServer whether to fall back to the kept position.
QCoro::Task<> AudioPlayerService::restoreFromServer(RestoreTurn turn)
{
    QPointer<AudioPlayerService> self(this);
    try {
        // Being offline counts as a missed server and opens the way to the kept position. Having
        // no id at all, tested below, does not.
        if (!networkConnectedNow()) {
            logPrint(u"🎵 No network connection available"_s);
            m_restoreMissedServer = true;
            co_return;
        }
        logPrint(u"🎵 Network available, fetching play history from server..."_s);
        const QString userId = UserData::instance().getStringValue(PrefKeys::id);
        const QString deviceId = UserData::instance().getStringValue(PrefKeys::myDefId);
        if (userId.isEmpty() && deviceId.isEmpty()) {
            logPrint(u"🎵 No user ID or device ID available"_s);
            co_return;
        }
    } catch (...) {
        logPrint(u"🎵 Failed to restore from server: "_s + describeException(std::current_exception()));
        co_return;
    }

    // The exception is carried out of the handler and dealt with after the block, where the
    // service is tested before its flag is written.
    std::exception_ptr failure;
    try {
        // Asks for a single record, since only the first one is restored.
        QueryParams params{{u"MaxResultCount"_s, 1}, {u"SkipCount"_s, 0}, {u"EpisodeType"_s, 1}};
        if (const auto device = PlayHistoryRepository::requestDeviceId())
            params.add(u"deviceId"_s, *device);
        logPrint(u"🎵 Fetching play history with params: "_s + paramsText(params));
        auto historyTask = AppNet::instance().get(u"/api/podcast-management/play-history/flutter"_s, params);
        const NetResult historyAnswer = co_await std::move(historyTask);
        if (!self)
            co_return;
        // Noted before the answer is classified, because an invalid answer returns at once and the
        // caller still needs to know the reason.
        m_restoreMissedServer = serverMissed(historyAnswer);
        if (classify(historyAnswer) == Answer::invalid) {
            logPrint(u"🎵 Invalid response from play history API"_s);
            co_return;
        }
        const QList<PlayHistoryBean> records = itemsOf<PlayHistoryBean>(historyAnswer.json().toObject());
        if (records.isEmpty()) {
            logPrint(u"🎵 No play history found"_s);
            co_return;
        }
        const PlayHistoryBean first = records.first();
        logPrint(u"🎵 Found play history: albumId="_s + filled(first.albumId) + u", episodeId="_s
                 + filled(first.episodeId));
        // Without an episode id there is nothing to look for in the album, so the restore stops
        // before the second request.
        if (!first.episodeId) {
            logPrint(u"🎵 Invalid play history data - episodeId is null"_s);
            co_return;
        }

        QList<MediaItem> items;
        // An index into items, not into the server's records. It stays empty when the episode is
        // not found, and nothing is then loaded.
        std::optional<int> target;
        const QString albumId = filled(first.albumId);
        if (!albumId.isEmpty()) {
            logPrint(u"🎵 AlbumId found, loading album episodes..."_s);
            const QueryParams albumParams{{u"albumId"_s, albumId}, {u"MaxResultCount"_s, 30}, {u"SkipCount"_s, 0}};
            auto albumTask = AppNet::instance().get(u"/api/podcast-management/album-episode/flutter"_s, albumParams);
            const NetResult albumAnswer = co_await std::move(albumTask);
            if (!self)
                co_return;
            // Replaces the verdict of the first request: a history that was read but whose album
            // could not be fetched still counts as a missed server.
            m_restoreMissedServer = serverMissed(albumAnswer);
            if (classify(albumAnswer) == Answer::invalid) {
                logPrint(u"🎵 Invalid response from episode list API"_s);
                co_return;
            }
            QList<AudioBean> episodes;
            for (const AlbumEpisodesBean &record : itemsOf<AlbumEpisodesBean>(albumAnswer.json().toObject())) {
                if (!record.episode)
                    continue;
                // Works on a copy of the episode. The ids and names on the surrounding record win
                // over the episode's own, but only where they are not empty.
                AudioBean episode = *record.episode;
                if (!filled(record.episodeId).isEmpty())
                    episode.id = record.episodeId;
                if (!filled(record.albumId).isEmpty())
                    episode.albumId = record.albumId;
                if (!filled(record.albumName).isEmpty())
                    episode.albumName = record.albumName;
                if (!filled(record.podcastName).isEmpty()) {
                    // The podcast is created if need be, so that its name has a place to go. One
                    // without an id leaves the episode's podcastId as it was.
                    if (!episode.podcast)
                        episode.podcast = PodcastBean{};
                    episode.podcast->name = record.podcastName;
                    if (!filled(episode.podcast->id).isEmpty())
                        episode.podcastId = episode.podcast->id;
                }
                episodes << episode;
            }
            if (episodes.isEmpty()) {
                logPrint(u"🎵 No episodes found for album"_s);
                co_return;
            }
            logPrint(u"🎵 Found "_s + QString::number(episodes.size()) + u" episodes from album"_s);
            for (int i = 0; i < episodes.size(); ++i) {
                AudioBean episode = episodes.at(i);
                const QString description = episode.nameValue() + u", duration: "_s
                                            + QString::number(episode.duration) + u"s"_s;
                // The history's episode id is known to be set here, so an episode without an id
                // cannot match. If the id occurs twice, the later index is kept.
                const bool isTarget = episode.id == first.episodeId;
                if (isTarget) {
                    logPrint(u"🎵 Found target episode at index "_s + QString::number(i) + u": "_s + description);
                    target = i;
                }
                if (i < 3)
                    logPrint(u"🎵 Episode["_s + QString::number(i) + u"] - name: "_s + description);
                // Takes the album id of the history record, so the whole queue carries the album
                // that was asked for.
                episode.albumId = first.albumId;
                const MediaItem item = AppUtils::convertAudioBeanToMediaItemBean(episode);
                items << item;
                if (isTarget)
                    logPrint(u"🎵 Target media item duration: "_s + QString::number(item.duration) + u"s"_s);
            }
        } else {
            logPrint(u"🎵 No albumId, using episodes from play history..."_s);
            for (const PlayHistoryBean &record : records) {
                if (!record.episode)
                    continue;
                // Taken before the item is appended, so the current size is the index it is about
                // to get: with two items in the list the target becomes 2. Records without an
                // episode are skipped and do not shift it.
                if (record.episodeId == first.episodeId)
                    target = int(items.size());
                AudioBean episode = *record.episode;
                episode.albumId = record.albumId;
                episode.currentDuration = record.currentDuration;
                items << AppUtils::convertAudioBeanToMediaItemBean(episode);
            }
            logPrint(u"🎵 Built playlist from "_s + QString::number(items.size()) + u" play history episodes"_s);
        }
        if (items.isEmpty() || !target)
            co_return;
        // The last test before the player is touched: up to here the restore has only read, so
        // dropping it leaves the listener's queue as it was.
        if (restoreGivesWay(turn))
            co_return;

        const bool restored = co_await loadRestored(std::move(items), *target,
                                                    first.currentDuration < 1 ? 0 : first.currentDuration, turn);
        if (restored)
            logPrint(u"🎵 Play history restored successfully"_s);
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever was thrown above counts as a missed server, including an answer of the wrong shape,
    // so the caller may still use the kept position.
    if (failure) {
        logPrint(u"🎵 Error fetching play history from server: "_s + describeException(failure));
        if (self)
            m_restoreMissedServer = true;
    }
}

// Expects target to be a valid index into items and seconds not to be negative. Returns true once
// the restored item has been published as current, and false when the service is gone or the
// restore was overtaken.
QCoro::Task<bool> AudioPlayerService::loadRestored(QList<MediaItem> items, int target, qint64 seconds,
                                                   RestoreTurn turn)
{
    QPointer<AudioPlayerService> self(this);
    // Listening since the last report would be lost by the loader's clean stop.
    if (m_playbackStateSubject.value().playing) {
        co_await stopCurrentAndSaveProgress();
        // The stop waits for the player, so the turn is tested again before the queue is replaced.
        if (!self || restoreOvertaken(turn) || controlsGone())
            co_return false;
    }
    // The restored item replaces whatever was current: a completion or a
    // load of the item before it no longer acts.
    const quint64 switchGeneration = beginListenerSwitch();
    // Done before publishing, so the queue and the source list below are built from the same
    // items.
    items = withDownloadSources(std::move(items));
    publishQueue(items);

    logPrint(u"🎵 Setting audio source for restored playlist..."_s);
    QList<QUrl> sources;
    for (const MediaItem &item : std::as_const(items)) {
        // One source is added per item in the same order, which lets target index both lists.
        // Without a downloaded file the item's id itself serves as the address.
        const QUrl file = switchSourceFor(item.id); // a downloaded file by its file address
        sources << (file.isEmpty() ? QUrl(item.id) : file);
    }
    // The first play after a restore at a saved second is a resume: no
    // 0-second start record may overwrite the saved position.
    if (seconds > 0)
        setSkipPlayStartSaving();
    else
        clearSkipPlayStartSaving();
    bool loaded = false;
    try {
        // The loader takes milliseconds: a saved second of 95 is passed as 95000.
        auto loadTask = safeSetAudioSource(sources, target, seconds * 1000);
        co_await std::move(loadTask);
        loaded = true;
        logPrint(u"🎵 Audio source set successfully, index: "_s + QString::number(target) + u", position: "_s
                 + QString::number(seconds) + u"s"_s);
    } catch (...) {
        logPrint(u"🎵 Error setting audio source: "_s + describeException(std::current_exception()));
    }
    // Nothing was loaded to resume: the next play is a start of its own.
    if (self && !loaded && switchGeneration == m_switchGeneration)
        clearSkipPlayStartSaving();
    if (!self)
        co_return false;
    // Compares the generation this load took for itself, not turn.switches, which was noted before
    // beginListenerSwitch was called.
    if (switchGeneration != m_switchGeneration || turn.restore != m_restoreGeneration) {
        logPrint(u"🎵 The listener or a newer restore moved on during the load, dropping this one"_s);
        co_return false;
    }
    // Published after the load and the test above, so a choice the listener made meanwhile is not
    // replaced by the restored item.
    publishMediaItem(items.at(target));
    logPrint(u"🎵 Restored current item: "_s + items.at(target).title);
    co_return true;
}
