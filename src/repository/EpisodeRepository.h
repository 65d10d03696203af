#pragma once

#include "bean/AudioBean.h"
#include "repository/RepositorySupport.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// Episodes: lists, search, one episode, favourites. Every method is one
// request; a failed request gives the empty result (the client has shown its
// toast). The tasks own everything they need, so a repository made for one
// call may go away at once.
class EpisodeRepository
{
public:
    // "PodcastId", "MaxResultCount", "SkipCount", optional "Filter".
    QCoro::Task<QList<AudioBean>> queryPodcastAllEpisodeList(QVariantMap params) const;
    // The same request for a page that tells a failed request from an empty list.
    QCoro::Task<RepoResult<QList<AudioBean>>> queryPodcastAllEpisodeListResult(QVariantMap params) const;
    // "Filter", "MaxResultCount", "SkipCount".
    QCoro::Task<QList<AudioBean>> searchAllEpisodeByPlatform(QVariantMap params) const;
    QCoro::Task<QList<AudioBean>> queryMyCollectEpisodeList(QVariantMap params) const;
    QCoro::Task<RepoResult<QList<AudioBean>>> queryMyCollectEpisodeListResult(QVariantMap params) const;
    // AudioBean{} after a failed request; an answer that is no object throws.
    QCoro::Task<AudioBean> queryEpisodeByEpisodeId(QString episodeId) const;
    // Absent for a null answer and after a failed request.
    QCoro::Task<std::optional<AudioBean>> getEpisodeById(QString episodeId) const;
    QCoro::Task<bool> queryEpisodeIsFavorite(QString episodeId) const;
    // Toggles the favourite; the new state (a text "true" in any case counts).
    QCoro::Task<bool> addOrCancelEpisodeFavorite(QString episodeId) const;
    // The same toggle, absent when the request failed (the client has shown its
    // toast), so a failure is not mistaken for a removal.
    QCoro::Task<std::optional<bool>> toggleEpisodeFavorite(QString episodeId) const;

private:
    const QString m_listPath = QStringLiteral("/api/podcast-management/episode/flutter");
    const QString m_stem = QStringLiteral("/api/podcast-management/episode/");
    const QString m_isFavoritedSuffix = QStringLiteral("is-favorited");
    const QString m_favUnfavSuffix = QStringLiteral("/fav-unfav");
    const QString m_favoritePath = QStringLiteral("/api/podcast-management/episode/flutter/favorite");
};
