// The shared reading rules, the list and object answers, and the comment record.
#include "RecordTestSupport.h"

#include "bean/AudioBean.h"
#include "bean/CommentBean.h"
#include "bean/JsonReader.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// A record of every field kind, to drive the reader through its rules.
struct ProbeBean
{
    Q_GADGET
public:
    // Plain members fall back to 0 or false when their key is missing or null, while the optional
    // ones stay empty, so an absent value and a 0 can be told apart.
    std::optional<QString> text{};
    int integer = 0;
    qint64 big = 0;
    std::optional<qint64> nullable{};
    bool flag = false;
    std::optional<QDateTime> date{};
    std::optional<QStringList> words{};

    // The values are placed by position, so their order must follow the member declarations above.
    // A braced list is evaluated left to right, so with several bad fields the first in this order
    // throws. The name given to the reader is the one that the type error rows expect.
    static ProbeBean fromJson(const QJsonObject &json)
    {
        const JsonReader r(json, "ProbeBean"_L1);
        return ProbeBean{r.text("text"_L1), r.integer("integer"_L1), r.integer64("big"_L1),
                         r.nullableInteger("nullable"_L1), r.boolean("flag"_L1), r.date("date"_L1),
                         r.texts("words"_L1)};
    }
    bool operator==(const ProbeBean &) const = default;
};
}

class TstJsonReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fieldRules_data();
    void fieldRules();
    void listAnswer_data();
    void listAnswer();
    void objectAnswer_data();
    void objectAnswer();
    void commentBean_data();
    void commentBean() { runParseRow<CommentBean>(); }
    void commentLocalFieldsIgnoreTheAnswer();
    void memberKeysReadInPlace_data();
    void memberKeysReadInPlace();
};

void TstJsonReader::fieldRules_data()
{
    addParseColumns();
    const QDateTime utc(QDate(2024, 3, 5), QTime(8, 7), Qt::UTC);
    addOk("empty object gives defaults", QJsonObject{}, ProbeBean{});
    addOk("nulls give defaults",
          parseObject(R"({"text": null, "integer": null, "big": null, "nullable": null, "flag": null,
                          "date": null, "words": null})"),
          ProbeBean{});
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; read through a
    // double it would come back as 9007199254740992 and the row would fail. The nullable 0 must
    // stay a present 0, and the empty text in the list is kept as an element.
    addOk("values", parseObject(R"({"text": "中文", "integer": -7, "big": 9007199254740993, "nullable": 0,
                                    "flag": true, "words": ["a", ""]})"),
          ProbeBean{u"中文"_s, -7, 9007199254740993LL, 0, true, std::nullopt, QStringList{u"a"_s, u""_s}});
    addOk("integral double is an integer", parseObject(R"({"integer": 3.0})"), ProbeBean{.integer = 3});
    addTypeError("integer with a fraction", parseObject(R"({"integer": 2.5})"), "ProbeBean", "integer");
    addTypeError("integer as text", parseObject(R"({"integer": "60"})"), "ProbeBean", "integer");
    addTypeError("integer as boolean", parseObject(R"({"integer": true})"), "ProbeBean", "integer");
    // The range is checked against int, whose largest value is 2147483647; a plain narrowing cast
    // would turn 3000000000 into -1294967296.
    addTypeError("integer beyond 32 bits", parseObject(R"({"integer": 3000000000})"), "ProbeBean", "integer");
    addTypeError("integer beyond 64 bits", parseObject(R"({"big": 1e20})"), "ProbeBean", "big");
    addTypeError("text as number", parseObject(R"({"text": 1})"), "ProbeBean", "text");
    addTypeError("text as array", parseObject(R"({"text": ["a"]})"), "ProbeBean", "text");
    addTypeError("boolean as text", parseObject(R"({"flag": "true"})"), "ProbeBean", "flag");
    addTypeError("boolean as number", parseObject(R"({"flag": 1})"), "ProbeBean", "flag");
    // The key carries the zero-based index of the first bad element: "a" at 0 passes, so the 1
    // after it gives words[1]. A null element is refused too, although null for the whole field is
    // allowed.
    addTypeError("texts holding a number", parseObject(R"({"words": ["a", 1]})"), "ProbeBean", "words[1]");
    addTypeError("texts holding null", parseObject(R"({"words": [null]})"), "ProbeBean", "words[0]");
    addTypeError("texts not an array", parseObject(R"({"words": "a"})"), "ProbeBean", "words");
    addOk("date with zone", parseObject(R"({"date": "2024-03-05T08:07:00Z"})"), ProbeBean{.date = utc});
    // QDateTime keeps milliseconds, so .1234567 is cut to 123 and the remaining digits are lost
    // without an error.
    addOk("date with seven fraction digits", parseObject(R"({"date": "2024-03-05T08:07:00.1234567Z"})"),
          ProbeBean{.date = utc.addMSecs(123)});
    // A date without a time means the start of that day in local time, not UTC, so the moment it
    // stands for depends on the machine's time zone. startOfDay() follows the same zone.
    addOk("date only", parseObject(R"({"date": "2024-03-05"})"),
          ProbeBean{.date = QDate(2024, 3, 5).startOfDay()});
    addOk("date that does not parse is absent", parseObject(R"({"date": "yesterday"})"), ProbeBean{});
    addTypeError("date as number", parseObject(R"({"date": 20240305})"), "ProbeBean", "date");
}

void TstJsonReader::fieldRules()
{
    runParseRow<ProbeBean>();
}

void TstJsonReader::listAnswer_data()
{
    // A QJsonValue rather than an object, so that rows can also pass null, undefined, a text or a
    // bare array as the whole answer.
    QTest::addColumn<QJsonValue>("answer");
    QTest::addColumn<QStringList>("ids"); // the ids of the records, in order
    QTest::addColumn<QString>("errorKey"); // non-empty: a type error
    const QJsonObject one{{u"id"_s, u"e1"_s}};
    const QJsonObject two{{u"id"_s, u"e2"_s}};
    QTest::addRow("items") << QJsonValue(QJsonObject{{u"items"_s, QJsonArray{one, two}}, {u"totalCount"_s, 2}})
                           << QStringList{u"e1"_s, u"e2"_s} << QString();
    QTest::addRow("items missing") << QJsonValue(QJsonObject{{u"totalCount"_s, 0}}) << QStringList() << QString();
    QTest::addRow("items null") << QJsonValue(QJsonObject{{u"items"_s, QJsonValue::Null}}) << QStringList()
                                << QString();
    // An object or a text under items reads as an empty list, the same as a missing key;
    // strictness begins with the elements of a real array.
    QTest::addRow("items an object") << QJsonValue(QJsonObject{{u"items"_s, one}}) << QStringList() << QString();
    QTest::addRow("items a text") << QJsonValue(QJsonObject{{u"items"_s, u"x"_s}}) << QStringList() << QString();
    QTest::addRow("items empty") << QJsonValue(QJsonObject{{u"items"_s, QJsonArray{}}}) << QStringList()
                                 << QString();
    // One bad element fails the whole list, although the first record is good. The 3 sits at index
    // 1, hence items[1].
    QTest::addRow("non-object element") << QJsonValue(QJsonObject{{u"items"_s, QJsonArray{one, 3}}})
                                        << QStringList() << u"items[1]"_s;
    // The element is an object, so the error comes from inside the record and names its own key,
    // with no items[0] in front.
    QTest::addRow("element of wrong type")
        << QJsonValue(QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"duration"_s, u"60"_s}}}}})
        << QStringList() << u"duration"_s;
    // A marker is needed here because an empty errorKey already means success; the test turns "-"
    // back into an empty key.
    QTest::addRow("answer null") << QJsonValue(QJsonValue::Null) << QStringList() << u"-"_s;
    QTest::addRow("answer absent") << QJsonValue(QJsonValue::Undefined) << QStringList() << u"-"_s;
    QTest::addRow("answer a text") << QJsonValue(u"ok"_s) << QStringList() << u"-"_s;
    QTest::addRow("answer a bare array") << QJsonValue(QJsonArray{one}) << QStringList() << u"-"_s;
}

void TstJsonReader::listAnswer()
{
    QFETCH(QJsonValue, answer);
    QFETCH(QStringList, ids);
    QFETCH(QString, errorKey);
    if (!errorKey.isEmpty()) {
        // "-": the answer itself has the wrong shape, so no member is named.
        try {
            (void)listOf<AudioBean>(answer);
            QFAIL("no type error");
        } catch (const JsonTypeError &e) {
            QCOMPARE(e.key(), errorKey == u"-"_s ? QString() : errorKey);
        }
        // Without this return the code below would parse the bad answer again outside the try
        // block, and the exception would leave the test function.
        return;
    }
    QStringList got;
    for (const AudioBean &b : listOf<AudioBean>(answer))
        got << b.idValue();
    QCOMPARE(got, ids);
}

void TstJsonReader::objectAnswer_data()
{
    QTest::addColumn<QJsonValue>("answer");
    QTest::addColumn<bool>("ok");
    QTest::addRow("object") << QJsonValue(QJsonObject{{u"id"_s, u"e1"_s}}) << true;
    QTest::addRow("null") << QJsonValue(QJsonValue::Null) << false;
    QTest::addRow("absent") << QJsonValue(QJsonValue::Undefined) << false;
    QTest::addRow("text") << QJsonValue(u"e1"_s) << false;
    QTest::addRow("array") << QJsonValue(QJsonArray{QJsonObject{}}) << false;
    QTest::addRow("boolean") << QJsonValue(true) << false;
}

void TstJsonReader::objectAnswer()
{
    QFETCH(QJsonValue, answer);
    QFETCH(bool, ok);
    if (ok)
        QCOMPARE(objectOf<AudioBean>(answer).idValue(), u"e1"_s);
    else
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, (void)objectOf<AudioBean>(answer));
}

void TstJsonReader::commentBean_data()
{
    addParseColumns();
    const QJsonObject full = parseObject(R"({
        "text": "说得好", "entityType": 1, "episodeId": "e1", "platformType": 32, "repliedCommentId": "c0",
        "replyCount": 4, "commenterId": "u1", "creationTime": "2024-03-05T08:07:00Z", "id": "c1",
        "podcast": {"id": "p1", "name": "晨读"}, "mentionUser": {"id": "u2", "name": "小明"},
        "commenter": {"id": "u1", "name": "听众", "avatarFullUrl": "http://img/u.png"},
        "attachments": [{"fullUrl": "http://img/1.png", "resourceType": 3}],
        "appCommentType": 3, "podcastCommentType": 1,
        "entityId": "e1", "likedCount": 2, "topped": false, "isRead": true, "approved": null
    })");
    // creationTime stays a text here instead of becoming a date. The run 0, false, false, {} fills
    // the fields that are not read from the answer, and mentionUser has no avatar in the JSON,
    // hence its nullopt.
    const CommentBean comment{u"说得好"_s, 1, u"e1"_s, 32, u"c0"_s, 4, u"u1"_s, u"2024-03-05T08:07:00Z"_s,
                              u"c1"_s, PodcastBean{.name = u"晨读"_s, .id = u"p1"_s},
                              AuthorBean{u"小明"_s, std::nullopt, u"u2"_s},
                              AuthorBean{u"听众"_s, u"http://img/u.png"_s, u"u1"_s},
                              0, false, false, {},
                              {AttachmentsBean{.fullUrl = u"http://img/1.png"_s, .resourceType = 3}}, 3, 1};
    // Works on a copy, so comment stays intact for the later rows and each row states only its
    // difference from it. The lambdas passed in capture nothing, which lets them convert to the
    // plain function pointer.
    auto edited = [&](void (*edit)(CommentBean &)) {
        CommentBean c = comment;
        edit(c);
        return c;
    };
    addOk("every field", full, comment);
    addOk("empty object", QJsonObject{}, CommentBean{});
    addOk("without replyCount", without(full, u"replyCount"_s), edited([](CommentBean &c) { c.replyCount = 0; }));
    // A lone object is not taken as a list of one: the attachments come out empty and no error is
    // raised.
    addOk("attachments a single object",
          with(full, u"attachments"_s, QJsonObject{{u"fullUrl"_s, u"http://img/1.png"_s}}),
          edited([](CommentBean &c) { c.attachments = {}; }));
    addOk("attachments a text", with(full, u"attachments"_s, u"x"_s),
          edited([](CommentBean &c) { c.attachments = {}; }));
    addTypeError("attachments holding a text", with(full, u"attachments"_s, QJsonArray{u"x"_s}), "CommentBean",
                 "attachments[0]");
    addOk("commenter null", with(full, u"commenter"_s, QJsonValue::Null),
          edited([](CommentBean &c) { c.commenter.reset(); }));
    addTypeError("commenter a text", with(full, u"commenter"_s, u"u1"_s), "CommentBean", "commenter");
    addTypeError("isRead a text", with(full, u"isRead"_s, u"yes"_s), "CommentBean", "isRead");
    addTypeError("mentionUserId a number", with(full, u"mentionUserId"_s, 2), "CommentBean", "mentionUserId");
    // The nested record reports the error under its own name, PodcastBean, and its bare key
    // without a podcast prefix.
    addTypeError("podcast member of wrong type", with(full, u"podcast"_s, QJsonObject{{u"commentsEnabled"_s, 1}}),
                 "PodcastBean", "commentsEnabled");
}

void TstJsonReader::commentLocalFieldsIgnoreTheAnswer()
{
    // replyCount comes from the answer and shows that the object was read at all; the four keys
    // after it share names with local fields and are given non-default values, so that a reader
    // picking them up would be noticed.
    const CommentBean parsed = CommentBean::fromJson(parseObject(R"({"id": "c1", "replyCount": 3,
        "replies": [{"id": "r1"}], "replyPage": 2, "hasMoreReplies": true, "isImage": true})"));
    QCOMPARE(parsed.replyCount, 3);
    QVERIFY(parsed.replies.isEmpty());
    QCOMPARE(parsed.replyPage, 0);
    QCOMPARE(parsed.hasMoreReplies, false);
    QCOMPARE(parsed.isImage, false);

    // The empty message has no id, which callers read as a failure.
    const CommentBean empty;
    QVERIFY(!empty.id && !empty.text && !empty.commenter);
    QVERIFY(empty.replies.isEmpty() && empty.attachments.isEmpty());

    // Replies nest and reach QML as a list.
    CommentBean parent = parsed;
    parent.replies.append(CommentBean{.text = u"回复"_s, .repliedCommentId = u"c1"_s});
    const QVariantList replies = parent.repliesValue();
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.at(0).value<CommentBean>().textValue(), u"回复"_s);
}

void TstJsonReader::memberKeysReadInPlace_data()
{
    // Qt keeps a key as ASCII bytes, as UTF-8 (a parsed non-ASCII key) or as
    // UTF-16 (a non-ASCII key inserted from a QString).
    QTest::addColumn<QJsonObject>("object");
    // The keys differ by a prefix, by one more letter, by case or by a non-ASCII letter, so a
    // comparison that looks at length or leading bytes alone would confuse some of them.
    const QStringList keys{u"id"_s, u"i"_s, u"idx"_s, u"ID"_s, u""_s, u"名字"_s, u"名"_s, u"podcastId"_s,
                           u"podcastIdx"_s, u"ié"_s};
    QJsonObject built;
    for (qsizetype i = 0; i < keys.size(); ++i)
        built.insert(keys[i], int(i));
    QTest::addRow("parsed") << parseObject(QJsonDocument(built).toJson());
    QTest::addRow("built from strings") << built;
    QTest::addRow("from a variant map") << QJsonObject::fromVariantMap(built.toVariantMap());
}

void TstJsonReader::memberKeysReadInPlace()
{
    QFETCH(QJsonObject, object);
    const QList<QLatin1StringView> names{"id"_L1, "i"_L1, "idx"_L1, "ID"_L1, ""_L1, "podcastId"_L1, "podcast"_L1,
                                         "iX"_L1};
    // Proves that no key was lost or merged on the way, so the loops below compare 10 keys with 8
    // names, 80 pairs in each row.
    QCOMPARE(object.size(), 10);
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const JsonRules::MemberKey key(it);
        // it.key() builds a QString and is the yardstick; "podcast" and "iX" are in no object and
        // must match nothing.
        for (QLatin1StringView name : names)
            QVERIFY2(key.equals(name) == (it.key() == name), qPrintable(it.key() + u" / "_s + name));
    }
    // A record finds its members among look-alike keys whichever way they are kept.
    QJsonObject episode = object;
    // insert() replaces the integers 0 and 7 stored under these keys. The look-alikes keep their
    // integers, so reading idx or podcastIdx by mistake would not give the texts expected below.
    episode.insert(u"id"_s, u"e1"_s);
    episode.insert(u"podcastId"_s, u"p1"_s);
    const AudioBean read = AudioBean::fromJson(episode);
    QCOMPARE(read.idValue(), u"e1"_s);
    QCOMPARE(read.podcastIdValue(), u"p1"_s);
}

QTEST_GUILESS_MAIN(TstJsonReader)
#include "tst_json_reader.moc"
