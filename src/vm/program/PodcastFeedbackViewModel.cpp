/*
 * Supplies the programme-specific part of a feedback form on top of the shared base: its two
 * types, the programme concerned, the request body and the submission. readArgument has to run
 * before buildSubmitParams, because it stores the programme id that the body carries.
 */
#include "vm/program/PodcastFeedbackViewModel.h"

#include "base/LogUtils.h"
#include "bean/AlbumBean.h"
#include "bean/MediaItem.h"
#include "bean/PodcastBean.h"
#include "repository/CommentRepository.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

PodcastFeedbackViewModel::PodcastFeedbackViewModel(QObject *parent)
    : FeedbackBaseViewModel(u"PodcastFeedbackPage"_s, {u"节目反馈"_s, u"发布见证"_s}, 0, parent)
{
}

void PodcastFeedbackViewModel::readArgument(const QVariantMap &arguments)
{
    // Despite its key, the entry holds a whole object, told apart by its exact meta type. Any
    // other type leaves the programme fields unchanged.
    const QVariant value = arguments.value(u"EpisodeId"_s);
    if (value.typeId() == qMetaTypeId<MediaItem>()) {
        const MediaItem item = value.value<MediaItem>();
        // A media item carries the programme's name as its artist and the rest in its extras; a
        // missing extra reads as an empty string.
        m_podcastName = item.artist;
        m_podcastIcon = item.extras.value(MediaItemKeys::playingAuthorIcon).toString();
        m_podcastId = item.extras.value(MediaItemKeys::playingPodcastId).toString();
    } else if (value.typeId() == qMetaTypeId<AlbumBean>()) {
        // An album is reduced to the programme it belongs to.
        const PodcastBean podcast = value.value<AlbumBean>().podcastValue();
        m_podcastName = podcast.nameValue();
        m_podcastIcon = podcast.logoFullUrlValue();
        m_podcastId = podcast.idValue();
    } else if (value.typeId() == qMetaTypeId<PodcastBean>()) {
        const PodcastBean podcast = value.value<PodcastBean>();
        m_podcastName = podcast.nameValue();
        m_podcastIcon = podcast.logoFullUrlValue();
        m_podcastId = podcast.idValue();
    }
}

QJsonObject PodcastFeedbackViewModel::buildSubmitParams() const
{
    // A selected type of 0 is sent as 1, any other as 2.
    return {{u"text"_s, description()},
            {u"podcastId"_s, m_podcastId},
            {u"podcastCommentType"_s, selectedType() == 0 ? 1 : 2}};
}

QCoro::Task<std::optional<QString>> PodcastFeedbackViewModel::submitFeedback(QJsonObject params)
{
    logPrint(u"=== PodcastFeedbackViewModel submitFeedback ==="_s);
    // Logged before the request, because the parameters are moved away there.
    logPrint(u"Final params being sent: "_s + QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact)));
    CommentRepository repository;
    auto request = repository.createCommentByPodcastAndWitness(std::move(params));
    // A failure raised by the request is not caught here and reaches whoever awaits this task.
    const NotificationBean answer = co_await request;
    co_return answer.id;
}
