/*
 * Checks the app's enumerations against fixed tables: the text form, wire value and label of their
 * members, and the way back from a wire value or a name to a member. Most data functions call the
 * enumerations while they build their rows and flatten the results to strings, so the test
 * function only compares two columns. Deletion status differs: its rows carry raw JSON and the
 * conversion runs in the test itself. Input that matches no member is expected to give a fallback
 * member or an empty optional, except for the result discriminant, which has to throw. The tests
 * share no state and can run in any order.
 */
#include "bean/AccountDeletionStatus.h"
#include "bean/AppCommentTypeEnumType.h"
#include "bean/EpisodeTypeEnum.h"
#include "bean/PlatformEnumType.h"
#include "bean/PodcastCommentTypeEnumType.h"
#include "tunnel/QuarnException.h"
#include "tunnel/ResultUnionDiscriminant.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstEnumerations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void members_data();
    void members();
    void fromValue_data();
    void fromValue();
    void episodeTypeByName();
    void deletionStatusFromWire_data();
    void deletionStatusFromWire();
    void discriminant();
};

namespace {
// One row per member: "<enum>.<member>" text form, wire value, label.
struct Member
{
    QString text;
    int value;
    QString label;
};

// The accessors come in as callables, so one helper serves enumerations whose number function is
// called value or index, and those without labels. Rows keep the order of members, which means the
// expected lists pin the order of values() too.
template<typename Values, typename ValueOf, typename LabelOf, typename TextOf>
QList<Member> describe(const Values &members, ValueOf valueOf, LabelOf labelOf, TextOf textOf)
{
    QList<Member> rows;
    for (auto member : members)
        rows.append({textOf(member), valueOf(member), labelOf(member)});
    return rows;
}
} // namespace

void TstEnumerations::members_data()
{
    QTest::addColumn<QStringList>("actual");
    QTest::addColumn<QStringList>("expected");
    // Gives one string for each member, such as "PlatformEnumType.mivoIOS 8 Mivo iOS". QCOMPARE on
    // string lists reports the first index that differs, which then points at the member.
    const auto join = [](const QList<Member> &rows) {
        QStringList lines;
        for (const Member &row : rows)
            lines << row.text + u' ' + QString::number(row.value) + u' ' + row.label;
        return lines;
    };
    // The separating space stays when the label is empty, which is why expected lines such as
    // "EpisodeTypeEnum.audio 1 " end in a space.
    const auto noLabel = [](auto) { return QString(); };

    // Whole lists are compared, so a member added to an enumeration fails its row until it is
    // listed here as well.
    QTest::addRow("EpisodeTypeEnum")
        << join(describe(EpisodeTypeEnum::values(), EpisodeTypeEnum::value, noLabel, EpisodeTypeEnum::toText))
        << QStringList{u"EpisodeTypeEnum.unknown 0 "_s, u"EpisodeTypeEnum.audio 1 "_s, u"EpisodeTypeEnum.video 2 "_s,
                       u"EpisodeTypeEnum.article 3 "_s, u"EpisodeTypeEnum.other 4 "_s, u"EpisodeTypeEnum.image 5 "_s};
    // Past 0 each value is a single bit, 1 to 512, where the other enumerations count up by one.
    // The "two bits" row in fromValue_data() depends on this.
    QTest::addRow("PlatformEnumType")
        << join(describe(PlatformEnumType::values(), PlatformEnumType::value, PlatformEnumType::label,
                         PlatformEnumType::toText))
        << QStringList{u"PlatformEnumType.unknown 0 未知"_s,
                       u"PlatformEnumType.tarvAndroid 1 Tarv Android"_s,
                       u"PlatformEnumType.goskAndroid 2 Gosk Android"_s,
                       u"PlatformEnumType.mivoAndroid 4 Mivo Android"_s,
                       u"PlatformEnumType.mivoIOS 8 Mivo iOS"_s,
                       u"PlatformEnumType.mivoWeb 16 Mivo Web"_s,
                       u"PlatformEnumType.mivoMac 32 Mivo Mac"_s,
                       u"PlatformEnumType.mivoWindows 64 Mivo Windows"_s,
                       u"PlatformEnumType.newMivoAndroid 128 禾音 Android"_s,
                       u"PlatformEnumType.newMivoIOS 256 禾音 iOS"_s,
                       u"PlatformEnumType.newMivoWeb 512 禾音 Web"_s};
    QTest::addRow("AppCommentTypeEnumType")
        << join(describe(AppCommentTypeEnumType::values(), AppCommentTypeEnumType::value,
                         AppCommentTypeEnumType::label, AppCommentTypeEnumType::toText))
        << QStringList{u"AppCommentTypeEnumType.unknown 0 未知"_s,
                       u"AppCommentTypeEnumType.bug 1 Bug"_s,
                       u"AppCommentTypeEnumType.complaint 2 吐槽"_s,
                       u"AppCommentTypeEnumType.suggestion 3 建议"_s,
                       u"AppCommentTypeEnumType.exception 4 功能异常"_s,
                       u"AppCommentTypeEnumType.courseContent 5 课程内容"_s,
                       u"AppCommentTypeEnumType.other 6 其他"_s};
    QTest::addRow("PodcastCommentTypeEnumType")
        << join(describe(PodcastCommentTypeEnumType::values(), PodcastCommentTypeEnumType::value,
                         PodcastCommentTypeEnumType::label, PodcastCommentTypeEnumType::toText))
        << QStringList{u"PodcastCommentTypeEnumType.unknown 0 未知"_s,
                       u"PodcastCommentTypeEnumType.normal 1 节目反馈"_s,
                       u"PodcastCommentTypeEnumType.witness 2 见证"_s};
    // There is no unknown member here: 0 is pending, which is also what unusable wire input turns
    // into in deletionStatusFromWire_data().
    QTest::addRow("AccountDeletionStatus")
        << join(describe(AccountDeletionStatus::values(), AccountDeletionStatus::index, noLabel,
                         AccountDeletionStatus::toText))
        << QStringList{u"AccountDeletionStatus.pending 0 "_s, u"AccountDeletionStatus.processing 1 "_s,
                       u"AccountDeletionStatus.completed 2 "_s, u"AccountDeletionStatus.cancelled 3 "_s,
                       u"AccountDeletionStatus.failed 4 "_s};
    // Built by hand instead of through describe(): three text forms, then the number of
    // socketAddr. The numbers 0 and 1 are covered by discriminant().
    QTest::addRow("ResultUnionDiscriminant")
        << QStringList{ResultUnionDiscriminant::toText(ResultUnionDiscriminant::error),
                       ResultUnionDiscriminant::toText(ResultUnionDiscriminant::unit),
                       ResultUnionDiscriminant::toText(ResultUnionDiscriminant::socketAddr),
                       QString::number(ResultUnionDiscriminant::socketAddr)}
        << QStringList{u"ResultUnionDiscriminant.error"_s, u"ResultUnionDiscriminant.unit"_s,
                       u"ResultUnionDiscriminant.socketAddr"_s, u"2"_s};
}

// The enumerations were already read when the rows were built, so a failure here comes from the
// data function's calls.
void TstEnumerations::members()
{
    QFETCH(QStringList, actual);
    QFETCH(QStringList, expected);
    QCOMPARE(actual, expected);
}

void TstEnumerations::fromValue_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // Takes a plain int, while the three lambdas below take an optional; that is why only those
    // have rows for a missing value.
    const auto episode = [](int v) { return EpisodeTypeEnum::toText(EpisodeTypeEnum::fromValue(v)); };
    const auto platform = [](std::optional<int> v) -> QString {
        const auto m = PlatformEnumType::fromValue(v);
        // The label is joined on so that a fallback has to bring its own label along, not just the
        // right member.
        return PlatformEnumType::toText(m) + u' ' + PlatformEnumType::label(m);
    };
    const auto app = [](std::optional<int> v) -> QString {
        const auto m = AppCommentTypeEnumType::fromValue(v);
        return AppCommentTypeEnumType::toText(m) + u' ' + AppCommentTypeEnumType::label(m);
    };
    const auto podcast = [](std::optional<int> v) -> QString {
        const auto m = PodcastCommentTypeEnumType::fromValue(v);
        return PodcastCommentTypeEnumType::toText(m) + u' ' + PodcastCommentTypeEnumType::label(m);
    };
    QTest::addRow("episode 2") << episode(2) << u"EpisodeTypeEnum.video"_s;
    QTest::addRow("episode 5") << episode(5) << u"EpisodeTypeEnum.image"_s;
    // The members run from 0 to 5, so 9 and -1 lie on either side of the range, and both have to
    // give unknown.
    QTest::addRow("episode 9") << episode(9) << u"EpisodeTypeEnum.unknown"_s;
    QTest::addRow("episode -1") << episode(-1) << u"EpisodeTypeEnum.unknown"_s;
    QTest::addRow("platform 32") << platform(32) << u"PlatformEnumType.mivoMac Mivo Mac"_s;
    QTest::addRow("platform 128") << platform(128) << u"PlatformEnumType.newMivoAndroid 禾音 Android"_s;
    QTest::addRow("platform none") << platform(std::nullopt) << u"PlatformEnumType.unknown 未知"_s;
    // 0 is the value of unknown itself, so a sent 0 and a missing value end in the same member.
    QTest::addRow("platform 0") << platform(0) << u"PlatformEnumType.unknown 未知"_s;
    // 3 is 1 | 2, the bits of tarvAndroid and goskAndroid. The lookup matches whole values, so a
    // combination gives unknown and not one of the two.
    QTest::addRow("platform 3, two bits") << platform(3) << u"PlatformEnumType.unknown 未知"_s;
    QTest::addRow("app 6") << app(6) << u"AppCommentTypeEnumType.other 其他"_s;
    // One past the last member, other = 6.
    QTest::addRow("app 7") << app(7) << u"AppCommentTypeEnumType.unknown 未知"_s;
    QTest::addRow("app none") << app(std::nullopt) << u"AppCommentTypeEnumType.unknown 未知"_s;
    QTest::addRow("podcast 2") << podcast(2) << u"PodcastCommentTypeEnumType.witness 见证"_s;
    QTest::addRow("podcast 3") << podcast(3) << u"PodcastCommentTypeEnumType.unknown 未知"_s;
}

void TstEnumerations::fromValue()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TstEnumerations::episodeTypeByName()
{
    QCOMPARE(EpisodeTypeEnum::fromValue(2), EpisodeTypeEnum::video); // QCOMPARE prints members
    QCOMPARE(EpisodeTypeEnum::fromName(u"video"), std::optional(EpisodeTypeEnum::video));
    // fromName() returns an optional, unlike fromValue(): the name "unknown" finds a real member,
    // while a name that matches nothing gives nullopt. A caller can tell the two apart.
    QCOMPARE(EpisodeTypeEnum::fromName(u"unknown"), std::optional(EpisodeTypeEnum::unknown));
    // Names are matched with their case; a capital letter is enough to miss.
    QCOMPARE(EpisodeTypeEnum::fromName(u"Video"), std::nullopt);
    QCOMPARE(EpisodeTypeEnum::fromName(u""), std::nullopt);
    // name() is the bare member name, without the "EpisodeTypeEnum." prefix that toText() puts in
    // front.
    QCOMPARE(EpisodeTypeEnum::name(EpisodeTypeEnum::article), u"article"_s);
}

void TstEnumerations::deletionStatusFromWire_data()
{
    QTest::addColumn<QJsonValue>("wire");
    // Held as int, so a mismatch prints the two numbers.
    QTest::addColumn<int>("expected");
    using namespace AccountDeletionStatus;
    QTest::addRow("0") << QJsonValue(0) << int(pending);
    QTest::addRow("1") << QJsonValue(1) << int(processing);
    QTest::addRow("4") << QJsonValue(4) << int(failed);
    // One past failed = 4. Unusable input gives pending, the same result as a wire 0, so the
    // caller cannot tell them apart afterwards.
    QTest::addRow("5 out of range") << QJsonValue(5) << int(pending);
    QTest::addRow("-1 out of range") << QJsonValue(-1) << int(pending);
    // Neither cut to 1 (processing) nor rounded to 2 (completed).
    QTest::addRow("1.5 not whole") << QJsonValue(1.5) << int(pending);
    QTest::addRow("name") << QJsonValue(u"cancelled"_s) << int(cancelled);
    QTest::addRow("name, other case") << QJsonValue(u"Cancelled"_s) << int(pending);
    // Text is looked up as a member name only; read as a number, "2" would have given completed.
    QTest::addRow("number as text") << QJsonValue(u"2"_s) << int(pending);
    // A JSON true must not count as 1, which would be processing.
    QTest::addRow("bool") << QJsonValue(true) << int(pending);
    // The array is not unwrapped, or its 2 would give completed.
    QTest::addRow("array") << QJsonValue(QJsonArray{2}) << int(pending);
}

void TstEnumerations::deletionStatusFromWire()
{
    QFETCH(QJsonValue, wire);
    QFETCH(int, expected);
    QCOMPARE(int(AccountDeletionStatus::fromJson(wire)), expected);
}

void TstEnumerations::discriminant()
{
    QCOMPARE(ResultUnionDiscriminant::fromValue(0), ResultUnionDiscriminant::error);
    QCOMPARE(ResultUnionDiscriminant::fromValue(1), ResultUnionDiscriminant::unit);
    QCOMPARE(ResultUnionDiscriminant::fromValue(2), ResultUnionDiscriminant::socketAddr);
    // 3 is one past socketAddr = 2. Unlike the other lookups, this one has no fallback member and
    // must throw.
    for (int bad : {3, -1, 255}) {
        try {
            ResultUnionDiscriminant::fromValue(bad);
            // Reached only when fromValue() returned. QFAIL ends the test there, so the values
            // after it are not tried.
            QFAIL("no exception");
        } catch (const QuarnException &e) {
            QCOMPARE(e.quarnMessage(), u"invalid discriminant value"_s);
        }
    }
}

// A QCoreApplication is enough, so the test needs no display.
QTEST_GUILESS_MAIN(TstEnumerations)
#include "tst_enumerations.moc"
