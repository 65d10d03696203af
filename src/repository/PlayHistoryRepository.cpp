/*
 * Reads, saves and deletes play-history entries for one of two identities: the signed-in user, or
 * the stored device id while nobody is signed in. The coroutines of the anonymous namespace send
 * through Repo::send, read the answer and catch their own exceptions; the class methods choose
 * path and identity and hand over to them. A caller builds its parameters with positionParams or
 * pageParams and passes the map back into the saving or listing method. The identity is read from
 * UserData at the moment of the call, so a sign-in between building the parameters and sending
 * them does not alter the map.
 */
#include "repository/PlayHistoryRepository.h"

#include "base/LogUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "repository/RepositorySupport.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

const QString kPlayHistoryRepository = u"PlayHistoryRepository"_s;

// Read afresh on every call, so a deletion started after a sign-out already takes the device
// route.
bool signedIn()
{
    return !UserData::instance().getStringValue(PrefKeys::id).isEmpty();
}

// The device id acts as the secret of an anonymous history: it never reaches
// the log, also not inside an answer (an entry's "ownerId").
QString withoutDeviceId(QString text)
{
    const QString device = UserData::instance().getStringValue(PrefKeys::myDefId);
    // Replacing an empty text would insert the stars before every character, so an unset device id
    // must skip the replacement.
    if (!device.isEmpty())
        text.replace(device, u"***"_s);
    return text;
}

void logUnexpected(const QString &method)
{
    logPrint(u"Unexpected response type or null data in "_s + method);
}

// The exception's text goes through withoutDeviceId because an error may quote the id it was sent
// with.
void logError(const QString &method, std::exception_ptr error)
{
    logPrint(u"Error in "_s + method + u": "_s + withoutDeviceId(describeException(error)));
}

// Called inside the try blocks below, so the throw lands in the same coroutine's catch: one log
// line and the empty result. A list where an object was due logs "expected a JSON object, got
// List".
[[noreturn]] void unexpectedShape(const QString &expected, const QJsonValue &found)
{
    throw AppError(u"expected "_s + expected + u", got "_s + Repo::jsonTypeName(found));
}

// The answer itself, or its "data" object where the server wraps it.
QJsonObject payload(const QJsonObject &answer, QLatin1StringView ownMember)
{
    const QJsonValue own = answer.value(ownMember);
    const QJsonValue data = answer.value("data"_L1);
    // The entry's own member wins: {"items":[],"data":{}} is read as it stands, while
    // {"data":{"items":[]}} is unwrapped. A null own member counts as missing. With neither
    // present the answer goes back unchanged, and the reader of the result decides what that
    // means.
    if ((own.isUndefined() || own.isNull()) && data.isObject())
        return data.toObject();
    return answer;
}

// An answer that cannot be read is a failure like one that never came; an
// empty one is an empty history.
QCoro::Task<RepoResult<QList<PlayHistoryBean>>> historyList(QString path, QVariantMap params)
{
    using Result = RepoResult<QList<PlayHistoryBean>>;
    const QString method = u"queryUsePlayEpisodeHistoryList"_s;
    try {
        const NetResult answer = co_await Repo::send({kPlayHistoryRepository, method}, RepoRequest::get(path, QueryParams::fromMap(params)));
        if (!answer.ok()) {
            logUnexpected(method);
            // The status is passed on only when an answer arrived, so 401 stays distinct from no
            // connection (0).
            co_return Result::failed(answer.failure(), answer.error().hasResponse ? answer.error().statusCode : 0);
        }
        // Must come before the shape check below, which would turn an absent answer into a failure
        // instead of an empty history.
        if (answer.isAbsent()) {
            logUnexpected(method);
            co_return Result::success({});
        }
        // This failure also raises the toast, unlike the shape error below, which is only logged.
        if (answer.isText())
            co_return Result::failed(Repo::notJsonFailure({kPlayHistoryRepository, method}, answer));
        if (!answer.json().isObject())
            unexpectedShape(u"a JSON object"_s, answer.json());
        co_return Result::success(listOf<PlayHistoryBean>(payload(answer.json().toObject(), "items"_L1)));
    } catch (...) {
        logError(method, std::current_exception());
    }
    // Reached only after an exception, since the try block returns or throws on every path. The
    // failure carries the method name as its message and status 0.
    co_return Result::failed(NetResponse{false, method});
}

// A failed request, an absent answer and an unreadable one all end in the same default bean, so
// the caller cannot tell them apart; only the log line differs.
QCoro::Task<PlayHistoryBean> savePosition(QString path, QVariantMap params)
{
    const QString method = u"addOneAudioPlayHistory"_s;
    try {
        const NetResult answer = co_await Repo::send({kPlayHistoryRepository, method},
                                                     RepoRequest::post(path, RequestBody(params)));
        if (!answer.ok() || answer.isAbsent()) {
            logUnexpected(method);
            co_return {};
        }
        if (!answer.json().isObject())
            unexpectedShape(u"a JSON object"_s, answer.json());
        // "episodeId" marks a bare entry. {"episodeId":"e1"} is read directly,
        // {"data":{"episodeId":"e1"}} through its "data" object.
        co_return PlayHistoryBean::fromJson(payload(answer.json().toObject(), "episodeId"_L1));
    } catch (...) {
        logError(method, std::current_exception());
    }
    co_return {};
}

// `failed` (when given) is set when the request or its reading failed, as
// opposed to an answer that holds no entry.
QCoro::Task<std::optional<PlayHistoryBean>> latestOfAlbum(QString path, QString albumId, QString deviceId,
                                                          std::shared_ptr<bool> failed = {})
{
    const QString method = u"getLatestAlbumPlayHistory"_s;
    QueryParams query;
    query.add(u"albumId"_s, albumId);
    query.add(u"deviceId"_s, deviceId);
    // The query's id is the user id or the device id: neither goes to the log.
    logPrint(u"🎵 Fetching album play history with params: {albumId: "_s + albumId + u", deviceId: ***}"_s);
    try {
        const NetResult answer = co_await Repo::send({kPlayHistoryRepository, method},
                                                     RepoRequest::get(path, std::move(query)));
        if (answer.ok()) {
            logPrint(u"🎵 Raw API response type: "_s + Repo::jsonTypeName(answer.json()));
            logPrint(u"🎵 Raw API response: "_s + withoutDeviceId(Repo::jsonText(answer.json())));
        }
        const QJsonValue json = answer.json();
        // Set before the shared return below, which covers both a failed request and a missing
        // entry; without the flag the two would look alike to latestAlbumPlayHistoryResult.
        if (!answer.ok() && failed)
            *failed = true;
        // An empty object means no entry. Passed on to fromJson, it would come out as a present
        // entry with nothing in it.
        if (!answer.ok() || answer.isAbsent() || (json.isObject() && json.toObject().isEmpty())) {
            logPrint(u"🎵 No play history data returned (null or empty)"_s);
            co_return std::nullopt;
        }
        if (!json.isObject())
            unexpectedShape(u"a JSON object"_s, json);
        logPrint(u"🎵 Parsed JSON data: "_s + withoutDeviceId(Repo::jsonText(json)));
        PlayHistoryBean entry = PlayHistoryBean::fromJson(json.toObject());
        logPrint(u"🎵 Created PlayHistoryBean with episodeId: "_s + entry.episodeIdValue());
        co_return entry;
    } catch (...) {
        // An answer of the wrong shape, or one the bean cannot read, counts as a failure too, not
        // as "no entry".
        if (failed)
            *failed = true;
        logError(method, std::current_exception());
    }
    co_return std::nullopt;
}

// A deletion's answer: a boolean, or a boolean "data" member.
QCoro::Task<bool> deletion(QString method, RepoPath path, RequestOptions options)
{
    try {
        const NetResult answer = co_await Repo::send({kPlayHistoryRepository, method},
                                                     RepoRequest::deleteRequest(std::move(path), std::move(options)));
        // An id that RepoPath::join refused arrives here as well: send() reports it as a failure
        // without a request, and the deletion gives false.
        if (!answer.ok() || answer.isAbsent()) {
            logUnexpected(method);
            co_return false;
        }
        const QJsonValue json = answer.json();
        // Bare true and {"data":true} both give true. A plain false is a valid answer and returns
        // without a log line, whereas {"data":"true"} is an unexpected shape: logged, then false.
        if (json.isBool())
            co_return json.toBool();
        if (json.isObject() && json.toObject().value("data"_L1).isBool())
            co_return json.toObject().value("data"_L1).toBool();
        unexpectedShape(u"a boolean"_s, json);
    } catch (...) {
        logError(method, std::current_exception());
    }
    co_return false;
}

// The deletions name the device in this header, while the parameter builders below put it into
// "deviceId".
RequestOptions deviceHeader()
{
    // The empty text when no device id is stored; the server answers that
    // with "缺少设备标识".
    const QString device = UserData::instance().getStringValue(PrefKeys::myDefId);
    return RequestOptions{{{QByteArray("X-Device-Id"), device.toUtf8()}}};
}

} // namespace

// Absent both for a signed-in user and when no device id is stored, so the builders leave
// "deviceId" out altogether rather than sending it empty.
std::optional<QString> PlayHistoryRepository::requestDeviceId()
{
    if (signedIn())
        return std::nullopt;
    const QString device = UserData::instance().getStringValue(PrefKeys::myDefId);
    if (device.isEmpty())
        return std::nullopt;
    return device;
}

// Signed in, ("e1", 90, "") gives just episodeId "e1" and currentDuration 90. With nobody signed
// in and a stored device id, "deviceId" joins them.
QVariantMap PlayHistoryRepository::positionParams(const QString &episodeId, qint64 currentDuration,
                                                  const QString &albumId)
{
    QVariantMap params{{u"episodeId"_s, episodeId}, {u"currentDuration"_s, currentDuration}};
    if (!albumId.isEmpty())
        params.insert(u"albumId"_s, albumId);
    if (const std::optional<QString> device = requestDeviceId())
        params.insert(u"deviceId"_s, *device);
    return params;
}

// The count comes first, then the offset; both are int, so swapped arguments still compile. The
// third page of 20 is pageParams(20, 40).
QVariantMap PlayHistoryRepository::pageParams(int maxResultCount, int skipCount)
{
    QVariantMap params{{u"MaxResultCount"_s, maxResultCount}, {u"SkipCount"_s, skipCount}};
    if (const std::optional<QString> device = requestDeviceId())
        params.insert(u"deviceId"_s, *device);
    return params;
}

QCoro::Task<QList<PlayHistoryBean>> PlayHistoryRepository::queryUsePlayEpisodeHistoryList(QVariantMap params) const
{
    // The path is copied into the coroutine's parameters, so the running task does not refer back
    // to this repository.
    return Repo::valueOf(historyList(m_listPath, std::move(params)));
}

QCoro::Task<RepoResult<QList<PlayHistoryBean>>>
PlayHistoryRepository::queryUsePlayEpisodeHistoryListResult(QVariantMap params) const
{
    return historyList(m_listPath, std::move(params));
}

QCoro::Task<PlayHistoryBean> PlayHistoryRepository::addOneAudioPlayHistory(QVariantMap params) const
{
    return savePosition(m_path, std::move(params));
}

QCoro::Task<std::optional<PlayHistoryBean>> PlayHistoryRepository::getLatestAlbumPlayHistory(QString albumId,
                                                                                             QString deviceId) const
{
    return latestOfAlbum(m_latestPath, std::move(albumId), std::move(deviceId));
}

QCoro::Task<RepoResult<std::optional<PlayHistoryBean>>>
PlayHistoryRepository::latestAlbumPlayHistoryResult(QString albumId, QString deviceId) const
{
    // Shared with latestOfAlbum, which writes it while its own optional result can only say
    // "absent".
    auto failed = std::make_shared<bool>(false);
    auto task = latestOfAlbum(m_latestPath, std::move(albumId), std::move(deviceId), failed);
    std::optional<PlayHistoryBean> entry = co_await task;
    // Valid only after the await above; earlier the flag could still hold its initial false. The
    // failure is a default NetResponse with status 0, so the caller learns that the request failed
    // but not why.
    if (*failed)
        co_return RepoResult<std::optional<PlayHistoryBean>>::failed(NetResponse{});
    co_return RepoResult<std::optional<PlayHistoryBean>>::success(std::move(entry));
}

// An empty id is refused by join and gives false without a request, so it cannot slide towards the
// route that clears the whole history.
QCoro::Task<bool> PlayHistoryRepository::deleteOnePlayHistory(QString historyId) const
{
    if (signedIn())
        return deletion(u"deleteOnePlayHistory"_s, RepoPath::join(m_path, historyId), {});
    return deletion(u"deleteOnePlayHistory"_s, RepoPath::join(m_path + u"/device"_s, historyId), deviceHeader());
}

// For a signed-in user this is a DELETE on the very path that savePosition posts to; only the HTTP
// method separates saving one entry from removing all of them.
QCoro::Task<bool> PlayHistoryRepository::deleteUserAllPlayHistory() const
{
    if (signedIn())
        return deletion(u"deleteUserAllPlayHistory"_s, m_path, {});
    // The explicit QString leaves a single implicit conversion, into RepoPath, even where + yields
    // a string builder expression.
    return deletion(u"deleteUserAllPlayHistory"_s, QString(m_path + u"/device/all"_s), deviceHeader());
}
