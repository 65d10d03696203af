#pragma once

#include "bean/PlayHistoryBean.h"
#include "repository/RepositorySupport.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// The listener's play history, for a signed-in user (the bearer token) or a
// device without sign-in ("deviceId" / "X-Device-Id" from the stored
// "myDefId"). No loader; every method catches every failure, logs one line
// and gives its empty result: none of them ever raises.
class PlayHistoryRepository
{
public:
    // "SkipCount", "MaxResultCount", optional "deviceId", optional "EpisodeType".
    QCoro::Task<QList<PlayHistoryBean>> queryUsePlayEpisodeHistoryList(QVariantMap params) const;
    // The same request for a page that tells a failure from an empty history.
    QCoro::Task<RepoResult<QList<PlayHistoryBean>>> queryUsePlayEpisodeHistoryListResult(QVariantMap params) const;
    // Saves a position; the stored entry, or PlayHistoryBean{} on any failure.
    QCoro::Task<PlayHistoryBean> addOneAudioPlayHistory(QVariantMap params) const;
    // The latest entry of the album for the identity; absent when none.
    QCoro::Task<std::optional<PlayHistoryBean>> getLatestAlbumPlayHistory(QString albumId, QString deviceId) const;
    // The same request, telling a failure (not ok) from "no entry" (ok, absent).
    QCoro::Task<RepoResult<std::optional<PlayHistoryBean>>> latestAlbumPlayHistoryResult(QString albumId,
                                                                                         QString deviceId) const;
    // Signed in (preference "id" set): the user's entry; otherwise the
    // device's, with "X-Device-Id". true when deleted.
    QCoro::Task<bool> deleteOnePlayHistory(QString historyId) const;
    QCoro::Task<bool> deleteUserAllPlayHistory() const;

    // The stored device id, only while nobody is signed in: what the history
    // requests send as "deviceId".
    static std::optional<QString> requestDeviceId();
    // A saved position: "episodeId", "currentDuration", "albumId" only when
    // non-empty, "deviceId" by requestDeviceId().
    static QVariantMap positionParams(const QString &episodeId, qint64 currentDuration, const QString &albumId);
    // A history page: "MaxResultCount", "SkipCount" and "deviceId" by requestDeviceId().
    static QVariantMap pageParams(int maxResultCount, int skipCount);

private:
    const QString m_listPath = QStringLiteral("/api/podcast-management/play-history/flutter");
    const QString m_path = QStringLiteral("/api/podcast-management/play-history");
    const QString m_latestPath = QStringLiteral("/api/podcast-management/play-history/album/latest");
};
