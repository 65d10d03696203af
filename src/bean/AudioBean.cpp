#include "bean/AudioBean.h"

#include "bean/JsonReader.h"

#include "bean/BeanVariant.h"

#include <limits>

using namespace Qt::StringLiterals;

AudioTagBean AudioTagBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "AudioTagBean"_L1);
    AudioTagBean b;
    b.id = r.text("id"_L1);
    r.checkTexts({"tagId"_L1, "episodeId"_L1, "tagName"_L1});
    return b;
}

// fromValue takes an int: a wider number must not wrap onto a member.
static EpisodeTypeEnum::Value fromWideValue(qint64 n)
{
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return EpisodeTypeEnum::unknown;
    return EpisodeTypeEnum::fromValue(int(n));
}

EpisodeTypeEnum::Value episodeTypeFromJson(const QJsonValue &value)
{
    if (value.isDouble()) {
        const qint64 n = value.toInteger(0);
        if (n == 0 && value.toDouble() != 0.0)
            return EpisodeTypeEnum::unknown; // a fraction, or beyond 64 bits
        return fromWideValue(n);
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return fromWideValue(ok ? n : 0);
    }
    return EpisodeTypeEnum::unknown;
}

// All or nothing: one attachment of the wrong shape empties the list, and the
// episode itself still parses. Elements that are not objects are skipped.
static QList<AttachmentsBean> episodeAttachments(const QJsonValue &value)
{
    QList<AttachmentsBean> out;
    if (!value.isArray())
        return out;
    const QJsonArray array = value.toArray();
    try {
        for (const QJsonValue &element : array) {
            if (element.isObject())
                out.append(AttachmentsBean::fromJson(element.toObject()));
        }
    } catch (const JsonTypeError &) {
        return {};
    }
    return out;
}

AudioBean AudioBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "AudioBean"_L1);
    AudioBean b;
    b.podcastId = r.text("podcastId"_L1);
    b.name = r.text("name"_L1);
    b.albumId = r.text("albumId"_L1);
    b.albumName = r.text("albumName"_L1);
    b.description = r.text("description"_L1);
    b.duration = r.integer("duration"_L1);
    b.size = r.integer64("size"_L1);
    b.logoFullUrl = r.text("logoFullUrl"_L1);
    b.playedCountStr = r.text("playedCountStr"_L1);
    b.url = r.text("url"_L1);
    b.externalUrl = r.text("externalUrl"_L1);
    b.fullUrl = r.text("fullUrl"_L1);
    b.publishDate = r.text("publishDate"_L1);
    b.attachments = episodeAttachments(r.value("attachments"_L1));
    b.id = r.text("id"_L1);
    b.podcast = r.record<PodcastBean>("podcast"_L1);
    b.currentDuration = r.integer("currentDuration"_L1);
    b.episodeType = episodeTypeFromJson(r.value("episodeType"_L1));
    r.checkTexts({"alias"_L1, "logo"_L1, "banner"_L1, "episodeResourceId"_L1, "blockedReason"_L1,
                  "unBlockedReason"_L1, "unBlockedTime"_L1, "lastModificationTime"_L1, "lastModifierId"_L1,
                  "creationTime"_L1, "creatorId"_L1, "likedTime"_L1});
    r.checkIntegers({"rank"_L1, "likedCount"_L1, "sharedCount"_L1, "downloadCount"_L1, "baseUrlType"_L1,
                     "oldEpisodeId"_L1, "blockedType"_L1, "unBlockedType"_L1});
    r.checkBooleans({"useExternalUrl"_L1, "blocked"_L1});
    r.checkList<AudioTagBean>("episodeTags"_L1);
    return b;
}

QVariantList AudioBean::attachmentsValue() const
{
    return toVariantList(attachments);
}
