#pragma once

#include <QList>
#include <QMetaEnum>
#include <QString>
#include <QStringView>
#include <optional>
#include <span>

// Shared look-ups of the app's enumerations: each keeps its members, wire
// values and labels in one table in declaration order.
namespace EnumTable {

template<typename E>
struct Row
{
    E member;
    int value;
    QStringView label;
};

// The first member, in declaration order, whose wire value equals value.
template<typename E>
std::optional<E> byValue(std::span<const Row<E>> rows, int value)
{
    for (const Row<E> &row : rows) {
        if (row.value == value)
            return row.member;
    }
    return std::nullopt;
}

template<typename E>
const Row<E> &rowOf(std::span<const Row<E>> rows, E member)
{
    for (const Row<E> &row : rows) {
        if (row.member == member)
            return row;
    }
    return rows.front(); // unreachable: every member has its row
}

// The members in declaration order.
template<typename E>
QList<E> members(std::span<const Row<E>> rows)
{
    QList<E> out;
    for (const Row<E> &row : rows)
        out.append(row.member);
    return out;
}

template<typename E>
QString label(std::span<const Row<E>> rows, E member)
{
    return rowOf<E>(rows, member).label.toString();
}

// The member of an optional wire value; `fallback` when absent or unknown.
template<typename E>
E fromValue(std::span<const Row<E>> rows, std::optional<int> value, E fallback)
{
    return value ? byValue<E>(rows, *value).value_or(fallback) : fallback;
}

// The member's name as declared ("video").
template<typename E>
QString name(E member)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(member)));
}

// The member whose declared name equals text exactly.
template<typename E>
std::optional<E> byName(QStringView text)
{
    const QMetaEnum meta = QMetaEnum::fromType<E>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (QLatin1StringView(meta.key(i)) == text)
            return E(meta.value(i));
    }
    return std::nullopt;
}

// "EpisodeTypeEnum.video": the enumeration's name, ".", the member's name.
template<typename E>
QString toText(QStringView enumName, E member)
{
    return enumName.toString() + u'.' + name(member);
}

} // namespace EnumTable
