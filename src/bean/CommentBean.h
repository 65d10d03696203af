/*
 * Carries one comment from a JSON answer to QML as a plain value. fromJson builds it, C++ code
 * works on the optional fields, and QML reads through the property list, where the ...Value
 * getters turn an absent field into an empty value and the has... getters tell whether a nested
 * record is there. Replies are records of the same type, so a comment can hold a whole thread
 * below it.
 */
#pragma once

#include "bean/AttachmentsBean.h"
#include "bean/AuthorBean.h"
#include "bean/PodcastBean.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One message of the comment service: an episode comment, a reply, an app or
// programme feedback, or a message of a support thread. CommentBean{} is the
// empty message a failed request gives. replyPage, hasMoreReplies, isImage
// and replies never come from the answer: the pages keep their state there.
struct CommentBean
{
    // Q_GADGET ends with private access, so the public: after the property list is needed even in
    // a struct. Properties declared with MEMBER can be written from QML; those with only READ
    // cannot.
    Q_GADGET
    QML_VALUE_TYPE(commentBean)
    Q_PROPERTY(QString text READ textValue)
    Q_PROPERTY(int entityType MEMBER entityType)
    Q_PROPERTY(QString episodeId READ episodeIdValue)
    Q_PROPERTY(int platformType MEMBER platformType)
    Q_PROPERTY(QString repliedCommentId READ repliedCommentIdValue)
    Q_PROPERTY(int replyCount MEMBER replyCount)
    Q_PROPERTY(QString commenterId READ commenterIdValue)
    Q_PROPERTY(QString creationTime READ creationTimeValue)
    Q_PROPERTY(QString id READ idValue)
    Q_PROPERTY(bool hasPodcast READ hasPodcast)
    Q_PROPERTY(PodcastBean podcast READ podcastValue)
    Q_PROPERTY(bool hasMentionUser READ hasMentionUser)
    Q_PROPERTY(AuthorBean mentionUser READ mentionUserValue)
    Q_PROPERTY(bool hasCommenter READ hasCommenter)
    Q_PROPERTY(AuthorBean commenter READ commenterValue)
    Q_PROPERTY(int replyPage MEMBER replyPage)
    Q_PROPERTY(bool hasMoreReplies MEMBER hasMoreReplies)
    Q_PROPERTY(bool isImage MEMBER isImage)
    Q_PROPERTY(QVariantList replies READ repliesValue)
    Q_PROPERTY(QVariantList attachments READ attachmentsValue)
    Q_PROPERTY(int appCommentType MEMBER appCommentType)
    Q_PROPERTY(int podcastCommentType MEMBER podcastCommentType)

public:
    // An absent optional and an empty text stay distinct in C++ only: textValue() gives an empty
    // QString for both.
    std::optional<QString> text{};
    int entityType = 0;
    std::optional<QString> episodeId{};
    int platformType = 0;
    std::optional<QString> repliedCommentId{};
    int replyCount = 0;
    std::optional<QString> commenterId{};
    std::optional<QString> creationTime{};
    std::optional<QString> id{};
    std::optional<PodcastBean> podcast{};
    std::optional<AuthorBean> mentionUser{};
    std::optional<AuthorBean> commenter{};
    int replyPage = 0;
    bool hasMoreReplies = false;
    bool isImage = false;
    // QList keeps its elements behind a pointer, so the struct can hold a list of itself while
    // still incomplete; a std::optional<CommentBean> here would not compile.
    QList<CommentBean> replies{};
    QList<AttachmentsBean> attachments{};
    int appCommentType = 0;
    int podcastCommentType = 0;

    static CommentBean fromJson(const QJsonObject &json);

    QString textValue() const { return text.value_or(QString()); }
    QString episodeIdValue() const { return episodeId.value_or(QString()); }
    QString repliedCommentIdValue() const { return repliedCommentId.value_or(QString()); }
    QString commenterIdValue() const { return commenterId.value_or(QString()); }
    QString creationTimeValue() const { return creationTime.value_or(QString()); }
    QString idValue() const { return id.value_or(QString()); }
    bool hasPodcast() const { return podcast.has_value(); }
    // Gives a default PodcastBean when none is set, so hasPodcast() is the way to tell a missing
    // record from one whose fields are empty.
    PodcastBean podcastValue() const { return podcast.value_or(PodcastBean{}); }
    bool hasMentionUser() const { return mentionUser.has_value(); }
    AuthorBean mentionUserValue() const { return mentionUser.value_or(AuthorBean{}); }
    bool hasCommenter() const { return commenter.has_value(); }
    AuthorBean commenterValue() const { return commenter.value_or(AuthorBean{}); }
    QVariantList repliesValue() const;
    QVariantList attachmentsValue() const;

    // Written out: a defaulted one would need CommentBean complete for replies.
    bool operator==(const CommentBean &other) const;
};
