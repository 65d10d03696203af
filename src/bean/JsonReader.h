#pragma once

#include "app/AppError.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QStringList>
#include <initializer_list>
#include <optional>

// A member of an answer holds a value of another type than the record expects.
// The whole parse fails: a half-read record would pass for a good one.
class JsonTypeError : public AppError
{
public:
    JsonTypeError(QLatin1StringView record, const QString &key, QLatin1StringView expected,
                  const QJsonValue &found);
    // An answer (not a member) of the wrong shape.
    JsonTypeError(QLatin1StringView record, QLatin1StringView expected, const QJsonValue &found);

    QString record() const { return m_record; }
    QString key() const { return m_key; }

private:
    QString m_record;
    QString m_key;
};

// Name of a JSON value's type, for error texts.
QLatin1StringView jsonTypeName(const QJsonValue &value);

// Reads the members of one JSON object for one record, applying the shared
// rules: missing or null gives the field's default; a present value of another
// type throws JsonTypeError naming the record and the key. Members the record
// reads but does not keep go through the check...() functions so that they are
// type-checked all the same.
class JsonReader
{
public:
    JsonReader(const QJsonObject &object, QLatin1StringView record)
        : m_object(object), m_record(record) {}

    const QJsonObject &object() const { return m_object; }
    QLatin1StringView record() const { return m_record; }
    QJsonValue value(QLatin1StringView key) const { return m_object.value(key); }
    // Present and not null.
    bool has(QLatin1StringView key) const;

    std::optional<QString> text(QLatin1StringView key) const;
    int integer(QLatin1StringView key) const;
    qint64 integer64(QLatin1StringView key) const;
    std::optional<qint64> nullableInteger(QLatin1StringView key) const;
    bool boolean(QLatin1StringView key) const;
    std::optional<bool> nullableBoolean(QLatin1StringView key) const;
    // ISO-8601, leniently: text that does not parse is absent.
    std::optional<QDateTime> date(QLatin1StringView key) const;
    // Missing or null: absent. Otherwise an array whose every element is a text.
    std::optional<QStringList> texts(QLatin1StringView key) const;

    // Built only when present and not null; any other non-object throws.
    template<typename T>
    std::optional<T> record(QLatin1StringView key) const
    {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isObject())
            throw JsonTypeError(m_record, key, QLatin1StringView("object"), v);
        return T::fromJson(v.toObject());
    }

    // Built only when the member is an array (anything else keeps the default,
    // an empty list); every element must be an object.
    template<typename T>
    QList<T> list(QLatin1StringView key) const
    {
        QList<T> out;
        forEachObject(key, [&out](const QJsonObject &o) { out.append(T::fromJson(o)); });
        return out;
    }

    // Calls fn for every element of the member when it is an array; a
    // non-object element throws.
    template<typename Fn>
    void forEachObject(QLatin1StringView key, Fn fn) const
    {
        const QJsonValue v = m_object.value(key);
        if (!v.isArray())
            return;
        const QJsonArray array = v.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonValue element = array.at(i);
            if (!element.isObject())
                throw JsonTypeError(m_record, elementKey(key, i), QLatin1StringView("object"), element);
            fn(element.toObject());
        }
    }

    // Read and not kept.
    void checkTexts(std::initializer_list<QLatin1StringView> keys) const;
    void checkIntegers(std::initializer_list<QLatin1StringView> keys) const;
    void checkBooleans(std::initializer_list<QLatin1StringView> keys) const;
    // When the member is an array, every element must be a text.
    void checkTextArray(QLatin1StringView key) const;
    template<typename T>
    void checkRecord(QLatin1StringView key) const { (void)record<T>(key); }
    template<typename T>
    void checkList(QLatin1StringView key) const
    {
        forEachObject(key, [](const QJsonObject &o) { (void)T::fromJson(o); });
    }

private:
    static QString elementKey(QLatin1StringView key, qsizetype index);

    QJsonObject m_object;
    QLatin1StringView m_record;
};

template<typename T>
QLatin1StringView recordName()
{
    return QLatin1StringView(T::staticMetaObject.className());
}

// An object answer: anything but a JSON object fails.
template<typename T>
T objectOf(const QJsonValue &answer)
{
    if (!answer.isObject())
        throw JsonTypeError(recordName<T>(), QLatin1StringView("object"), answer);
    return T::fromJson(answer.toObject());
}

// A list answer: one record per element of "items", in order. The answer must
// be an object; "items" missing, null or not an array gives an empty list;
// every element must be an object.
template<typename T>
QList<T> listOf(const QJsonValue &answer)
{
    if (!answer.isObject())
        throw JsonTypeError(recordName<T>(), QLatin1StringView("object with \"items\""), answer);
    const QJsonObject object = answer.toObject();
    return JsonReader(object, recordName<T>()).list<T>(QLatin1StringView("items"));
}
