#pragma once

#include "base/AppError.h"

#include <QAnyStringView>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QStringList>
#include <QStringView>
#include <initializer_list>
#include <limits>
#include <optional>

// A member of an answer holds a value of another type than the record expects.
// The whole parse fails: a half-read record would pass for a good one.
class JsonTypeError : public AppError
{
public:
    JsonTypeError(QLatin1StringView record, QAnyStringView key, QLatin1StringView expected,
                  QJsonValue::Type found);
    // An answer (not a member) of the wrong shape.
    JsonTypeError(QLatin1StringView record, QLatin1StringView expected, QJsonValue::Type found);

    QString record() const { return m_record; }
    QString key() const { return m_key; }

private:
    QString m_record;
    QString m_key;
};

// Name of a JSON type, for error texts.
QLatin1StringView jsonTypeName(QJsonValue::Type type);

// The rules for one member value, shared by JsonReader (look-ups) and
// JsonSchema (one pass over the members). V is QJsonValue or
// QJsonValueConstRef. Missing or null gives the default; any other type than
// the field's throws JsonTypeError naming the record and the key.
namespace JsonRules {

inline bool isAbsent(QJsonValue::Type type)
{
    return type == QJsonValue::Null || type == QJsonValue::Undefined;
}

// The key of an object member, compared with a record's member names. Qt
// 6.4's QJsonObject hands its keys out only as new strings (its public API
// has no view of a key in place), so each member costs one such string.
class MemberKey
{
public:
    // it: a member of an object, as the object's const_iterator gives it.
    explicit MemberKey(const QJsonObject::const_iterator &it) : m_key(it.key()) {}

    // name: ASCII, as every record's member names are. A short loop beats a
    // call per comparison.
    bool equals(QLatin1StringView name) const
    {
        const qsizetype size = m_key.size();
        if (size != name.size())
            return false;
        const QChar *chars = m_key.constData();
        const char *bytes = name.data();
        for (qsizetype i = 0; i < size; ++i) {
            if (char16_t(uchar(bytes[i])) != chars[i].unicode())
                return false;
        }
        return true;
    }

private:
    QString m_key;
};

template<typename V>
std::optional<QString> text(const V &v, QLatin1StringView record, QAnyStringView key)
{
    const QJsonValue::Type type = v.type();
    if (type == QJsonValue::String)
        return v.toString();
    if (isAbsent(type))
        return std::nullopt;
    throw JsonTypeError(record, key, QLatin1StringView("text"), type);
}

template<typename V>
std::optional<qint64> integer(const V &v, QLatin1StringView record, QAnyStringView key)
{
    const QJsonValue::Type type = v.type();
    if (type == QJsonValue::Double) {
        // toInteger() falls back to its default for a fraction or an
        // out-of-range number, so a 0 from a non-zero double is not integral.
        const qint64 n = v.toInteger(0);
        if (n != 0 || v.toDouble() == 0.0)
            return n;
    } else if (isAbsent(type)) {
        return std::nullopt;
    }
    throw JsonTypeError(record, key, QLatin1StringView("an integer"), type);
}

// An integer that must fit an int field.
template<typename V>
std::optional<int> integer32(const V &v, QLatin1StringView record, QAnyStringView key)
{
    const std::optional<qint64> n = integer(v, record, key);
    if (n && (*n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()))
        throw JsonTypeError(record, key, QLatin1StringView("a 32-bit integer"), QJsonValue::Double);
    return n ? std::optional<int>(int(*n)) : std::nullopt;
}

template<typename V>
std::optional<bool> boolean(const V &v, QLatin1StringView record, QAnyStringView key)
{
    const QJsonValue::Type type = v.type();
    if (type == QJsonValue::Bool)
        return v.toBool();
    if (isAbsent(type))
        return std::nullopt;
    throw JsonTypeError(record, key, QLatin1StringView("a boolean"), type);
}

// ISO-8601, leniently: text that does not parse is absent.
std::optional<QDateTime> parseDate(const QString &text);

template<typename V>
std::optional<QDateTime> date(const V &v, QLatin1StringView record, QAnyStringView key)
{
    const std::optional<QString> raw = text(v, record, key);
    return raw ? parseDate(*raw) : std::nullopt;
}

QString elementKey(QAnyStringView key, qsizetype index);

// Missing or null: absent. Otherwise an array whose every element is a text.
template<typename V>
std::optional<QStringList> texts(const V &v, QLatin1StringView record, QAnyStringView key)
{
    const QJsonValue::Type type = v.type();
    if (isAbsent(type))
        return std::nullopt;
    if (type != QJsonValue::Array)
        throw JsonTypeError(record, key, QLatin1StringView("an array of texts"), type);
    const QJsonArray array = v.toArray();
    QStringList out;
    out.reserve(array.size());
    qsizetype i = 0;
    for (const QJsonValueConstRef element : array) {
        const QJsonValue::Type type = element.type();
        if (type != QJsonValue::String)
            throw JsonTypeError(record, elementKey(key, i), QLatin1StringView("text"), type);
        out.append(element.toString());
        ++i;
    }
    return out;
}

// When the value is an array, every element must be a text.
template<typename V>
void checkTextArray(const V &v, QLatin1StringView record, QAnyStringView key)
{
    if (v.type() != QJsonValue::Array)
        return;
    const QJsonArray array = v.toArray();
    qsizetype i = 0;
    for (const QJsonValueConstRef element : array) {
        const QJsonValue::Type type = element.type();
        if (type != QJsonValue::String)
            throw JsonTypeError(record, elementKey(key, i), QLatin1StringView("text"), type);
        ++i;
    }
}

// Built only when present and not null; any other non-object throws.
template<typename R, typename V>
std::optional<R> record(const V &v, QLatin1StringView recordName, QAnyStringView key)
{
    const QJsonValue::Type type = v.type();
    if (isAbsent(type))
        return std::nullopt;
    if (type != QJsonValue::Object)
        throw JsonTypeError(recordName, key, QLatin1StringView("object"), type);
    return R::fromJson(v.toObject());
}

// Calls fn for every element when the value is an array (anything else is
// not read); a non-object element throws.
template<typename V, typename Fn>
void forEachObject(const V &v, QLatin1StringView record, QAnyStringView key, Fn fn)
{
    if (v.type() != QJsonValue::Array)
        return;
    const QJsonArray array = v.toArray();
    qsizetype i = 0;
    for (const QJsonValueConstRef element : array) {
        const QJsonValue::Type type = element.type();
        if (type != QJsonValue::Object)
            throw JsonTypeError(record, elementKey(key, i), QLatin1StringView("object"), type);
        fn(element.toObject());
        ++i;
    }
}

// One record per element when the value is an array (anything else gives an
// empty list); a non-object element throws.
template<typename R, typename V>
QList<R> listOfObjects(const V &v, QLatin1StringView record, QAnyStringView key)
{
    QList<R> out;
    if (v.type() != QJsonValue::Array)
        return out;
    const QJsonArray array = v.toArray();
    out.reserve(array.size());
    qsizetype i = 0;
    for (const QJsonValueConstRef element : array) {
        const QJsonValue::Type type = element.type();
        if (type != QJsonValue::Object)
            throw JsonTypeError(record, elementKey(key, i), QLatin1StringView("object"), type);
        out.append(R::fromJson(element.toObject()));
        ++i;
    }
    return out;
}

} // namespace JsonRules

// Reads single members of one JSON object by look-up, applying the shared
// rules (records read all their members in one pass with JsonSchema; this is
// for the few members read apart, and for answers a method only inspects): missing or null gives the field's default; a present value of another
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
        return JsonRules::record<T>(m_object.value(key), m_record, key);
    }

    // Built only when the member is an array (anything else keeps the default,
    // an empty list); every element must be an object.
    template<typename T>
    QList<T> list(QLatin1StringView key) const
    {
        return JsonRules::listOfObjects<T>(m_object.value(key), m_record, key);
    }

    // Calls fn for every element of the member when it is an array; a
    // non-object element throws.
    template<typename Fn>
    void forEachObject(QLatin1StringView key, Fn fn) const
    {
        JsonRules::forEachObject(m_object.value(key), m_record, key, fn);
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
        throw JsonTypeError(recordName<T>(), QLatin1StringView("object"), answer.type());
    return T::fromJson(answer.toObject());
}

// A list answer: one record per element of "items", in order. The answer must
// be an object; "items" missing, null or not an array gives an empty list;
// every element must be an object.
template<typename T>
QList<T> listOf(const QJsonValue &answer)
{
    if (!answer.isObject())
        throw JsonTypeError(recordName<T>(), QLatin1StringView("object with \"items\""), answer.type());
    const QJsonObject object = answer.toObject();
    return JsonReader(object, recordName<T>()).list<T>(QLatin1StringView("items"));
}
