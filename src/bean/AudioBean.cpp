/*
 * Parses episodes and the tag links inside them. Most members go straight from the schema table to
 * a field, but attachments and episodeType pass through readers of their own that turn bad input
 * into an empty list or unknown. A fault in those two therefore does not cost the whole episode.
 */
#include "bean/AudioBean.h"

#include "bean/JsonSchema.h"

#include "bean/BeanVariant.h"

#include <limits>

using namespace Qt::StringLiterals;

AudioTagBean AudioTagBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<AudioTagBean> schema = [] {
        JsonSchema<AudioTagBean> s("AudioTagBean"_L1);
        s.text("id"_L1, &AudioTagBean::id);
        s.ignoredTexts({"tagId"_L1, "episodeId"_L1, "tagName"_L1});
        return s;
    }();
    return schema.parse(json);
}

// fromValue takes an int: a wider number must not wrap onto a member.
static EpisodeTypeEnum::Value fromWideValue(qint64 n)
{
    // Without this test 4294967297 (2^32 + 1) would be cut to 1 by the cast and pass for a real
    // kind.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return EpisodeTypeEnum::unknown;
    return EpisodeTypeEnum::fromValue(int(n));
}

EpisodeTypeEnum::Value episodeTypeFromJson(QJsonValueConstRef value)
{
    const QJsonValue::Type type = value.type();
    if (type == QJsonValue::Double) {
        const qint64 n = value.toInteger(0);
        if (n == 0 && value.toDouble() != 0.0)
            return EpisodeTypeEnum::unknown; // a fraction, or beyond 64 bits
        return fromWideValue(n);
    }
    if (type == QJsonValue::String) {
        bool ok = false;
        // " 3 " is trimmed and gives 3. "2.5" and "abc" fail to convert and go on as 0, whereas
        // the number 2.5 is answered with unknown before fromValue is asked.
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return fromWideValue(ok ? n : 0);
    }
    return EpisodeTypeEnum::unknown;
}

// All or nothing: one attachment of the wrong shape empties the list, and the
// episode itself still parses. Elements that are not objects are skipped.
static QList<AttachmentsBean> episodeAttachments(QJsonValueConstRef value)
{
    QList<AttachmentsBean> out;
    // Null, a text or a single object gives no attachments and no error. An album, by contrast,
    // accepts a single object.
    if (!value.isArray())
        return out;
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    try {
        for (const QJsonValueConstRef element : array) {
            if (element.type() == QJsonValue::Object)
                out.append(AttachmentsBean::fromJson(element.toObject()));
        }
    } catch (const JsonTypeError &) {
        // Returns a fresh list, not out, so the entries already read are dropped too: a good
        // attachment followed by a malformed one gives none.
        return {};
    }
    return out;
}

AudioBean AudioBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<AudioBean> schema = [] {
        JsonSchema<AudioBean> s("AudioBean"_L1);
        s.text("podcastId"_L1, &AudioBean::podcastId);
        s.text("name"_L1, &AudioBean::name);
        s.text("albumId"_L1, &AudioBean::albumId);
        s.text("albumName"_L1, &AudioBean::albumName);
        s.text("description"_L1, &AudioBean::description);
        s.integer("duration"_L1, &AudioBean::duration);
        s.integer("size"_L1, &AudioBean::size);
        s.text("logoFullUrl"_L1, &AudioBean::logoFullUrl);
        s.text("playedCountStr"_L1, &AudioBean::playedCountStr);
        s.text("url"_L1, &AudioBean::url);
        s.text("externalUrl"_L1, &AudioBean::externalUrl);
        s.text("fullUrl"_L1, &AudioBean::fullUrl);
        s.text("publishDate"_L1, &AudioBean::publishDate);
        s.member("attachments"_L1, [](AudioBean &b, QJsonValueConstRef v, QAnyStringView) {
            b.attachments = episodeAttachments(v);
        });
        s.text("id"_L1, &AudioBean::id);
        s.record<PodcastBean>("podcast"_L1, &AudioBean::podcast);
        s.integer("currentDuration"_L1, &AudioBean::currentDuration);
        // The key is not needed, since episodeTypeFromJson reports no error that would have to
        // name it.
        s.member("episodeType"_L1, [](AudioBean &b, QJsonValueConstRef v, QAnyStringView) {
            b.episodeType = episodeTypeFromJson(v);
        });
        s.ignoredTexts({"alias"_L1, "logo"_L1, "banner"_L1, "episodeResourceId"_L1, "blockedReason"_L1,
                        "unBlockedReason"_L1, "unBlockedTime"_L1, "lastModificationTime"_L1, "lastModifierId"_L1,
                        "creationTime"_L1, "creatorId"_L1, "likedTime"_L1});
        s.ignoredIntegers({"rank"_L1, "likedCount"_L1, "sharedCount"_L1, "downloadCount"_L1, "baseUrlType"_L1,
                           "oldEpisodeId"_L1, "blockedType"_L1, "unBlockedType"_L1});
        s.ignoredBooleans({"useExternalUrl"_L1, "blocked"_L1});
        // The tags are not kept; AudioBean has no field for them.
        s.ignoredList<AudioTagBean>("episodeTags"_L1);
        return s;
    }();
    return schema.parse(json);
}

QVariantList AudioBean::attachmentsValue() const
{
    return toVariantList(attachments);
}
