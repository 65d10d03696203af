/*
 * Keeps a single play position, with its item and owner, as JSON under one preference key, so each
 * write replaces the one before. A new record is pending until confirm() names the same episode
 * and second. confirm() and holds() both go through read(), so a record left by another owner is
 * invisible to them.
 */
#include "service/audio/KeptPosition.h"

#include "db/PrefKeys.h"
#include "db/UserData.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace KeptPosition {

namespace {
void store(const Record &record)
{
    const QJsonObject object{{u"owner"_s, record.owner},
                             {u"item"_s, QJsonObject::fromVariantMap(record.item.toVariantMap())},
                             {u"seconds"_s, record.seconds},
                             {u"pending"_s, record.pending}};
    UserData::instance().setStringValue(PrefKeys::keptPlayPosition,
                                        QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

std::optional<Record> stored()
{
    const QString text = UserData::instance().getStringValue(PrefKeys::keptPlayPosition);
    if (text.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Record record;
    record.owner = object.value("owner"_L1).toString();
    record.item = MediaItem::fromVariantMap(object.value("item"_L1).toObject().toVariantMap());
    record.seconds = object.value("seconds"_L1).toInteger();
    // A record without this field counts as pending, so it is not mistaken for a confirmed one.
    record.pending = object.value("pending"_L1).toBool(true);
    // Zero seconds is accepted; a missing id or a negative position voids the record.
    if (episodeIdOf(record.item).isEmpty() || record.item.id.isEmpty() || record.seconds < 0)
        return std::nullopt;
    return record;
}
} // namespace

// The user id wins over the device id. The prefixes keep user 7 and device 7 apart.
QString currentOwner()
{
    const QString userId = UserData::instance().getStringValue(PrefKeys::id);
    if (!userId.isEmpty())
        return u"user:"_s + userId;
    const QString deviceId = UserData::instance().getStringValue(PrefKeys::myDefId);
    return deviceId.isEmpty() ? QString() : u"device:"_s + deviceId;
}

void write(const MediaItem &item, qint64 seconds)
{
    store({currentOwner(), item, seconds, true});
}

std::optional<Record> read()
{
    std::optional<Record> record = stored();
    if (record && record->owner != currentOwner())
        return std::nullopt;
    return record;
}

void confirm(const QString &episodeId, qint64 seconds)
{
    std::optional<Record> record = read();
    // The seconds must match too: a late confirmation for 90 s leaves a newer record at 95 s
    // pending.
    if (!record || !record->pending || episodeIdOf(record->item) != episodeId || record->seconds != seconds)
        return;
    record->pending = false;
    store(*record);
}

bool holds(const MediaItem &item, qint64 seconds)
{
    const std::optional<Record> record = read();
    return record && sameEpisode(record->item, item) && record->seconds == seconds;
}

} // namespace KeptPosition
