#pragma once

#include "bean/CommentBean.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One notification of the messages page: a reply to the user's comment or a
// support message, with the comment it is about.
struct FeedbackBean
{
    Q_GADGET
    QML_VALUE_TYPE(feedbackBean)
    Q_PROPERTY(QString creationTime READ creationTimeValue)
    Q_PROPERTY(QString id READ idValue)
    Q_PROPERTY(bool isRead MEMBER isRead)
    Q_PROPERTY(bool hasRelatedComment READ hasRelatedComment)
    Q_PROPERTY(CommentBean relatedComment READ relatedCommentValue)

public:
    std::optional<QString> creationTime{};
    std::optional<QString> id{};
    bool isRead = false;
    std::optional<CommentBean> relatedComment{};

    static FeedbackBean fromJson(const QJsonObject &json);

    QString creationTimeValue() const { return creationTime.value_or(QString()); }
    QString idValue() const { return id.value_or(QString()); }
    bool hasRelatedComment() const { return relatedComment.has_value(); }
    CommentBean relatedCommentValue() const { return relatedComment.value_or(CommentBean{}); }
};
