/*
 * Turns JSON fixtures into Qt Test table rows and checks each row against a record type. A data
 * function calls addParseColumns() first; addOk() and addTypeError() then stream four values in
 * that same column order, and runParseRow() fetches them by name. An invalid expected value
 * selects the error path, a valid one the comparison path. dumpVariant() only feeds failure
 * messages.
 */
#pragma once

#include "bean/JsonReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QVariant>
#include <QtTest>

// Shared by the record tests: JSON from text, readable dumps of records, and
// one row runner for "JSON in → record out, or a type error naming a key".

inline QJsonObject parseObject(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // A top-level array is refused as well as broken syntax. Stopping here matters because
    // doc.object() would otherwise give an empty object, which parses to a default record.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("fixture is not a JSON object: %s (%s)", json.constData(), qPrintable(error.errorString()));
    return doc.object();
}

// The object is taken by value, so the caller's fixture stays unchanged and can seed further rows.
inline QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    object.insert(key, value);
    return object;
}

inline QJsonObject without(QJsonObject object, const QString &key)
{
    object.remove(key);
    return object;
}

inline QString dumpVariant(const QVariant &value)
{
    if (const QMetaObject *meta = value.metaType().metaObject()) {
        QStringList parts;
        // Starting at propertyOffset() leaves out inherited properties; nested records are printed
        // by recursion.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            parts << QString::fromLatin1(p.name()) + QLatin1Char('=') + dumpVariant(p.readOnGadget(value.constData()));
        }
        return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        QStringList parts;
        for (const QVariant &element : value.toList())
            parts << dumpVariant(element);
        return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    return value.toString();
}

inline void addParseColumns()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QVariant>("expected");   // invalid: a type error
    QTest::addColumn<QString>("errorRecord");
    QTest::addColumn<QString>("errorKey");
}

template<typename T>
void addOk(const char *name, const QJsonObject &json, const T &expected)
{
    QTest::addRow("%s", name) << json << QVariant::fromValue(expected) << QString() << QString();
}

inline void addTypeError(const char *name, const QJsonObject &json, const char *record, const char *key)
{
    QTest::addRow("%s", name) << json << QVariant() << QString::fromLatin1(record) << QString::fromLatin1(key);
}

template<typename T>
void runParseRow()
{
    QFETCH(QJsonObject, json);
    QFETCH(QVariant, expected);
    QFETCH(QString, errorRecord);
    QFETCH(QString, errorKey);
    // The error path compares both record and key, since a nested record can raise the error in
    // place of T.
    if (!expected.isValid()) {
        try {
            const T parsed = T::fromJson(json);
            QFAIL(qPrintable(QLatin1String("no type error; parsed ") + dumpVariant(QVariant::fromValue(parsed))));
        } catch (const JsonTypeError &e) {
            QCOMPARE(e.record(), errorRecord);
            QCOMPARE(e.key(), errorKey);
        }
        return;
    }
    const T parsed = T::fromJson(json);
    const T want = expected.value<T>();
    // Compares with the record's own operator== so that a mismatch can print both sides in full.
    if (!(parsed == want)) {
        QFAIL(qPrintable(QLatin1String("\n got: ") + dumpVariant(QVariant::fromValue(parsed))
                         + QLatin1String("\nwant: ") + dumpVariant(expected)));
    }
}
