#pragma once

#include <QAbstractListModel>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A list of records (Q_GADGET beans held as QVariant) for a QML view. Each row
// gives the record itself, its position among the records and whether it is
// the last one (lists draw no divider under their last row). With `reversed`
// the rows show the records from the last to the first; `index` stays the
// record's position in the list as loaded, which is what taps hand on.
class RecordListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool reversed READ reversed WRITE setReversed NOTIFY reversedChanged)

public:
    enum Role {
        RecordRole = Qt::UserRole + 1,
        IndexRole,
        IsFirstRole,
        IsLastRole,
        RecordIdRole,
    };
    Q_ENUM(Role)

    explicit RecordListModel(QObject *parent = nullptr);
    ~RecordListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_records.size()); }
    bool reversed() const { return m_reversed; }
    void setReversed(bool reversed);

    const QVariantList &records() const { return m_records; }
    // The record at a position of the loaded list (not a view row); invalid outside.
    Q_INVOKABLE QVariant recordAt(int index) const;

    // Adds records after the loaded ones.
    void append(const QVariantList &records);
    // Replaces every record at once.
    void reset(const QVariantList &records = {});
    // Replaces one record in place (a badge cleared, a favourite toggled).
    void replaceAt(int index, const QVariant &record);
    // Takes out every record whose "id" is `id`, row by row (the view keeps its
    // place); the number taken out.
    int removeById(const QString &id);
    // The "id" of a record (its gadget property or its map key); "" without one.
    static QString recordId(const QVariant &record);

    template<typename T>
    QList<T> recordsAs() const
    {
        QList<T> out;
        out.reserve(m_records.size());
        for (const QVariant &record : m_records)
            out.append(record.value<T>());
        return out;
    }

Q_SIGNALS:
    void countChanged();
    void reversedChanged();

private:
    int rowOf(int index) const;
    int indexOf(int row) const;
    void edgeRowsChanged(int firstIndex, int lastIndex);

    QVariantList m_records;
    bool m_reversed = false;
};
