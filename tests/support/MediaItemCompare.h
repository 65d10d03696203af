#pragma once

#include <QVariantMap>
#include <QtTest>

// Compares media-item extras key by key: the same keys, the same text values,
// and a null QVariant ("present with no value") only where one is expected.
inline void compareExtras(const QVariantMap &actual, const QVariantMap &expected)
{
    QCOMPARE(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant a = actual.value(it.key());
        QVERIFY2(a.isNull() == it.value().isNull(), qPrintable(it.key()));
        if (!it.value().isNull())
            QVERIFY2(a.toString() == it.value().toString(),
                     qPrintable(it.key() + QStringLiteral(" = ") + a.toString()));
    }
}
