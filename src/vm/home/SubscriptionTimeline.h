#pragma once

#include "bean/AudioBean.h"

#include <QList>
#include <QString>
#include <optional>

// The geometry of the subscription tab's programme strip and the day headers
// of its episode timeline, as plain functions.
namespace SubscriptionTimeline {

// Every strip item counts as this wide, in both orientations.
inline constexpr double kItemExtent = 75;

// The offset that centres item `index` in a viewport, clamped to 0..maxExtent.
double centreOffset(int index, double viewportWidth, double maxExtent);
// A tap on item `index`: the offset to animate to, or none when the item is
// fully visible at the current offset.
std::optional<double> tapOffset(int index, double currentOffset, double viewportWidth, double maxExtent);

// Row i's day header: row 0 gets its own date; a later row only when its date
// and the previous row's are both present and their first ten characters
// (the calendar day) differ. "" for none.
QString dayHeader(const QList<AudioBean> &rows, int index);

} // namespace SubscriptionTimeline
