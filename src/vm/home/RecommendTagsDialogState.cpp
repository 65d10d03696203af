/*
 * Carries the tag sheet's state in and out as a map with the keys id, data and SkipCount. The
 * route's argument is unpacked into the view model once, scrolling to the end asks it for more
 * tags, and confirming packs the selection into a map of the same shape and pops the page with it.
 * Each incoming value is checked by type, and one that does not fit is skipped without affecting
 * the others.
 */
#include "vm/home/RecommendTagsDialogState.h"

#include "nav/NavigateUtils.h"

#include <QVariantList>
#include <QVariantMap>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

// Accepts a typed list or a variant list of wrapped tags. An empty variant list is a valid empty
// result, while nullopt means the value was no tag list, so applyArguments leaves the view model's
// data alone.
std::optional<QList<RecommendHotTagBean>> hotTagsOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QList<RecommendHotTagBean>>())
        return value.value<QList<RecommendHotTagBean>>();
    if (value.metaType().id() != QMetaType::QVariantList)
        return std::nullopt;
    QList<RecommendHotTagBean> tags;
    for (const QVariant &item : value.toList()) {
        if (item.metaType() != QMetaType::fromType<RecommendHotTagBean>())
            return std::nullopt; // one stray element makes it no tag list at all
        tags.append(item.value<RecommendHotTagBean>());
    }
    return tags;
}

namespace {

std::optional<int> integerOf(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toInt();
    case QMetaType::Double: {
        // Numbers from QML arrive as doubles; only whole ones are page indexes.
        const double d = value.toDouble();
        // The bound keeps the cast within int range. 2.0 gives 2, while 2.5, NaN and infinity give
        // nothing.
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e9)
            return int(d);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

RecommendTagsDialogState::RecommendTagsDialogState(QObject *parent)
    : QObject(parent)
{
}

void RecommendTagsDialogState::setRoute(RouteEntry *route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
}

// setRoute only stores the route, so the arguments are read here, and only if a route has been set
// by then.
void RecommendTagsDialogState::componentComplete()
{
    if (m_route)
        applyArguments(m_route->argument());
}

void RecommendTagsDialogState::applyArguments(const QVariant &arguments)
{
    if (m_applied)
        return;
    // Set before unpacking, so a second call cannot overwrite what the listener has since
    // selected.
    m_applied = true;
    const QVariantMap map = arguments.toMap();
    const QVariant id = map.value(u"id"_s);
    if (id.metaType().id() == QMetaType::QString)
        m_viewModel.addCheckedToList(id.toString());
    if (const auto tags = hotTagsOf(map.value(u"data"_s)))
        m_viewModel.setDialogData(*tags);
    if (const auto skip = integerOf(map.value(u"SkipCount"_s)))
        m_viewModel.setPageIndex(*skip);
}

// qFuzzyCompare is relative and does not work against 0, hence the 1 added to both sides. A list
// too short to scroll compares 1 with 1 and loads the next page; offset 300 of 400 does not.
void RecommendTagsDialogState::onScroll(qreal offset, qreal maxExtent)
{
    // Only the very end of the list counts (an overshoot past it does not).
    if (!qFuzzyCompare(offset + 1, maxExtent + 1))
        return;
    m_viewModel.loadNextPage();
}

// Only the first selected id is returned, and an empty selection gives an invalid variant, which
// confirm takes as nothing to return.
QVariant RecommendTagsDialogState::confirmResult() const
{
    const QStringList selected = m_viewModel.selectedIds();
    if (selected.isEmpty())
        return {};
    return QVariantMap{{u"id"_s, selected.first()},
                       {u"data"_s, m_viewModel.tagListVariant()},
                       {u"SkipCount"_s, m_viewModel.pageIndex()}};
}

bool RecommendTagsDialogState::confirm()
{
    const QVariant result = confirmResult();
    // With nothing selected the page stays open and the caller gets false.
    if (!result.isValid())
        return false;
    NavigateUtils::instance().pop(result);
    return true;
}

void RecommendTagsDialogState::close()
{
    NavigateUtils::instance().pop();
}
