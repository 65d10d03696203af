#pragma once

#include "bean/AlbumBean.h"
#include "bean/AlbumEpisodesBean.h"
#include "repository/RepositorySupport.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

class NetResult;

// Albums: contents, details, favourites, search. One request per method; a
// failed request gives the empty result.
class AlbumRepository
{
public:
    // "albumId", "SkipCount", "MaxResultCount"; the global loader while it
    // runs unless showLoader is false.
    // raiseOnFailure: a request that failed without the server refusing it
    // (a 5xx answer, no answer) raises AppError instead of giving an empty
    // list, for a paged list that shows its error view.
    QCoro::Task<QList<AlbumEpisodesBean>> queryAllAudioListByAlbum(QVariantMap params, bool showLoader = true,
                                                                   bool raiseOnFailure = false) const;
    QCoro::Task<RepoResult<QList<AlbumEpisodesBean>>> queryAllAudioListByAlbumResult(QVariantMap params) const;
    // AlbumBean{} after a failed request; an answer that is no object throws.
    QCoro::Task<AlbumBean> queryAlbumDetails(QString albumId) const;
    QCoro::Task<RepoResult<AlbumBean>> queryAlbumDetailsResult(QString albumId) const;
    QCoro::Task<bool> queryAlbumIsFavorite(QString albumId) const;
    // Toggles the favourite; the new state (only a JSON boolean counts).
    QCoro::Task<bool> addOrCancelFavoriteAlbum(QString albumId) const;
    // The same toggle, telling a failed request (not ok) from a false answer.
    QCoro::Task<RepoResult<bool>> addOrCancelFavoriteAlbumResult(QString albumId) const;
    QCoro::Task<QList<AlbumBean>> queryMyCollectAlbumList(QVariantMap params) const;
    QCoro::Task<RepoResult<QList<AlbumBean>>> queryMyCollectAlbumListResult(QVariantMap params) const;
    QCoro::Task<QList<AlbumBean>> searchAlbumInPlatform(QVariantMap params) const;
    // Reads the albums from whichever member holds them ("items", "Items",
    // "data", "result", or a bare array), skipping elements that fail to
    // parse; logs each step. Never raises for the answer's shape.
    QCoro::Task<QList<AlbumBean>> queryAllAlbumByPodcast(QVariantMap params) const;
    // The same request for a page that tells a failed request from an empty list.
    QCoro::Task<RepoResult<QList<AlbumBean>>> queryAllAlbumByPodcastResult(QVariantMap params) const;

    // The tolerant reading of queryAllAlbumByPodcast, with its log lines.
    static QList<AlbumBean> albumsFromAnyShape(const NetResult &answer);

private:
    const QString m_albumEpisodePath = QStringLiteral("/api/podcast-management/album-episode/flutter");
    const QString m_albumStem = QStringLiteral("/api/podcast-management/album");
    const QString m_albumFlutterPath = QStringLiteral("/api/podcast-management/album/flutter");
    const QString m_isFavoritedSuffix = QStringLiteral("/is-favorited");
    const QString m_favUnfavSuffix = QStringLiteral("/fav-unfav");
    const QString m_favoritePath = QStringLiteral("/api/podcast-management/album/flutter/favorite");
};
