/*
 * Converts five enumerations between members, wire numbers, names and labels. Four of them keep a
 * constant table of rows and pass it to the EnumTable look-ups, which scan it from the top.
 * AccountDeletionStatus has no wire table: its number is the position in a member list. Names come
 * from Qt's meta-object data instead of the tables, so renaming an enumerator changes name() and
 * toText() without any edit here.
 */
#include "bean/AccountDeletionStatus.h"
#include "bean/AppCommentTypeEnumType.h"
#include "bean/EnumTable.h"
#include "bean/EpisodeTypeEnum.h"
#include "bean/PlatformEnumType.h"
#include "bean/PodcastCommentTypeEnumType.h"

#include <QJsonValue>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

// ---- EpisodeTypeEnum ----

namespace EpisodeTypeEnum {
namespace {
using Row = EnumTable::Row<Value>;
// A new enumerator needs a row here: rowOf() falls back to the first row, so value() would
// otherwise report 0 for it, and values() would leave it out. The array size is deduced from the
// rows.
constexpr std::array kRows{
    Row{unknown, 0, {}}, Row{audio, 1, {}}, Row{video, 2, {}},
    Row{article, 3, {}}, Row{other, 4, {}}, Row{image, 5, {}},
};
} // namespace

QList<Value> values() { return EnumTable::members<Value>(kRows); }
int value(Value member) { return EnumTable::rowOf<Value>(kRows, member).value; }
// 5 gives image, while 9 matches no row and gives unknown.
Value fromValue(int number) { return EnumTable::byValue<Value>(kRows, number).value_or(unknown); }
// Matches the exact spelling and case, and leaves the fallback to the caller: "video" is found,
// "Video" gives nullopt, not unknown.
std::optional<Value> fromName(QStringView text) { return EnumTable::byName<Value>(text); }
QString name(Value member) { return EnumTable::name(member); }
QString toText(Value member) { return EnumTable::toText(u"EpisodeTypeEnum", member); }
} // namespace EpisodeTypeEnum

// ---- PlatformEnumType ----

namespace PlatformEnumType {
namespace {
using Row = EnumTable::Row<Value>;
// The numbers double from row to row, but a look-up compares the whole number and tests no bits: 3
// (1 + 2) matches no row and becomes unknown.
constexpr std::array kRows{
    Row{unknown, 0, u"未知"},
    Row{tarvAndroid, 1, u"Tarv Android"},
    Row{goskAndroid, 2, u"Gosk Android"},
    Row{mivoAndroid, 4, u"Mivo Android"},
    Row{mivoIOS, 8, u"Mivo iOS"},
    Row{mivoWeb, 16, u"Mivo Web"},
    Row{mivoMac, 32, u"Mivo Mac"},
    Row{mivoWindows, 64, u"Mivo Windows"},
    Row{newMivoAndroid, 128, u"禾音 Android"},
    Row{newMivoIOS, 256, u"禾音 iOS"},
    Row{newMivoWeb, 512, u"禾音 Web"},
};
} // namespace

QList<Value> values() { return EnumTable::members<Value>(kRows); }
int value(Value member) { return EnumTable::rowOf<Value>(kRows, member).value; }
QString label(Value member) { return EnumTable::label<Value>(kRows, member); }
// An absent number and one without a row end alike: nullopt and 3 both give unknown, 4 gives
// mivoAndroid.
Value fromValue(std::optional<int> number) { return EnumTable::fromValue<Value>(kRows, number, unknown); }
QString name(Value member) { return EnumTable::name(member); }
QString toText(Value member) { return EnumTable::toText(u"PlatformEnumType", member); }
} // namespace PlatformEnumType

// ---- AppCommentTypeEnumType ----

namespace AppCommentTypeEnumType {
namespace {
using Row = EnumTable::Row<Value>;
constexpr std::array kRows{
    Row{unknown, 0, u"未知"},
    Row{bug, 1, u"Bug"},
    Row{complaint, 2, u"吐槽"},
    Row{suggestion, 3, u"建议"},
    Row{exception, 4, u"功能异常"},
    Row{courseContent, 5, u"课程内容"},
    Row{other, 6, u"其他"},
};
} // namespace

QList<Value> values() { return EnumTable::members<Value>(kRows); }
int value(Value member) { return EnumTable::rowOf<Value>(kRows, member).value; }
// unknown has a label of its own, so the text is not empty for an unrecognised number.
QString label(Value member) { return EnumTable::label<Value>(kRows, member); }
Value fromValue(std::optional<int> number) { return EnumTable::fromValue<Value>(kRows, number, unknown); }
QString name(Value member) { return EnumTable::name(member); }
QString toText(Value member) { return EnumTable::toText(u"AppCommentTypeEnumType", member); }
} // namespace AppCommentTypeEnumType

// ---- PodcastCommentTypeEnumType ----

namespace PodcastCommentTypeEnumType {
namespace {
using Row = EnumTable::Row<Value>;
constexpr std::array kRows{
    Row{unknown, 0, u"未知"},
    Row{normal, 1, u"节目反馈"},
    Row{witness, 2, u"见证"},
};
} // namespace

QList<Value> values() { return EnumTable::members<Value>(kRows); }
int value(Value member) { return EnumTable::rowOf<Value>(kRows, member).value; }
QString label(Value member) { return EnumTable::label<Value>(kRows, member); }
Value fromValue(std::optional<int> number) { return EnumTable::fromValue<Value>(kRows, number, unknown); }
QString name(Value member) { return EnumTable::name(member); }
QString toText(Value member) { return EnumTable::toText(u"PodcastCommentTypeEnumType", member); }
} // namespace PodcastCommentTypeEnumType

// ---- AccountDeletionStatus ----

namespace AccountDeletionStatus {
namespace {
// fromJson() picks by position in this list while index() casts the enumerator, so the two agree
// only as long as this order matches the declared values.
constexpr std::array kMembers{pending, processing, completed, cancelled, failed};
} // namespace

QList<Value> values() { return QList<Value>(kMembers.begin(), kMembers.end()); }
int index(Value member) { return int(member); }

// Accepts a position or a name and never throws: 2 and "completed" both give completed, while 7,
// -1 and null give pending.
Value fromJson(const QJsonValue &json)
{
    if (json.isDouble()) {
        // The range is tested before the cast because converting a negative or too large double to
        // std::size_t is undefined.
        const double number = json.toDouble();
        // Only a whole number picks a position; 1.5 is no position at all.
        if (number >= 0 && number < double(kMembers.size()) && std::floor(number) == number)
            return kMembers[std::size_t(number)];
        return pending;
    }
    if (json.isString())
        return EnumTable::byName<Value>(json.toString()).value_or(pending);
    return pending;
}

QString name(Value member) { return EnumTable::name(member); }
QString toText(Value member) { return EnumTable::toText(u"AccountDeletionStatus", member); }
} // namespace AccountDeletionStatus
