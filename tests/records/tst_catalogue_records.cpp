// One table per record: JSON in, record out or a type error naming the key.
#include "RecordTestSupport.h"

#include "bean/AlbumBean.h"
#include "bean/AlbumEpisodesBean.h"
#include "bean/AttachmentsBean.h"
#include "bean/AudioBean.h"
#include "bean/AuthorBean.h"
#include "bean/PlayHistoryBean.h"
#include "bean/PodcastBean.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Parsed during static initialisation, so a malformed fixture stops the program before any test
// runs. The members from shortName on have no counterpart in kPodcast: a matching row shows that
// they are dropped, while podcastBean_data() shows that several of them are still type-checked.
const QJsonObject kPodcastJson = parseObject(R"({
    "podcasterId": "u1", "name": "晨读", "oneWord": "每天十分钟", "description": "节目简介",
    "logoFullUrl": "http://img/p.png", "id": "p1", "commentsEnabled": true,
    "shortName": "晨", "rank": 3, "verified": false, "podcastTags": [{"id": "t", "tagName": "读书"}],
    "podcaster": {"name": "主播", "verifiedType": 1}, "subscriber": null, "unknownMember": {"x": [1, 2]}
})");
// Positional values follow the declaration order of the fields. Most are text, so swapping two
// text fields in the record would still compile here and only shift the values.
const PodcastBean kPodcast{u"u1"_s, u"晨读"_s, u"每天十分钟"_s, u"节目简介"_s, u"http://img/p.png"_s, u"p1"_s, true};

// podcastId, useExternalUrl, entityType and podcast are read but do not reach the expected record.
const QJsonObject kVideoAttachmentJson = parseObject(R"({
    "name": "视频", "description": "正片", "url": "v/1.mp4", "externalUrl": null,
    "fullUrl": "http://media/v/1.mp4", "id": "a1", "resourceType": 2,
    "podcastId": "p1", "useExternalUrl": false, "entityType": 1, "podcast": {"name": "x"}
})");
// The null externalUrl is expected as std::nullopt, the same as a missing one.
const AttachmentsBean kVideoAttachment{u"视频"_s, u"正片"_s, u"v/1.mp4"_s, std::nullopt,
                                       u"http://media/v/1.mp4"_s, u"a1"_s, 2};
// Only two members are given, so the expected record leaves everything else at its default.
const QJsonObject kHandoutAttachmentJson = parseObject(R"({"fullUrl": "http://web/h", "resourceType": 5})");
const AttachmentsBean kHandoutAttachment{.fullUrl = u"http://web/h"_s, .resourceType = 5};

// Built anew on each call, so a test may edit the result freely. The size of 5000000000 is above
// 2^32 (4294967296), so a 32-bit field could not hold it.
QJsonObject episodeJson()
{
    QJsonObject o = parseObject(R"({
        "podcastId": "p1", "name": "第一集", "albumId": "al1", "albumName": "专辑", "description": "简介",
        "duration": 600, "size": 5000000000, "logoFullUrl": "http://img/e.png", "playedCountStr": "1.2万",
        "url": "a/1.mp3", "externalUrl": "http://ext/1.mp3", "fullUrl": "http://media/a/1.mp3",
        "publishDate": "2024-03-05T08:07:00Z", "id": "e1", "currentDuration": 30, "episodeType": 1,
        "alias": "x", "rank": 1, "useExternalUrl": false, "blocked": null, "likedTime": null,
        "episodeTags": [{"id": "t1", "tagId": "g", "episodeId": "e1", "tagName": "新闻"}]
    })");
    // The nested JSON comes from the same constants whose parsed forms episode() uses, which keeps
    // input and expectation in step.
    o.insert(u"podcast"_s, kPodcastJson);
    o.insert(u"attachments"_s, QJsonArray{kVideoAttachmentJson, kHandoutAttachmentJson});
    return o;
}

// The record that episodeJson() must parse to. Members such as alias, rank and episodeTags are
// absent because the record does not keep them; a change to a kept value has to be made in both
// functions.
AudioBean episode()
{
    return AudioBean{u"p1"_s, u"第一集"_s, u"al1"_s, u"专辑"_s, u"简介"_s, 600, 5000000000LL,
                     u"http://img/e.png"_s, u"1.2万"_s, u"a/1.mp3"_s, u"http://ext/1.mp3"_s,
                     u"http://media/a/1.mp3"_s, u"2024-03-05T08:07:00Z"_s,
                     {kVideoAttachment, kHandoutAttachment}, u"e1"_s, kPodcast, 30, EpisodeTypeEnum::audio};
}

// Returns an edited copy, so a row states only how it differs from the full record. The edit is a
// plain function pointer: lambdas passed here cannot capture, and T has to be written out because
// it cannot be deduced from a lambda.
template<typename T>
T changed(T record, void (*edit)(T &))
{
    edit(record);
    return record;
}

// Full album input with one attachment and no url, externalUrl or fullUrl of its own. The
// attachment rows rely on that: they add the addresses one by one to see which of them count.
QJsonObject albumJson()
{
    QJsonObject o = parseObject(R"({
        "name": "专辑", "description": "专辑简介", "logoFullUrl": "http://img/al.png",
        "playedCountStr": "300", "episodeCount": 12, "id": "al1",
        "logo": "x", "likedCount": 2, "finished": true, "private": false,
        "albumTags": ["历史", "人文"], "albumGroup": {"id": "g1", "playerCountStr": "3", "isDefault": true},
        "albumEpisodes": [{"albumId": "al1", "episodeId": "e1", "sort": 1, "episode": {"name": "第一集"}}]
    })");
    o.insert(u"podcast"_s, kPodcastJson);
    o.insert(u"attachments"_s, QJsonArray{kVideoAttachmentJson});
    return o;
}

// The record for albumJson(). Tags, group and album episodes are missing from it because they are
// checked while parsing and then dropped.
AlbumBean album()
{
    return AlbumBean{u"专辑"_s, u"专辑简介"_s, u"http://img/al.png"_s, kPodcast, u"300"_s, 12,
                     {kVideoAttachment}, u"al1"_s};
}

} // namespace

// Qt Test pairs each slot with the _data slot of the same name and runs it once per row, so the
// names must stay matched. The record slots share runParseRow(); episodeType() has its own columns
// and body because no value it is given is an error. The last two slots run once, without a table.
class TstCatalogueRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void audioBean_data();
    void audioBean() { runParseRow<AudioBean>(); }
    void episodeType_data();
    void episodeType();
    void albumBean_data();
    void albumBean() { runParseRow<AlbumBean>(); }
    void albumEpisodesBean_data();
    void albumEpisodesBean() { runParseRow<AlbumEpisodesBean>(); }
    void podcastBean_data();
    void podcastBean() { runParseRow<PodcastBean>(); }
    void playHistoryBean_data();
    void playHistoryBean() { runParseRow<PlayHistoryBean>(); }
    void attachmentsBean_data();
    void attachmentsBean() { runParseRow<AttachmentsBean>(); }
    void authorBean_data();
    void authorBean() { runParseRow<AuthorBean>(); }
    void plainConstructorsHoldDefaults();
    void gadgetPropertiesReadAbsentAsEmpty();
};

void TstCatalogueRecords::audioBean_data()
{
    addParseColumns();
    const QJsonObject full = episodeJson();
    addOk("every field", full, episode());
    addOk("empty object", QJsonObject{}, AudioBean{});
    // A null member counts as a missing one, including for members that are not kept, such as
    // episodeTags.
    addOk("nulls give defaults",
          parseObject(R"({"name": null, "duration": null, "podcast": null, "attachments": null,
                          "episodeType": null, "size": null, "episodeTags": null})"),
          AudioBean{});
    addOk("unknown members ignored", with(full, u"whatever"_s, QJsonArray{1, u"x"_s}), episode());
    // The name is optional, so an empty string differs from no name, and operator== has to tell
    // them apart.
    addOk("empty text stays empty, not absent", parseObject(R"({"name": ""})"), AudioBean{.name = u""_s});
    addTypeError("duration as text", with(full, u"duration"_s, u"60"_s), "AudioBean", "duration");
    // A fraction is refused rather than cut down: 2.5 does not become 2.
    addTypeError("duration with a fraction", with(full, u"duration"_s, 2.5), "AudioBean", "duration");
    addTypeError("name as number", with(full, u"name"_s, 5), "AudioBean", "name");
    addTypeError("id as object", with(full, u"id"_s, QJsonObject{}), "AudioBean", "id");
    addTypeError("podcast as text", with(full, u"podcast"_s, u"p1"_s), "AudioBean", "podcast");
    // The error names the record that was reading the member, so a bad name inside podcast is
    // reported by PodcastBean and not by AudioBean. In the row above, podcast itself has the wrong
    // type, and there AudioBean reports it.
    addTypeError("podcast member of wrong type", with(full, u"podcast"_s, QJsonObject{{u"name"_s, 1}}),
                 "PodcastBean", "name");
    // These three members have no place in the record, yet a wrong type still fails the whole
    // episode. Dropping a check because its value is unused would break these rows.
    addTypeError("not kept text as number", with(full, u"creationTime"_s, 5), "AudioBean", "creationTime");
    addTypeError("not kept integer as text", with(full, u"likedCount"_s, u"5"_s), "AudioBean", "likedCount");
    addTypeError("not kept boolean as text", with(full, u"blocked"_s, u"no"_s), "AudioBean", "blocked");
    // When the element itself is of the wrong kind, the holder reports it with its index. When the
    // element is an object with a bad member, as in the next row, the element's record reports the
    // plain key.
    addTypeError("episodeTags holding a number", with(full, u"episodeTags"_s, QJsonArray{1}), "AudioBean",
                 "episodeTags[0]");
    addTypeError("episodeTags element of wrong type",
                 with(full, u"episodeTags"_s, QJsonArray{QJsonObject{{u"tagName"_s, 3}}}), "AudioTagBean",
                 "tagName");
    // Only an array is looked into; any other kind passes without an error, unlike podcast given
    // as text.
    addOk("episodeTags not an array is not read", with(full, u"episodeTags"_s, u"x"_s), episode());

    // The episode's attachments: non-objects skipped, all or nothing, never failing.
    addOk("attachments: a number and one object",
          with(full, u"attachments"_s, QJsonArray{7, kVideoAttachmentJson}),
          changed<AudioBean>(episode(), [](AudioBean &b) { b.attachments = {kVideoAttachment}; }));
    // The first attachment is valid, but the second one's type error empties the whole list
    // instead of leaving one entry or failing the episode.
    addOk("attachments: second has resourceType as text",
          with(full, u"attachments"_s,
               QJsonArray{kVideoAttachmentJson, with(kHandoutAttachmentJson, u"resourceType"_s, u"2"_s)}),
          changed<AudioBean>(episode(), [](AudioBean &b) { b.attachments = {}; }));
    // A lone object is not wrapped into a list here, whereas an album accepts one; see
    // albumBean_data().
    addOk("attachments: a single object", with(full, u"attachments"_s, kVideoAttachmentJson),
          changed<AudioBean>(episode(), [](AudioBean &b) { b.attachments = {}; }));
    addOk("attachments: a text", with(full, u"attachments"_s, u"x"_s),
          changed<AudioBean>(episode(), [](AudioBean &b) { b.attachments = {}; }));
    addOk("attachments: empty array", with(full, u"attachments"_s, QJsonArray{}),
          changed<AudioBean>(episode(), [](AudioBean &b) { b.attachments = {}; }));
}

// Covers how episodeType is read from values of every JSON kind. The expected column holds the
// enum as int, so no enum type has to be registered for the table.
void TstCatalogueRecords::episodeType_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("expected");
    // Undefined marks a missing key; episodeType() removes the member for it instead of inserting
    // a value.
    QTest::addRow("missing") << QJsonValue(QJsonValue::Undefined) << int(EpisodeTypeEnum::unknown);
    QTest::addRow("null") << QJsonValue(QJsonValue::Null) << int(EpisodeTypeEnum::unknown);
    QTest::addRow("3") << QJsonValue(3) << int(EpisodeTypeEnum::article);
    QTest::addRow("5") << QJsonValue(5) << int(EpisodeTypeEnum::image);
    QTest::addRow("9") << QJsonValue(9) << int(EpisodeTypeEnum::unknown);
    QTest::addRow("-1") << QJsonValue(-1) << int(EpisodeTypeEnum::unknown);
    // 4294967297 is 2^32 + 1, so cutting it to 32 bits would leave 1, the value of audio. The
    // range has to be checked before narrowing.
    QTest::addRow("2^32 + 1 does not wrap") << QJsonValue(4294967297LL) << int(EpisodeTypeEnum::unknown);
    // Numeric text is accepted for this member, and surrounding spaces are ignored: " 2 " gives
    // video. Other integer members, such as duration, refuse text.
    QTest::addRow("text 3") << QJsonValue(u"3"_s) << int(EpisodeTypeEnum::article);
    QTest::addRow("text 2 padded") << QJsonValue(u" 2 "_s) << int(EpisodeTypeEnum::video);
    QTest::addRow("text abc") << QJsonValue(u"abc"_s) << int(EpisodeTypeEnum::unknown);
    // The value must be whole: 2.5 is not rounded to video, while 2.0 equals 2 and is.
    QTest::addRow("2.5") << QJsonValue(2.5) << int(EpisodeTypeEnum::unknown);
    QTest::addRow("2.0") << QJsonValue(2.0) << int(EpisodeTypeEnum::video);
    // A boolean is not taken as 1, which would have meant audio.
    QTest::addRow("true") << QJsonValue(true) << int(EpisodeTypeEnum::unknown);
    QTest::addRow("object") << QJsonValue(QJsonObject{}) << int(EpisodeTypeEnum::unknown);
    // The array is not unwrapped, even though its single element would be valid alone.
    QTest::addRow("array") << QJsonValue(QJsonArray{2}) << int(EpisodeTypeEnum::unknown);
}

void TstCatalogueRecords::episodeType()
{
    QFETCH(QJsonValue, value);
    QFETCH(int, expected);
    QJsonObject json = episodeJson();
    // episodeJson() already holds episodeType 1, so the missing case has to take it out first.
    if (value.isUndefined())
        json.remove(u"episodeType"_s);
    else
        json.insert(u"episodeType"_s, value);
    // Never fails, and leaves the rest of the episode alone.
    const AudioBean parsed = AudioBean::fromJson(json);
    QCOMPARE(int(parsed.episodeType), expected);
    QCOMPARE(parsed.id, u"e1"_s);
    QCOMPARE(parsed.attachments.size(), 2);
}

// Album attachments follow stricter rules than those of an episode. An array must hold valid
// objects only, a lone object becomes a list of one, and other kinds give an empty list. When the
// member is missing or null, one attachment may be built from the album's own addresses.
void TstCatalogueRecords::albumBean_data()
{
    addParseColumns();
    const QJsonObject full = albumJson();
    // Without the attachments member, the album falls back to its own addresses. The rows below
    // add those to this base.
    const QJsonObject bare = without(full, u"attachments"_s);
    const auto noAttachments = changed<AlbumBean>(album(), [](AlbumBean &b) { b.attachments = {}; });
    addOk("every field", full, album());
    addOk("empty object", QJsonObject{}, AlbumBean{});
    addOk("attachments: a single object", with(full, u"attachments"_s, kHandoutAttachmentJson),
          changed<AlbumBean>(album(), [](AlbumBean &b) { b.attachments = {kHandoutAttachment}; }));
    // The same number inside an episode's attachments would be skipped; here it fails the album.
    addTypeError("attachments: array holding a number", with(full, u"attachments"_s, QJsonArray{1}), "AlbumBean",
                 "attachments[0]");
    addTypeError("attachments: element of wrong type",
                 with(full, u"attachments"_s, QJsonArray{QJsonObject{{u"resourceType"_s, u"2"_s}}}),
                 "AttachmentsBean", "resourceType");
    addOk("attachments: a text", with(full, u"attachments"_s, u"x"_s), noAttachments);
    addOk("attachments: a number", with(full, u"attachments"_s, 3), noAttachments);

    // All three addresses and the flag are present, so the fallback can fill every address field
    // of the attachment.
    QJsonObject addressed = bare;
    addressed.insert(u"url"_s, u"doc/1.pdf"_s);
    addressed.insert(u"externalUrl"_s, u"http://ext/1.pdf"_s);
    addressed.insert(u"fullUrl"_s, u"http://files/doc/1.pdf"_s);
    addressed.insert(u"useExternalUrl"_s, false);
    // The built attachment has a fixed name, not the album's own 专辑, and takes its description
    // from the album. It has no id and a resourceType of 0.
    const auto withOwn = changed<AlbumBean>(album(), [](AlbumBean &b) {
        b.attachments = {AttachmentsBean{u"专辑资料"_s, u"专辑简介"_s, u"doc/1.pdf"_s, u"http://ext/1.pdf"_s,
                                         u"http://files/doc/1.pdf"_s, std::nullopt, 0}};
    });
    addOk("missing, with addresses: its own material", addressed, withOwn);
    addOk("null, with addresses: its own material", with(addressed, u"attachments"_s, QJsonValue::Null), withOwn);
    // Either fullUrl or externalUrl alone is enough to build the attachment, and the addresses not
    // given stay absent.
    addOk("missing, fullUrl only", with(bare, u"fullUrl"_s, u"http://f"_s),
          changed<AlbumBean>(album(), [](AlbumBean &b) {
              b.attachments = {AttachmentsBean{.name = u"专辑资料"_s, .description = u"专辑简介"_s,
                                               .fullUrl = u"http://f"_s}};
          }));
    addOk("missing, externalUrl only", with(bare, u"externalUrl"_s, u"http://e"_s),
          changed<AlbumBean>(album(), [](AlbumBean &b) {
              b.attachments = {AttachmentsBean{.name = u"专辑资料"_s, .description = u"专辑简介"_s,
                                               .externalUrl = u"http://e"_s}};
          }));
    // A url is copied into the attachment when another address is there, but cannot bring one
    // about by itself.
    addOk("missing, url alone is no address", with(bare, u"url"_s, u"doc/1.pdf"_s), noAttachments);
    addOk("missing, no addresses", bare, noAttachments);
    // While the fallback is in use, the album's address members are type-checked, and errors name
    // AlbumBean because they sit on the album.
    addTypeError("own material: useExternalUrl as text", with(addressed, u"useExternalUrl"_s, u"x"_s), "AlbumBean",
                 "useExternalUrl");
    addTypeError("own material: url as number", with(addressed, u"url"_s, 1), "AlbumBean", "url");
    // Both values would be type errors under the fallback, as the two rows above show. Since full
    // has an attachments list, they are not looked at, so the check must stay inside the fallback.
    addOk("with a list, the album's addresses are not read",
          with(with(full, u"url"_s, 1), u"useExternalUrl"_s, u"x"_s), album());

    // The index counts from zero and points at the offending element: "a" is fine at 0, the number
    // is at 1.
    addTypeError("albumTags holding a number", with(full, u"albumTags"_s, QJsonArray{u"a"_s, 1}), "AlbumBean",
                 "albumTags[1]");
    // Null is accepted for a member but not as an element of a text list.
    addTypeError("albumTags holding null", with(full, u"albumTags"_s, QJsonArray{QJsonValue::Null}), "AlbumBean",
                 "albumTags[0]");
    addOk("albumTags not an array", with(full, u"albumTags"_s, u"历史"_s), album());
    // The bad duration lies two records down, inside an album episode's episode, and still
    // surfaces under AudioBean.
    addTypeError("albumEpisodes: episode with text duration",
                 with(full, u"albumEpisodes"_s,
                      QJsonArray{QJsonObject{{u"episode"_s, QJsonObject{{u"duration"_s, u"60"_s}}}}}),
                 "AudioBean", "duration");
    addTypeError("albumEpisodes holding a text", with(full, u"albumEpisodes"_s, QJsonArray{u"e1"_s}), "AlbumBean",
                 "albumEpisodes[0]");
    addTypeError("albumGroup as text", with(full, u"albumGroup"_s, u"g1"_s), "AlbumBean", "albumGroup");
    // The group is not kept in the album, but its own members are checked all the same.
    addTypeError("albumGroup member of wrong type", with(full, u"albumGroup"_s, QJsonObject{{u"hidden"_s, 1}}),
                 "AlbumGroupBean", "hidden");
    addOk("albumGroup null", with(full, u"albumGroup"_s, QJsonValue::Null), album());
    addTypeError("podcast as text", with(full, u"podcast"_s, u"p1"_s), "AlbumBean", "podcast");
    // A null podcast clears the optional; it does not leave an empty PodcastBean behind.
    addOk("podcast null", with(full, u"podcast"_s, QJsonValue::Null),
          changed<AlbumBean>(album(), [](AlbumBean &b) { b.podcast.reset(); }));
    addTypeError("not kept boolean as text", with(full, u"private"_s, u"no"_s), "AlbumBean", "private");
    addTypeError("episodeCount as text", with(full, u"episodeCount"_s, u"12"_s), "AlbumBean", "episodeCount");
}

void TstCatalogueRecords::albumEpisodesBean_data()
{
    addParseColumns();
    const QJsonObject full = parseObject(R"({"albumId": "al1", "episodeId": "e1", "podcastName": "晨读",
        "albumName": "专辑", "id": "l1", "sort": 2, "episode": {"id": "e1", "name": "第一集", "duration": 60}})");
    // The input's sort has no field here, though its type is still checked in the last row.
    // Designated initialisers must follow the declaration order of the fields, so .name, .duration
    // and .id cannot be rearranged freely.
    const AlbumEpisodesBean link{u"al1"_s, u"e1"_s, u"晨读"_s, u"专辑"_s, u"l1"_s,
                                 AudioBean{.name = u"第一集"_s, .duration = 60, .id = u"e1"_s}};
    addOk("every field", full, link);
    addOk("episode null", with(full, u"episode"_s, QJsonValue::Null),
          changed<AlbumEpisodesBean>(link, [](AlbumEpisodesBean &b) { b.episode.reset(); }));
    addTypeError("episode as text", with(full, u"episode"_s, u"e1"_s), "AlbumEpisodesBean", "episode");
    addTypeError("sort as text", with(full, u"sort"_s, u"2"_s), "AlbumEpisodesBean", "sort");
}

void TstCatalogueRecords::podcastBean_data()
{
    addParseColumns();
    addOk("every field", kPodcastJson, kPodcast);
    // A missing flag means false, so comments are off unless the input turns them on.
    addOk("without commentsEnabled no comments", without(kPodcastJson, u"commentsEnabled"_s),
          changed<PodcastBean>(kPodcast, [](PodcastBean &b) { b.commentsEnabled = false; }));
    addTypeError("commentsEnabled as text", with(kPodcastJson, u"commentsEnabled"_s, u"true"_s), "PodcastBean",
                 "commentsEnabled");
    addTypeError("podcastTags holding a text", with(kPodcastJson, u"podcastTags"_s, QJsonArray{u"t"_s}),
                 "PodcastBean", "podcastTags[0]");
    addTypeError("podcastTags element of wrong type",
                 with(kPodcastJson, u"podcastTags"_s, QJsonArray{QJsonObject{{u"tagName"_s, 1}}}), "PodcastTagBean",
                 "tagName");
    addTypeError("podcaster as text", with(kPodcastJson, u"podcaster"_s, u"u1"_s), "PodcastBean", "podcaster");
    // The fixture has subscriber as null, so an object is put in its place to reach the checks of
    // AuthorBean.
    addTypeError("subscriber member of wrong type",
                 with(kPodcastJson, u"subscriber"_s, QJsonObject{{u"verified"_s, u"x"_s}}), "AuthorBean", "verified");
    addTypeError("rank with a fraction", with(kPodcastJson, u"rank"_s, 1.5), "PodcastBean", "rank");
}

// The input holds three durations with different values: currentDuration 42, totalDuration 600 and
// duration 5. Only 42 and 600 appear in the expected entry, so reading the wrong key would show up
// at once.
void TstCatalogueRecords::playHistoryBean_data()
{
    addParseColumns();
    QJsonObject full = parseObject(R"({"episodeId": "e1", "albumId": "al1", "lastPlayedTime": "2024-03-05T08:07:00Z",
        "id": "h1", "currentDuration": 42, "totalDuration": 600, "finished": true,
        "ownerId": "u", "duration": 5, "platformType": 32, "finishedTime": null})");
    // The nested records are kept small; their other fields must come out as defaults, which the
    // expected entry leaves unnamed.
    full.insert(u"album"_s, QJsonObject{{u"id"_s, u"al1"_s}, {u"episodeCount"_s, 3}});
    full.insert(u"episode"_s, QJsonObject{{u"id"_s, u"e1"_s}, {u"episodeType"_s, 1}});
    const PlayHistoryBean entry{u"e1"_s, u"al1"_s, u"2024-03-05T08:07:00Z"_s, u"h1"_s, 42, 600, true,
                                AlbumBean{.episodeCount = 3, .id = u"al1"_s},
                                AudioBean{.id = u"e1"_s, .episodeType = EpisodeTypeEnum::audio}};
    addOk("every field", full, entry);
    // Missing values fall back to false and 0, not to an error or an absent state.
    addOk("without finished and position", without(without(full, u"finished"_s), u"currentDuration"_s),
          changed<PlayHistoryBean>(entry, [](PlayHistoryBean &b) {
              b.finished = false;
              b.currentDuration = 0;
          }));
    // With both nested records null, the entry still keeps albumId and episodeId, which are
    // separate members.
    addOk("nested records null",
          with(with(full, u"album"_s, QJsonValue::Null), u"episode"_s, QJsonValue::Null),
          changed<PlayHistoryBean>(entry, [](PlayHistoryBean &b) {
              b.album.reset();
              b.episode.reset();
          }));
    addTypeError("finished as text", with(full, u"finished"_s, u"true"_s), "PlayHistoryBean", "finished");
    addTypeError("album as text", with(full, u"album"_s, u"al1"_s), "PlayHistoryBean", "album");
    addTypeError("platformType as text", with(full, u"platformType"_s, u"32"_s), "PlayHistoryBean",
                 "platformType");
}

void TstCatalogueRecords::attachmentsBean_data()
{
    addParseColumns();
    addOk("every field", kVideoAttachmentJson, kVideoAttachment);
    addOk("empty object", QJsonObject{}, AttachmentsBean{});
    addTypeError("resourceType as text", with(kVideoAttachmentJson, u"resourceType"_s, u"2"_s), "AttachmentsBean",
                 "resourceType");
    // podcast, useExternalUrl and entityName are not kept in the record, but each must have the
    // right type. The fixture has no entityName, so that row adds it.
    addTypeError("podcast as text", with(kVideoAttachmentJson, u"podcast"_s, u"p"_s), "AttachmentsBean", "podcast");
    addTypeError("useExternalUrl as number", with(kVideoAttachmentJson, u"useExternalUrl"_s, 1), "AttachmentsBean",
                 "useExternalUrl");
    addTypeError("entityName as number", with(kVideoAttachmentJson, u"entityName"_s, 1), "AttachmentsBean",
                 "entityName");
}

// Only name, avatarFullUrl and id are kept. The rows below use other members, two of them not in
// the fixture, to show that a dropped member still needs the right type.
void TstCatalogueRecords::authorBean_data()
{
    addParseColumns();
    const QJsonObject full = parseObject(R"({"name": "听众", "avatarFullUrl": "http://img/u.png", "id": "u1",
        "bio": "", "verifiedType": 0, "verified": true, "phoneNumber": null})");
    addOk("every field", full, AuthorBean{u"听众"_s, u"http://img/u.png"_s, u"u1"_s});
    // The number 1 does not pass for true; a boolean member takes only a boolean or null.
    addTypeError("verified as number", with(full, u"verified"_s, 1), "AuthorBean", "verified");
    addTypeError("roleType as text", with(full, u"roleType"_s, u"a"_s), "AuthorBean", "roleType");
    addTypeError("email as array", with(full, u"email"_s, QJsonArray{}), "AuthorBean", "email");
}

void TstCatalogueRecords::plainConstructorsHoldDefaults()
{
    // The empty records equal what an empty answer gives.
    QCOMPARE(AudioBean{}, AudioBean::fromJson({}));
    // Keeps the defaults in the field declarations and those used by fromJson() equal. If one side
    // changed alone, an empty answer would no longer match a plainly constructed record.
    QCOMPARE(AlbumBean{}, AlbumBean::fromJson({}));
    QCOMPARE(PodcastBean{}, PodcastBean::fromJson({}));
    QCOMPARE(PlayHistoryBean{}, PlayHistoryBean::fromJson({}));
    QCOMPARE(AttachmentsBean{}, AttachmentsBean::fromJson({}));
    const AudioBean empty;
    // These fields are optionals, so the test is for no value at all, not for empty text.
    QVERIFY(!empty.id && !empty.name && !empty.podcast && !empty.description && !empty.albumName);
    QCOMPARE(empty.episodeType, EpisodeTypeEnum::unknown);
    QCOMPARE(empty.duration, 0);
    QVERIFY(empty.attachments.isEmpty());

    // Named values; everything else keeps its default.
    const AudioBean named{.name = u"n"_s, .duration = 5, .id = u"i"_s, .episodeType = EpisodeTypeEnum::video};
    // nameValue() gives the text itself, where name is an optional.
    QCOMPARE(named.nameValue(), u"n"_s);
    QCOMPARE(named.duration, 5);
    QCOMPARE(named.episodeType, EpisodeTypeEnum::video);
    QCOMPARE(named.size, 0);
    QCOMPARE(named.currentDuration, 0);
    QVERIFY(!named.url && !named.podcast);
}

// Reads the record through its meta-object properties instead of its fields. Absent text comes out
// as an empty string there, so the difference between absent and empty that operator== keeps is
// lost on this path.
void TstCatalogueRecords::gadgetPropertiesReadAbsentAsEmpty()
{
    const AudioBean parsed = AudioBean::fromJson(episodeJson());
    const QMetaObject &meta = AudioBean::staticMetaObject;
    // An unknown property name gives an invalid QVariant, which also converts to an empty string
    // or false. The checks on an empty record therefore need a check of the same property on the
    // filled one, as name and hasPodcast have.
    auto read = [&](const AudioBean &bean, const char *name) {
        return meta.property(meta.indexOfProperty(name)).readOnGadget(&bean);
    };
    QCOMPARE(read(parsed, "name").toString(), u"第一集"_s);
    // toInt() could not carry this value, so the property is read as a 64-bit number.
    QCOMPARE(read(parsed, "size").toLongLong(), 5000000000LL);
    QCOMPARE(read(parsed, "podcast").value<PodcastBean>().nameValue(), u"晨读"_s);
    QCOMPARE(read(parsed, "attachments").toList().size(), 2);
    QCOMPARE(read(parsed, "attachments").toList().at(0).value<AttachmentsBean>().resourceType, 2);
    QCOMPARE(read(AudioBean{}, "name").toString(), QString());
    // hasPodcast lets a reader of the properties tell a missing podcast from one whose fields are
    // empty.
    QCOMPARE(read(AudioBean{}, "hasPodcast").toBool(), false);
    QCOMPARE(read(parsed, "hasPodcast").toBool(), true);
}

// Runs the slots under QCoreApplication, so no display is needed. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TstCatalogueRecords)
#include "tst_catalogue_records.moc"
