#pragma once

#include "bean/PodcastBean.h"
#include "repository/RepositorySupport.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// Programmes: top list, search, details, subscriptions. One request per
// method; a failed request gives the empty result.
class PodcastRepository
{
public:
    // The top programmes, with the global loader while it runs.
    QCoro::Task<QList<PodcastBean>> queryRegisterHotTags() const;
    // "Filter", "MaxResultCount", "SkipCount".
    QCoro::Task<QList<PodcastBean>> searchPodcastListByInput(QVariantMap params) const;
    // Absent after a failed request; an answer that is no object throws.
    QCoro::Task<std::optional<PodcastBean>> podcastDetailsData(QString podcastId, bool showLoader = true) const;
    // The same request, telling a failed one (not ok) from an absent programme.
    QCoro::Task<RepoResult<std::optional<PodcastBean>>> podcastDetailsResult(QString podcastId) const;
    QCoro::Task<bool> queryPodcastSubscribeState(QString podcastId) const;
    // The same question, telling a failed request from "not subscribed".
    QCoro::Task<RepoResult<bool>> queryPodcastSubscribeStateResult(QString podcastId) const;
    // true when the server applied the change.
    QCoro::Task<bool> addSubscribePodcast(QString podcastId) const;
    QCoro::Task<bool> cancelSubscribePodcast(QString podcastId) const;

private:
    QCoro::Task<RepoResult<std::optional<PodcastBean>>> podcastDetails(RepoCall call, QString podcastId) const;

    const QString m_topsPath = QStringLiteral("/api/podcast-management/podcast/flutter/tops");
    const QString m_flutterStem = QStringLiteral("/api/podcast-management/podcast/flutter/");
    const QString m_podcastStem = QStringLiteral("/api/podcast-management/podcast/");
    const QString m_subscribeSuffix = QStringLiteral("/subscribe");
    const QString m_unsubscribeSuffix = QStringLiteral("/unsubscribe");
    const QString m_isSubscribedSuffix = QStringLiteral("/is-subscribed");
    const QString m_searchPath = QStringLiteral("/api/podcast-management/podcast/flutter");
};
