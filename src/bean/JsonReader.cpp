/*
 * Looks up single members of a JSON object and passes each value, with the record and key for
 * error texts, to the JsonRules functions that check its type. Methods returning a plain value put
 * 0 or false in place of an absent one, and the check methods run the same rules only for their
 * exceptions. Date parsing and the error texts are also built here.
 */
#include "bean/JsonReader.h"

#include <QDate>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

QLatin1StringView jsonTypeName(QJsonValue::Type type)
{
    switch (type) {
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

// Reads like: CategoryBean: "name" must be text, found number. The key is copied because the view
// may point to a temporary, such as the result of elementKey().
JsonTypeError::JsonTypeError(QLatin1StringView record, QAnyStringView key, QLatin1StringView expected,
                             QJsonValue::Type found)
    : AppError(QString(record) + u": \""_s + key.toString() + u"\" must be "_s + expected + u", found "_s
               + jsonTypeName(found))
    , m_record(record)
    , m_key(key.toString())
{
}

// m_key stays empty, since the answer as a whole is at fault.
JsonTypeError::JsonTypeError(QLatin1StringView record, QLatin1StringView expected, QJsonValue::Type found)
    : AppError(QString(record) + u": the answer must be "_s + expected + u", found "_s + jsonTypeName(found))
    , m_record(record)
{
}

namespace JsonRules {

std::optional<QDateTime> parseDate(const QString &text)
{
    const QString s = text.trimmed();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        // Servers send up to seven fractional digits; Qt reads at most three.
        static const QRegularExpression longFraction(u"(\\.\\d{3})\\d+"_s);
        // Cuts the fraction without rounding and keeps the zone: ".1234567Z" becomes ".123Z". It
        // works on a copy because the day-only attempt below reads s.
        QString shortened = s;
        shortened.replace(longFraction, u"\\1"_s);
        dt = QDateTime::fromString(shortened, Qt::ISODateWithMs);
    }
    if (!dt.isValid()) {
        // A text that gives only a day becomes the start of that day in local time.
        const QDate day = QDate::fromString(s, Qt::ISODate);
        if (day.isValid())
            dt = day.startOfDay();
    }
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

QString elementKey(QAnyStringView key, qsizetype index)
{
    // Key "items" and index 2 give items[2]; indexes count from 0.
    return key.toString() + u'[' + QString::number(index) + u']';
}

} // namespace JsonRules

bool JsonReader::has(QLatin1StringView key) const
{
    // A missing key yields Undefined, so it and an explicit null both give false; a value of the
    // wrong type still gives true.
    return !JsonRules::isAbsent(m_object.value(key).type());
}

std::optional<QString> JsonReader::text(QLatin1StringView key) const
{
    return JsonRules::text(m_object.value(key), m_record, key);
}

std::optional<qint64> JsonReader::nullableInteger(QLatin1StringView key) const
{
    return JsonRules::integer(m_object.value(key), m_record, key);
}

qint64 JsonReader::integer64(QLatin1StringView key) const
{
    return nullableInteger(key).value_or(0);
}

int JsonReader::integer(QLatin1StringView key) const
{
    // Uses the 32-bit rule instead of narrowing integer64(), so 3000000000 throws and does not
    // wrap.
    return JsonRules::integer32(m_object.value(key), m_record, key).value_or(0);
}

std::optional<bool> JsonReader::nullableBoolean(QLatin1StringView key) const
{
    return JsonRules::boolean(m_object.value(key), m_record, key);
}

bool JsonReader::boolean(QLatin1StringView key) const
{
    return nullableBoolean(key).value_or(false);
}

std::optional<QDateTime> JsonReader::date(QLatin1StringView key) const
{
    return JsonRules::date(m_object.value(key), m_record, key);
}

std::optional<QStringList> JsonReader::texts(QLatin1StringView key) const
{
    return JsonRules::texts(m_object.value(key), m_record, key);
}

void JsonReader::checkTexts(std::initializer_list<QLatin1StringView> keys) const
{
    for (QLatin1StringView key : keys)
        (void)text(key);
}

void JsonReader::checkIntegers(std::initializer_list<QLatin1StringView> keys) const
{
    // Checks against the 64-bit range, so 3000000000 passes here although integer() would reject
    // it.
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
    // A value that is not an array passes, whereas texts() throws for it unless it is missing or
    // null.
    JsonRules::checkTextArray(m_object.value(key), m_record, key);
}
