#pragma once

#include <QList>
#include <QVariant>
#include <QVariantList>

// A list of records as QML reads it: each element a value-type variant.
template<typename T>
QVariantList toVariantList(const QList<T> &records)
{
    QVariantList out;
    out.reserve(records.size());
    for (const T &record : records)
        out.append(QVariant::fromValue(record));
    return out;
}
