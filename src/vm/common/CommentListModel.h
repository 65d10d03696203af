#pragma once

#include "bean/CommentBean.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// Top-level comments of one episode with their loaded replies, for the player
// pages' comment sections. Rows are values: every change of a comment (a new
// reply page, a deleted reply) replaces its row in place.
class CommentListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a player view model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        CommentRole = Qt::UserRole + 1,
        IdRole,
        TextRole,
        CommenterIdRole,
        CommenterNameRole,
        AvatarUrlRole,
        CreationDateRole,
        ReplyCountRole,
        RepliesRole, // list of maps with the same keys as these roles
        HasMoreRepliesRole,
    };

    explicit CommentListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }

    const QList<CommentBean> &comments() const { return m_rows; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // Index of the first comment with this id, -1 for none (or an empty id).
    int indexOfId(const QString &id) const;
    const CommentBean &at(int row) const { return m_rows.at(row); }

    void clear();
    // Appends the comments whose id is not listed yet (each comment is shown
    // once, even when two loads deliver the same page); returns those appended.
    QList<CommentBean> appendNew(const QList<CommentBean> &comments);
    void prepend(const CommentBean &comment);
    void replaceAt(int row, const CommentBean &comment);
    void removeAt(int row);

    // The replies asked for by the next reply page of a comment: 2 on the
    // first page, 5 on every later one.
    static int replyPageSize(const CommentBean &comment) { return comment.replyPage == 0 ? 2 : 5; }
    // A reply page that arrived for the listed comment with this id: the
    // replies not yet listed (by id) are appended; a short or empty page ends
    // them. No-op for an unlisted id.
    void mergeReplyPage(const QString &commentId, const QList<CommentBean> &page, int asked);
    // A reply the listener stored, under every listed comment it answers,
    // whose reply count grows by one.
    void appendReply(const QString &repliedCommentId, const CommentBean &reply);
    // A deleted entry: the top-level comment, or the reply under the comment
    // it answers (whose reply count shrinks by one).
    void removeEntry(const QString &id, bool isReply, const QString &repliedCommentId);

    // The map QML reads for one comment or reply.
    static QVariantMap rowMap(const CommentBean &comment);

Q_SIGNALS:
    void countChanged();

private:
    QList<CommentBean> m_rows;
};
