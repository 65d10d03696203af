/*
 * Parses comments, hands their lists to QML and compares them. Parsing covers only what the server
 * sends; the reply paging state and the loaded replies keep their defaults until other code sets
 * them, yet they take part in the comparison.
 */
#include "bean/CommentBean.h"

#include "bean/JsonSchema.h"

#include "bean/BeanVariant.h"

using namespace Qt::StringLiterals;

CommentBean CommentBean::fromJson(const QJsonObject &json)
{
    // replyPage, hasMoreReplies, isImage and replies are the pages' own.
    static const JsonSchema<CommentBean> schema = [] {
        JsonSchema<CommentBean> s("CommentBean"_L1);
        s.text("text"_L1, &CommentBean::text);
        s.integer("entityType"_L1, &CommentBean::entityType);
        s.text("episodeId"_L1, &CommentBean::episodeId);
        s.integer("platformType"_L1, &CommentBean::platformType);
        s.text("repliedCommentId"_L1, &CommentBean::repliedCommentId);
        s.integer("replyCount"_L1, &CommentBean::replyCount);
        s.text("commenterId"_L1, &CommentBean::commenterId);
        s.text("creationTime"_L1, &CommentBean::creationTime);
        s.text("id"_L1, &CommentBean::id);
        s.record<PodcastBean>("podcast"_L1, &CommentBean::podcast);
        s.record<AuthorBean>("mentionUser"_L1, &CommentBean::mentionUser);
        s.record<AuthorBean>("commenter"_L1, &CommentBean::commenter);
        // Uses the schema's own list entry, not the forgiving reader that episodes have for their
        // attachments.
        s.list<AttachmentsBean>("attachments"_L1, &CommentBean::attachments);
        s.integer("appCommentType"_L1, &CommentBean::appCommentType);
        s.integer("podcastCommentType"_L1, &CommentBean::podcastCommentType);
        s.ignoredTexts({"entityId"_L1, "appVersion"_L1, "podcastId"_L1, "mentionUserId"_L1, "creatorId"_L1});
        s.ignoredIntegers({"likedCount"_L1});
        s.ignoredBooleans({"topped"_L1, "isPrivate"_L1, "approved"_L1, "isRead"_L1});
        return s;
    }();
    return schema.parse(json);
}

// Copies the replies into a new list at each read, so a reply changed in QML does not change this
// comment.
QVariantList CommentBean::repliesValue() const
{
    return toVariantList(replies);
}

QVariantList CommentBean::attachmentsValue() const
{
    return toVariantList(attachments);
}

// Written out by hand, so a new field must be added here or a change in it goes unnoticed. Because
// paging state counts, a comment whose replies have been loaded is not equal to a fresh parse of
// the same JSON, even with the same id. The chain stops at the first difference, and the lists are
// compared element by element.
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
