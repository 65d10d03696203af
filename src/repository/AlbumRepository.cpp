/*
 * Turns album calls into REST requests. A method names itself in a RepoCall, builds a path and
 * query from the constant path members, and passes both to Repo::fetch or Repo::fetchResult
 * together with the function that reads the answer. The Result methods keep a failure visible, and
 * some plain methods are just Repo::valueOf around them. Most answers go through a shared Repo
 * reader; the albums of a podcast go through albumsFromAnyShape, which accepts several layouts. No
 * call changes the object, so no order between calls is needed.
 */
#include "repository/AlbumRepository.h"

#include "base/LogUtils.h"
#include "repository/RepositorySupport.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// Leaves the loader and failure settings at their defaults; a caller that wants others changes the
// returned value. A Result method passes the name of its plain counterpart, so both run under one
// call name.
RepoCall albumCall(const char *method)
{
    return {u"AlbumRepository"_s, QString::fromLatin1(method)};
}

void albumLog(const QString &text)
{
    logPrint(u"📚 AlbumRepository: "_s + text);
}

// "{PodcastId: p1, MaxResultCount: 30}"
QString paramsText(const QVariantMap &params)
{
    // QVariantMap iterates in key order, so the text is sorted by key whatever order the caller
    // inserted: MaxResultCount comes before PodcastId. An empty map gives "{}", and a value with
    // no string form, such as a list, leaves nothing after its colon.
    QStringList parts;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        parts << it.key() + u": "_s + it.value().toString();
    return u'{' + parts.join(u", "_s) + u'}';
}

QList<AlbumBean> readElements(const QJsonArray &array)
{
    QList<AlbumBean> albums;
    for (const QJsonValue &element : array) {
        // The try sits inside the loop so that a bad element costs only itself: of three elements
        // with a faulty second, the first and third are returned in their order. Only
        // JsonTypeError is absorbed; another exception would end the whole reading.
        try {
            albums.append(objectOf<AlbumBean>(element));
        } catch (const JsonTypeError &e) {
            albumLog(u"解析单个album失败 - "_s + e.message());
        }
    }
    albumLog(u"成功解析 "_s + QString::number(albums.size()) + u" 个专辑"_s);
    return albums;
}

} // namespace

QList<AlbumBean> AlbumRepository::albumsFromAnyShape(const NetResult &answer)
{
    const QJsonValue value = answer.json();
    albumLog(u"响应数据类型 - "_s + Repo::jsonTypeName(value));
    // The cut to 500 characters keeps a long list from flooding the log. The dots are added even
    // when nothing was cut.
    albumLog(u"响应数据 - "_s + Repo::jsonText(value).left(500) + u"..."_s);
    // Undefined marks "no field found". A default QJsonValue would be Null, which the isUndefined
    // test below does not match, and a bare array would then end as an empty list.
    QJsonValue data(QJsonValue::Undefined);
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        albumLog(u"响应是Map，keys: ("_s + object.keys().join(u", "_s) + u')');
        // The order is the priority, and the first usable member ends the search. With {"items":
        // null, "data": [a, b]} the null is passed over and two albums are read; with {"items":
        // [], "data": [a]} the empty array wins and the result is empty.
        for (const QString &key : {u"items"_s, u"Items"_s, u"data"_s, u"result"_s}) {
            const QJsonValue member = object.value(key);
            if (!member.isUndefined() && !member.isNull()) {
                data = member;
                break;
            }
        }
    }
    if (data.isUndefined()) {
        albumLog(u"未找到数据字段"_s);
        // An object without a usable member ends here as well as a plain number, text or null;
        // only a bare array goes on.
        if (!value.isArray())
            return {};
        albumLog(u"响应本身是List，长度 - "_s + QString::number(value.toArray().size()));
        return readElements(value.toArray());
    }
    albumLog(u"找到数据字段，类型 - "_s + Repo::jsonTypeName(data));
    // The choice made above is final: {"items": 5, "data": [a]} gives an empty list, since the
    // later keys are not tried again.
    if (!data.isArray()) {
        albumLog(u"数据不是List类型"_s);
        return {};
    }
    albumLog(u"数据是List，长度 - "_s + QString::number(data.toArray().size()));
    return readElements(data.toArray());
}

QCoro::Task<QList<AlbumEpisodesBean>> AlbumRepository::queryAllAudioListByAlbum(QVariantMap params,
                                                                               bool showLoader,
                                                                               bool raiseOnFailure) const
{
    RepoCall c = albumCall("queryAllAudioListByAlbum");
    if (showLoader)
        c.loader = RepoLoader::standard();
    // Must be set before the call is moved into fetch below, as must the loader; later changes to
    // c would not reach the request.
    c.raiseUnlessRefused = raiseOnFailure;
    return Repo::fetch<QList<AlbumEpisodesBean>>(std::move(c),
                                                 RepoRequest::get(m_albumEpisodePath, QueryParams::fromMap(params)),
                                                 &Repo::list<AlbumEpisodesBean>);
}

// Sets neither a loader nor raiseUnlessRefused: the caller learns of a failure from the RepoResult
// and shows its own progress.
QCoro::Task<RepoResult<QList<AlbumEpisodesBean>>>
AlbumRepository::queryAllAudioListByAlbumResult(QVariantMap params) const
{
    return Repo::fetchResult<QList<AlbumEpisodesBean>>(albumCall("queryAllAudioListByAlbum"),
                                                       RepoRequest::get(m_albumEpisodePath, QueryParams::fromMap(params)),
                                                       &Repo::list<AlbumEpisodesBean>);
}

QCoro::Task<AlbumBean> AlbumRepository::queryAlbumDetails(QString albumId) const
{
    return Repo::valueOf(queryAlbumDetailsResult(std::move(albumId)));
}

// The id extends the same path that the search uses with a query, whereas the favourite calls
// extend m_albumStem.
QCoro::Task<RepoResult<AlbumBean>> AlbumRepository::queryAlbumDetailsResult(QString albumId) const
{
    return Repo::fetchResult<AlbumBean>(albumCall("queryAlbumDetails"),
                                        RepoRequest::get(RepoPath::join(m_albumFlutterPath, albumId)),
                                        &Repo::jsonObject<AlbumBean>);
}

// The id goes between stem and suffix; the suffix constants bring their own leading slash.
QCoro::Task<bool> AlbumRepository::queryAlbumIsFavorite(QString albumId) const
{
    return Repo::fetch<bool>(albumCall("queryAlbumIsFavorite"),
                             RepoRequest::get(RepoPath::join(m_albumStem, albumId, m_isFavoritedSuffix)),
                             &Repo::boolean);
}

// The request carries no wanted state, so sending it twice puts the favourite back. Repeating it
// after an unclear outcome may therefore undo the change.
QCoro::Task<bool> AlbumRepository::addOrCancelFavoriteAlbum(QString albumId) const
{
    return Repo::fetch<bool>(albumCall("addOrCancelFavoriteAlbum"),
                             RepoRequest::post(RepoPath::join(m_albumStem, albumId, m_favUnfavSuffix)),
                             &Repo::boolean);
}

QCoro::Task<RepoResult<bool>> AlbumRepository::addOrCancelFavoriteAlbumResult(QString albumId) const
{
    return Repo::fetchResult<bool>(albumCall("addOrCancelFavoriteAlbum"),
                                   RepoRequest::post(RepoPath::join(m_albumStem, albumId, m_favUnfavSuffix)),
                                   &Repo::boolean);
}

QCoro::Task<QList<AlbumBean>> AlbumRepository::queryMyCollectAlbumList(QVariantMap params) const
{
    return Repo::valueOf(queryMyCollectAlbumListResult(std::move(params)));
}

QCoro::Task<RepoResult<QList<AlbumBean>>> AlbumRepository::queryMyCollectAlbumListResult(QVariantMap params) const
{
    return Repo::fetchResult<QList<AlbumBean>>(albumCall("queryMyCollectAlbumList"),
                                               RepoRequest::get(m_favoritePath, QueryParams::fromMap(params)),
                                               &Repo::list<AlbumBean>);
}

// Uses the same path as queryAllAlbumByPodcast; the parameters alone decide what is listed. The
// answer is read by Repo::list, without the tolerance of albumsFromAnyShape.
QCoro::Task<QList<AlbumBean>> AlbumRepository::searchAlbumInPlatform(QVariantMap params) const
{
    return Repo::fetch<QList<AlbumBean>>(albumCall("searchAlbumInPlatform"),
                                         RepoRequest::get(m_albumFlutterPath, QueryParams::fromMap(params)),
                                         &Repo::list<AlbumBean>);
}

QCoro::Task<QList<AlbumBean>> AlbumRepository::queryAllAlbumByPodcast(QVariantMap params) const
{
    albumLog(u"请求参数 - "_s + paramsText(params));
    return Repo::fetch<QList<AlbumBean>>(albumCall("queryAllAlbumByPodcast"),
                                         RepoRequest::get(m_albumFlutterPath, QueryParams::fromMap(params)),
                                         &AlbumRepository::albumsFromAnyShape);
}

// Logs and requests the same as queryAllAlbumByPodcast, so a change to the path, parameters or
// reader belongs in both.
QCoro::Task<RepoResult<QList<AlbumBean>>> AlbumRepository::queryAllAlbumByPodcastResult(QVariantMap params) const
{
    albumLog(u"请求参数 - "_s + paramsText(params));
    return Repo::fetchResult<QList<AlbumBean>>(albumCall("queryAllAlbumByPodcast"),
                                               RepoRequest::get(m_albumFlutterPath, QueryParams::fromMap(params)),
                                               &AlbumRepository::albumsFromAnyShape);
}
