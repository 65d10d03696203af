#include "bean/JsonReader.h"

#include <QDate>
#include <QRegularExpression>
#include <limits>

using namespace Qt::StringLiterals;

QLatin1StringView jsonTypeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return "null"_L1;
    case QJsonValue::Bool:
        return "boolean"_L1;
    case QJsonValue::Double:
        return "number"_L1;
    case QJsonValue::String:
        return "text"_L1;
    case QJsonValue::Array:
        return "array"_L1;
    case QJsonValue::Object:
        return "object"_L1;
    case QJsonValue::Undefined:
        break;
    }
    return "nothing"_L1;
}

JsonTypeError::JsonTypeError(QLatin1StringView record, const QString &key, QLatin1StringView expected,
                             const QJsonValue &found)
    : AppError(QString(record) + u": \""_s + key + u"\" must be "_s + expected + u", found "_s
               + jsonTypeName(found))
    , m_record(record)
    , m_key(key)
{
}

JsonTypeError::JsonTypeError(QLatin1StringView record, QLatin1StringView expected, const QJsonValue &found)
    : AppError(QString(record) + u": the answer must be "_s + expected + u", found "_s + jsonTypeName(found))
    , m_record(record)
{
}

bool JsonReader::has(QLatin1StringView key) const
{
    const QJsonValue v = m_object.value(key);
    return !v.isUndefined() && !v.isNull();
}

std::optional<QString> JsonReader::text(QLatin1StringView key) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isString())
        return v.toString();
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    throw JsonTypeError(m_record, key, "text"_L1, v);
}

std::optional<qint64> JsonReader::nullableInteger(QLatin1StringView key) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (v.isDouble()) {
        // toInteger() falls back to its default for a fraction or an
        // out-of-range number, so a 0 from a non-zero double is not integral.
        const qint64 n = v.toInteger(0);
        if (n != 0 || v.toDouble() == 0.0)
            return n;
    }
    throw JsonTypeError(m_record, key, "an integer"_L1, v);
}

qint64 JsonReader::integer64(QLatin1StringView key) const
{
    return nullableInteger(key).value_or(0);
}

int JsonReader::integer(QLatin1StringView key) const
{
    const qint64 n = integer64(key);
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw JsonTypeError(m_record, key, "a 32-bit integer"_L1, m_object.value(key));
    return int(n);
}

std::optional<bool> JsonReader::nullableBoolean(QLatin1StringView key) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isBool())
        return v.toBool();
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    throw JsonTypeError(m_record, key, "a boolean"_L1, v);
}

bool JsonReader::boolean(QLatin1StringView key) const
{
    return nullableBoolean(key).value_or(false);
}

std::optional<QDateTime> JsonReader::date(QLatin1StringView key) const
{
    const std::optional<QString> raw = text(key);
    if (!raw)
        return std::nullopt;
    const QString s = raw->trimmed();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        // Servers send up to seven fractional digits; Qt reads at most three.
        static const QRegularExpression longFraction(u"(\\.\\d{3})\\d+"_s);
        QString shortened = s;
        shortened.replace(longFraction, u"\\1"_s);
        dt = QDateTime::fromString(shortened, Qt::ISODateWithMs);
    }
    if (!dt.isValid()) {
        const QDate day = QDate::fromString(s, Qt::ISODate);
        if (day.isValid())
            dt = day.startOfDay();
    }
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

std::optional<QStringList> JsonReader::texts(QLatin1StringView key) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isArray())
        throw JsonTypeError(m_record, key, "an array of texts"_L1, v);
    QStringList out;
    const QJsonArray array = v.toArray();
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        if (!element.isString())
            throw JsonTypeError(m_record, elementKey(key, i), "text"_L1, element);
        out.append(element.toString());
    }
    return out;
}

void JsonReader::checkTexts(std::initializer_list<QLatin1StringView> keys) const
{
    for (QLatin1StringView key : keys) {
        const QJsonValue v = m_object.value(key);
        if (!v.isString() && !v.isUndefined() && !v.isNull())
            throw JsonTypeError(m_record, key, "text"_L1, v);
    }
}

void JsonReader::checkIntegers(std::initializer_list<QLatin1StringView> keys) const
{
    for (QLatin1StringView key : keys)
        (void)nullableInteger(key);
}

void JsonReader::checkBooleans(std::initializer_list<QLatin1StringView> keys) const
{
    for (QLatin1StringView key : keys)
        (void)nullableBoolean(key);
}

void JsonReader::checkTextArray(QLatin1StringView key) const
{
    const QJsonValue v = m_object.value(key);
    if (!v.isArray())
        return;
    const QJsonArray array = v.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isString())
            throw JsonTypeError(m_record, elementKey(key, i), "text"_L1, array.at(i));
    }
}

QString JsonReader::elementKey(QLatin1StringView key, qsizetype index)
{
    return QString(key) + u'[' + QString::number(index) + u']';
}
