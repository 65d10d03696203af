/*
 * Converts a download record between a map or JSON object and its fields, driven by two tables
 * that pair each stored key with a member pointer. fromJson, toJson, storedKeys and storedValue
 * loop over the same two tables, so a field added to a table is read, written and listed without
 * further changes here. Texts come before integers on each of these paths. Reading is strict: a
 * value of the wrong kind throws and no bean is returned.
 */
#include "bean/LocalAudioBean.h"

#include "base/AppError.h"

#include <QJsonValue>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using TextField = std::optional<QString> LocalAudioBean::*;
using IntField = qint64 LocalAudioBean::*;

// The member pointer lets one loop reach a different field per entry, applied as bean.*(t.field)
// when reading and this->*(t.field) when writing.
struct TextKey { QString key; TextField field; };
struct IntKey { QString key; IntField field; };

// The order in which a record is read: the first bad value decides the error.
const QList<TextKey> &textKeys()
{
    static const QList<TextKey> keys{
        {u"name"_s, &LocalAudioBean::name},
        {u"logoFullUrl"_s, &LocalAudioBean::logoFullUrl},
        {u"description"_s, &LocalAudioBean::description},
        {u"albumId"_s, &LocalAudioBean::albumId},
        {u"albumName"_s, &LocalAudioBean::albumName},
        {u"logo"_s, &LocalAudioBean::logo},
        {u"episodeId"_s, &LocalAudioBean::episodeId},
        {u"publishDate"_s, &LocalAudioBean::publishDate},
        {u"podcastId"_s, &LocalAudioBean::podcastId},
        {u"textWebUrl"_s, &LocalAudioBean::textWebUrl},
        {u"videoUrl"_s, &LocalAudioBean::videoUrl},
        {u"pathUrl"_s, &LocalAudioBean::pathUrl},
        {u"podcastName"_s, &LocalAudioBean::podcastName},
        {u"filePath"_s, &LocalAudioBean::filePath},
        {u"playedCountStr"_s, &LocalAudioBean::playedCountStr},
    };
    return keys;
}

// Read after the texts: if both "name" and "duration" hold bad values, the error names "name".
const QList<IntKey> &intKeys()
{
    static const QList<IntKey> keys{
        {u"duration"_s, &LocalAudioBean::duration},
        {u"totalSize"_s, &LocalAudioBean::totalSize},
        {u"progress"_s, &LocalAudioBean::progress},
        {u"isDownloaded"_s, &LocalAudioBean::isDownloaded},
        {u"downloadedSize"_s, &LocalAudioBean::downloadedSize},
    };
    return keys;
}

// Being noreturn, it can end readInt without a return value there. Callers pass only non-null
// values, so the variant has a type name to report.
[[noreturn]] void wrongKind(const QString &key, const QVariant &value, const char *expected)
{
    throw AppError(u"LocalAudioBean: \""_s + key + u"\" holds "_s
                   + QString::fromLatin1(value.metaType().name()) + u", expected "_s
                   + QString::fromLatin1(expected));
}

// Only a QString is accepted, with no conversion: a number 12 under a text key throws instead of
// becoming "12".
std::optional<QString> readText(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd() || it->isNull())
        return std::nullopt;
    if (it->metaType().id() != QMetaType::QString)
        wrongKind(key, *it, "text");
    return it->toString();
}

// A bool is not in the accepted types, so "isDownloaded" must hold a number such as 1, not true.
qint64 readInt(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd() || it->isNull())
        return 0;
    switch (it->metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return it->toLongLong();
    case QMetaType::Double: {
        // JSON numbers may arrive as doubles; only whole numbers are integers.
        // Converting a double outside qint64's range is undefined, so the
        // range is checked first (2^63 itself is already out of range).
        const double d = it->toDouble();
        constexpr double kLimit = 9223372036854775808.0;
        // 3.0 gives 3, while 3.5 fails the trunc test and ends in wrongKind. NaN fails the
        // comparisons and ends there too.
        if (d >= -kLimit && d < kLimit && std::trunc(d) == d)
            return qint64(d);
        break;
    }
    default:
        break;
    }
    wrongKind(key, *it, "integer");
}

} // namespace

LocalAudioBean LocalAudioBean::fromJson(const QVariantMap &map)
{
    LocalAudioBean bean;
    for (const TextKey &t : textKeys())
        bean.*(t.field) = readText(map, t.key);
    for (const IntKey &i : intKeys())
        bean.*(i.field) = readInt(map, i.key);
    // Status and speed are in neither table, so entries for them in the map are ignored and each
    // bean read starts as waiting.
    bean.status = DownloadStatus::waiting;
    bean.speed = u"0 KB/s"_s;
    return bean;
}

// A JSON null becomes a null QVariant in the map, so the readers treat it like a missing key.
LocalAudioBean LocalAudioBean::fromJson(const QJsonObject &json)
{
    return fromJson(json.toVariantMap());
}

const QStringList &LocalAudioBean::storedKeys()
{
    // Built once from the tables, so the returned reference stays valid and the list cannot drift
    // from what is read.
    static const QStringList keys = [] {
        QStringList k;
        for (const TextKey &t : textKeys())
            k << t.key;
        for (const IntKey &i : intKeys())
            k << i.key;
        return k;
    }();
    return keys;
}

QVariant LocalAudioBean::storedValue(const QString &key) const
{
    for (const TextKey &t : textKeys()) {
        if (t.key == key) {
            const auto &value = this->*(t.field);
            // The typed constructor makes a null variant that still has the text type;
            // QVariant(QString()) would not report isNull() in Qt 6.
            return value ? QVariant(*value) : QVariant(QMetaType::fromType<QString>());
        }
    }
    for (const IntKey &i : intKeys()) {
        if (i.key == key)
            return QVariant(this->*(i.field));
    }
    // An unknown key gives an invalid QVariant, which unlike an absent text has no type.
    return {};
}

QJsonObject LocalAudioBean::toJson() const
{
    QJsonObject json;
    for (const TextKey &t : textKeys()) {
        const auto &value = this->*(t.field);
        json.insert(t.key, value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
    }
    for (const IntKey &i : intKeys())
        json.insert(i.key, QJsonValue(this->*(i.field)));
    return json;
}
