/*
 * Holds the records in loaded order and changes only the mapping to view rows when the list is
 * reversed, so storage is never reordered. Each change to the records is announced in view rows,
 * with the begin and end calls around the edit of m_records as QAbstractListModel demands. The
 * first, last and index roles are computed from the position on each read, so after rows come or
 * go a dataChanged tells the view which surviving rows to read again.
 */
#include "vm/common/RecordListModel.h"

#include <QMetaProperty>

RecordListModel::RecordListModel(QObject *parent) : QAbstractListModel(parent) {}

RecordListModel::~RecordListModel() = default;

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int RecordListModel::rowOf(int index) const
{
    // The mapping is its own inverse, so indexOf uses the same formula: with 5 reversed records,
    // index 1 is row 3 and row 3 is index 1.
    return m_reversed ? count() - 1 - index : index;
}

int RecordListModel::indexOf(int row) const
{
    return m_reversed ? count() - 1 - row : row;
}

// The "id" property of a gadget record, or its "id" key in a map.
QString RecordListModel::recordId(const QVariant &record)
{
    // Types without a meta-object fall through to the map lookup. A gadget that has no "id"
    // property gives "" at once and is not tried as a map.
    if (const QMetaObject *meta = record.metaType().metaObject()) {
        const int at = meta->indexOfProperty("id");
        if (at >= 0)
            return meta->property(at).readOnGadget(record.constData()).toString();
        return {};
    }
    return record.toMap().value(QStringLiteral("id")).toString();
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int at = indexOf(index.row());
    switch (role) {
    case RecordRole:
        return m_records.at(at);
    case IndexRole:
        return at;
    case IsFirstRole:
        return index.row() == 0;
    case IsLastRole:
        return index.row() == count() - 1;
    case RecordIdRole:
        return recordId(m_records.at(at));
    default:
        return {};
    }
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    return {
        {RecordRole, "record"},
        {IndexRole, "recordIndex"},
        {IsFirstRole, "isFirst"},
        {IsLastRole, "isLast"},
        {RecordIdRole, "recordId"},
    };
}

QVariant RecordListModel::recordAt(int index) const
{
    return index >= 0 && index < count() ? m_records.at(index) : QVariant();
}

void RecordListModel::setReversed(bool reversed)
{
    if (m_reversed == reversed)
        return;
    beginResetModel();
    m_reversed = reversed;
    endResetModel();
    Q_EMIT reversedChanged();
}

// The first and last view rows carry isFirst/isLast: when rows arrive at an
// edge, the row that was there before loses its flag.
void RecordListModel::edgeRowsChanged(int firstIndex, int lastIndex)
{
    if (firstIndex < 0 || lastIndex >= count() || firstIndex > lastIndex)
        return;
    // Reversing swaps the order of the two ends, while dataChanged needs the upper row first.
    const QModelIndex a = index(qMin(rowOf(firstIndex), rowOf(lastIndex)));
    const QModelIndex b = index(qMax(rowOf(firstIndex), rowOf(lastIndex)));
    Q_EMIT dataChanged(a, b, {IsFirstRole, IsLastRole, IndexRole});
}

void RecordListModel::append(const QVariantList &records)
{
    if (records.isEmpty())
        return;
    const int before = count();
    if (m_reversed) {
        // The newest records lead the view; the rows below shift down.
        beginInsertRows({}, 0, int(records.size()) - 1);
        // Storage grows at the end even though the view inserts at the top. With 3 records and 2
        // more, the new indexes 3 and 4 take rows 1 and 0, and old index 2 moves from row 0 to row
        // 2.
        m_records.append(records);
        endInsertRows();
    } else {
        beginInsertRows({}, before, before + int(records.size()) - 1);
        m_records.append(records);
        endInsertRows();
    }
    if (before > 0)
        edgeRowsChanged(before - 1, before - 1);
    Q_EMIT countChanged();
}

void RecordListModel::reset(const QVariantList &records)
{
    const int before = count();
    beginResetModel();
    m_records = records;
    endResetModel();
    // A reset to the same number of records is announced by the model reset alone.
    if (before != count())
        Q_EMIT countChanged();
}

void RecordListModel::replaceAt(int index, const QVariant &record)
{
    if (index < 0 || index >= count())
        return;
    m_records[index] = record;
    const QModelIndex at = this->index(rowOf(index));
    Q_EMIT dataChanged(at, at);
}

int RecordListModel::removeById(const QString &id)
{
    int removed = 0;
    // Walking from the end keeps the indexes still to be visited valid after a removal. The row is
    // worked out before the removal, while count() still includes the record. Records without an
    // id read as "", so an empty `id` matches those.
    for (int at = count() - 1; at >= 0; --at) {
        if (recordId(m_records.at(at)) != id)
            continue;
        const int row = rowOf(at);
        beginRemoveRows({}, row, row);
        m_records.removeAt(at);
        endRemoveRows();
        ++removed;
    }
    if (removed == 0)
        return 0;
    // The rows that now stand at the edges, and every index after a gap.
    if (count() > 0)
        Q_EMIT dataChanged(index(0), index(count() - 1), {IsFirstRole, IsLastRole, IndexRole});
    Q_EMIT countChanged();
    return removed;
}
