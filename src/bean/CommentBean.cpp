#include "bean/CommentBean.h"

#include "bean/JsonReader.h"

#include "bean/BeanVariant.h"

using namespace Qt::StringLiterals;

CommentBean CommentBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "CommentBean"_L1);
    CommentBean b;
    b.text = r.text("text"_L1);
    b.entityType = r.integer("entityType"_L1);
    b.episodeId = r.text("episodeId"_L1);
    b.platformType = r.integer("platformType"_L1);
    b.repliedCommentId = r.text("repliedCommentId"_L1);
    b.replyCount = r.integer("replyCount"_L1);
    b.commenterId = r.text("commenterId"_L1);
    b.creationTime = r.text("creationTime"_L1);
    b.id = r.text("id"_L1);
    b.podcast = r.record<PodcastBean>("podcast"_L1);
    b.mentionUser = r.record<AuthorBean>("mentionUser"_L1);
    b.commenter = r.record<AuthorBean>("commenter"_L1);
    b.attachments = r.list<AttachmentsBean>("attachments"_L1);
    b.appCommentType = r.integer("appCommentType"_L1);
    b.podcastCommentType = r.integer("podcastCommentType"_L1);
    r.checkTexts({"entityId"_L1, "appVersion"_L1, "podcastId"_L1, "mentionUserId"_L1, "creatorId"_L1});
    r.checkIntegers({"likedCount"_L1});
    r.checkBooleans({"topped"_L1, "isPrivate"_L1, "approved"_L1, "isRead"_L1});
    return b;
}

QVariantList CommentBean::repliesValue() const
{
    return toVariantList(replies);
}

QVariantList CommentBean::attachmentsValue() const
{
    return toVariantList(attachments);
}

bool CommentBean::operator==(const CommentBean &o) const
{
    return text == o.text && entityType == o.entityType && episodeId == o.episodeId
        && platformType == o.platformType && repliedCommentId == o.repliedCommentId
        && replyCount == o.replyCount && commenterId == o.commenterId && creationTime == o.creationTime
        && id == o.id && podcast == o.podcast && mentionUser == o.mentionUser && commenter == o.commenter
        && replyPage == o.replyPage && hasMoreReplies == o.hasMoreReplies && isImage == o.isImage
        && replies == o.replies && attachments == o.attachments && appCommentType == o.appCommentType
        && podcastCommentType == o.podcastCommentType;
}
