/*
 * Works out strip offsets and day headers from the arguments alone, without keeping state between
 * calls.
 */
#include "vm/home/SubscriptionTimeline.h"

#include <algorithm>

namespace SubscriptionTimeline {

double centreOffset(int index, double viewportWidth, double maxExtent)
{
    // Item 5 in a viewport 375 wide gives 375 - 150 = 225. The inner max below keeps the clamp's
    // bounds in order if maxExtent is negative.
    const double target = index * kItemExtent - (viewportWidth - kItemExtent) / 2;
    return std::clamp(target, 0.0, std::max(0.0, maxExtent));
}

std::optional<double> tapOffset(int index, double currentOffset, double viewportWidth, double maxExtent)
{
    const double left = index * kItemExtent;
    if (left >= currentOffset && left + kItemExtent <= currentOffset + viewportWidth)
        return std::nullopt;
    return centreOffset(index, viewportWidth, maxExtent);
}

QString dayHeader(const QList<AudioBean> &rows, int index)
{
    if (index < 0 || index >= rows.size())
        return {};
    const std::optional<QString> &date = rows.at(index).publishDate;
    if (index == 0)
        return date.value_or(QString());
    const std::optional<QString> &previous = rows.at(index - 1).publishDate;
    if (!date || !previous || date->isEmpty() || previous->isEmpty())
        return {};
    // Times within one day compare equal, yet the header returned is the whole date string.
    return date->left(10) != previous->left(10) ? *date : QString();
}

} // namespace SubscriptionTimeline
