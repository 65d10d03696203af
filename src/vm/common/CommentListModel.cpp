/*
 * Holds a list of comments, each carrying its loaded replies, and exposes them to QML through
 * roles. Loaded pages come in through appendNew and mergeReplyPage, which skip ids already listed,
 * while single new or deleted entries go through prepend, appendReply and removeEntry. Changes to
 * replies are made on a copy of the comment, which replaceAt then writes back, so views hear of
 * them as a change of the whole row.
 */
#include "vm/common/CommentListModel.h"

#include "utils/AppUtils.h"

#include <QSet>

using namespace Qt::StringLiterals;

CommentListModel::CommentListModel(QObject *parent) : QAbstractListModel(parent) {}

int CommentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariantMap CommentListModel::rowMap(const CommentBean &c)
{
    // Replies are flattened one level deep: a reply's map has no replies or count of its own, but
    // adds the mentioned name and the id of the comment it answers.
    QVariantList replies;
    replies.reserve(c.replies.size());
    for (const CommentBean &reply : c.replies) {
        QVariantMap r{
            {u"id"_s, reply.idValue()},
            {u"text"_s, reply.textValue()},
            {u"commenterId"_s, reply.commenterIdValue()},
            {u"commenterName"_s, reply.commenterValue().nameValue()},
            {u"avatarUrl"_s, reply.commenterValue().avatarFullUrlValue()},
            {u"mentionName"_s, reply.mentionUserValue().nameValue()},
            {u"creationDate"_s, AppUtils::convertTimeStrWithT(reply.creationTimeValue())},
            {u"repliedCommentId"_s, reply.repliedCommentIdValue()},
        };
        replies.append(r);
    }
    return {
        {u"id"_s, c.idValue()},
        {u"text"_s, c.textValue()},
        {u"commenterId"_s, c.commenterIdValue()},
        {u"commenterName"_s, c.commenterValue().nameValue()},
        {u"avatarUrl"_s, c.commenterValue().avatarFullUrlValue()},
        {u"creationDate"_s, AppUtils::convertTimeStrWithT(c.creationTimeValue())},
        {u"replyCount"_s, c.replyCount},
        {u"replies"_s, replies},
        {u"hasMoreReplies"_s, c.hasMoreReplies},
    };
}

QVariant CommentListModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid or out-of-range indexes before m_rows is read, as at() needs a valid row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CommentBean &c = m_rows.at(index.row());
    switch (role) {
    case CommentRole:
        return QVariant::fromValue(c);
    case IdRole:
        return c.idValue();
    case TextRole:
        return c.textValue();
    case CommenterIdRole:
        return c.commenterIdValue();
    case CommenterNameRole:
        return c.commenterValue().nameValue();
    case AvatarUrlRole:
        return c.commenterValue().avatarFullUrlValue();
    case CreationDateRole:
        return AppUtils::convertTimeStrWithT(c.creationTimeValue());
    case ReplyCountRole:
        return c.replyCount;
    case RepliesRole:
        // Builds the whole map to take one entry from it, so the reply maps have a single
        // definition.
        return rowMap(c).value(u"replies"_s);
    case HasMoreRepliesRole:
        return c.hasMoreReplies;
    default:
        return {};
    }
}

QHash<int, QByteArray> CommentListModel::roleNames() const
{
    return {
        {CommentRole, "comment"},
        {IdRole, "commentId"},
        {TextRole, "text"},
        {CommenterIdRole, "commenterId"},
        {CommenterNameRole, "commenterName"},
        {AvatarUrlRole, "avatarUrl"},
        {CreationDateRole, "creationDate"},
        {ReplyCountRole, "replyCount"},
        {RepliesRole, "replies"},
        {HasMoreRepliesRole, "hasMoreReplies"},
    };
}

int CommentListModel::indexOfId(const QString &id) const
{
    // An empty id would otherwise match the first comment that has no id.
    if (id.isEmpty())
        return -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).idValue() == id)
            return i;
    }
    return -1;
}

void CommentListModel::clear()
{
    // Clearing an empty list returns early, so views are not reset for nothing.
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
    Q_EMIT countChanged();
}

QList<CommentBean> CommentListModel::appendNew(const QList<CommentBean> &comments)
{
    QSet<QString> listed;
    for (const CommentBean &c : m_rows)
        listed.insert(c.idValue());
    QList<CommentBean> fresh;
    for (const CommentBean &c : comments) {
        const QString id = c.idValue();
        // A comment without an id cannot be told apart: it is kept.
        if (!id.isEmpty() && listed.contains(id))
            continue;
        // Adding the id here also drops a repeat within the same batch, not just one already in
        // the rows.
        listed.insert(id);
        fresh.append(c);
    }
    if (fresh.isEmpty())
        return fresh;
    // The range is inclusive: 3 fresh comments after 10 rows take rows 10 to 12. An empty batch
    // has returned above, as it would give a last row before the first.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + fresh.size() - 1));
    m_rows.append(fresh);
    endInsertRows();
    Q_EMIT countChanged();
    return fresh;
}

void CommentListModel::prepend(const CommentBean &comment)
{
    // No check for duplicates is made here. If a later page brings the same comment with its id,
    // appendNew skips it.
    beginInsertRows({}, 0, 0);
    m_rows.prepend(comment);
    endInsertRows();
    Q_EMIT countChanged();
}

void CommentListModel::replaceAt(int row, const CommentBean &comment)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row] = comment;
    // No roles are listed, so views refresh every role of the row, including the reply list.
    Q_EMIT dataChanged(index(row), index(row));
}

void CommentListModel::removeAt(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

void CommentListModel::mergeReplyPage(const QString &commentId, const QList<CommentBean> &page, int asked)
{
    const int row = indexOfId(commentId);
    if (row < 0)
        return;
    // Works on a copy, so the row changes once, in replaceAt, after the replies and the flag are
    // both settled.
    CommentBean updated = m_rows.at(row);
    if (!page.isEmpty()) {
        // A reply posted from this page is already listed; the server's pages,
        // oldest first, bring it again once the paging reaches it.
        QSet<QString> listed;
        for (const CommentBean &reply : updated.replies)
            listed.insert(reply.idValue());
        for (const CommentBean &reply : page) {
            const QString id = reply.idValue();
            if (!id.isEmpty() && listed.contains(id))
                continue;
            listed.insert(id);
            updated.replies.append(reply);
        }
        // Judged by the size of the page, not by how many replies were new. With 5 asked and 5
        // received, 2 of them already listed, 3 are appended and more are still expected; 4
        // received would end the paging.
        updated.hasMoreReplies = page.size() >= asked;
    } else {
        updated.hasMoreReplies = false;
    }
    replaceAt(row, updated);
}

void CommentListModel::appendReply(const QString &repliedCommentId, const CommentBean &reply)
{
    // Goes through all rows instead of stopping at the first match, so each row with this id gets
    // the reply.
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).idValue() != repliedCommentId)
            continue;
        CommentBean comment = m_rows.at(row);
        comment.replies.append(reply);
        // The count is the server's, which now holds the reply too.
        comment.replyCount += 1;
        replaceAt(row, comment);
    }
}

void CommentListModel::removeEntry(const QString &id, bool isReply, const QString &repliedCommentId)
{
    if (!isReply) {
        // An unknown id gives -1, which removeAt ignores.
        removeAt(indexOfId(id));
        return;
    }
    const int row = repliedCommentId.isEmpty() ? -1 : indexOfId(repliedCommentId);
    if (row < 0 || m_rows.at(row).replies.isEmpty())
        return;
    CommentBean comment = m_rows.at(row);
    // The count falls by one only if a loaded reply was really removed, and never below 0.
    if (comment.replies.removeIf([&](const CommentBean &r) { return r.idValue() == id; }) > 0)
        comment.replyCount = qMax(0, comment.replyCount - 1);
    replaceAt(row, comment);
}
