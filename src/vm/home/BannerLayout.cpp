/*
 * Works out banner sizes from the banner count, the window width and the orientation, keeping no
 * state between calls. compute chooses the branch: no banners give a default result, a lone banner
 * or a narrow window goes to single, the rest to multiple. Both branches derive the width from the
 * columns and gaps, then take a third of it as the height, up to a limit.
 */
#include "vm/home/BannerLayout.h"

#include "ui/OrientationUtils.h"

#include <QJSEngine>
#include <algorithm>

namespace {

using BP = ResponsiveBreakpoint::Value;

// The three-way values: below 768 / 768 to 1023 / from 1024.
double threeWay(double w, double mobile, double tablet, double desktop)
{
    // The helper is given desktop first, unlike this function's own order of mobile, tablet,
    // desktop.
    return ResponsiveHelper::valueForWidth(w, desktop, mobile, tablet);
}

bool useMultiple(int count, double w, bool landscape)
{
    if (count < 2)
        return false;
    // From 600 up both orientations qualify; a width of 550 does so only in landscape, and exactly
    // 500 never does.
    return w >= 600 || (landscape && w > 500);
}

BannerLayoutResult single(double w, bool landscape)
{
    BannerLayoutResult r;
    r.mode = BannerLayoutResult::Single;
    double hmax = 180;
    switch (ResponsiveBreakpoint::forWidth(w)) {
    case BP::extraLarge:
    case BP::ultraWide: {
        const int e = w > 1200 ? 3 : 2;
        // The gaps include both outer edges: w = 1300 gives e = 3 and (1300 - 60) / 3, about 413,
        // so the height is about 138, under the limit of 160.
        r.bannerWidth = (w - (e + 1) * 15.0) / e;
        hmax = 160;
        break;
    }
    case BP::large:
        r.bannerWidth = (w - 45) / 2;
        hmax = 180;
        break;
    case BP::medium:
        r.bannerWidth = w - 30;
        hmax = landscape ? 160 : 180;
        break;
    case BP::small:
    case BP::extraSmall:
        r.bannerWidth = (w - 30) * (landscape ? 0.8 : 1.0);
        hmax = landscape ? 160 : 180;
        break;
    }
    // A window narrower than its margins would give a negative width, and with it a negative
    // height.
    r.bannerWidth = std::max(0.0, r.bannerWidth);
    r.bannerHeight = std::min(r.bannerWidth / 3, hmax);
    r.radius = threeWay(w, 12, 16, 16);
    r.dotWidth = threeWay(w, 12, 16, 16);
    return r;
}

int columnsFor(double w, bool landscape)
{
    switch (ResponsiveBreakpoint::forWidth(w)) {
    case BP::ultraWide: return 3;
    case BP::extraLarge: return w > 1200 ? 3 : 2;
    case BP::large: return 2;
    case BP::medium: return landscape ? 2 : 1;
    case BP::small:
    case BP::extraSmall: return 1;
    }
    return 1;
}

BannerLayoutResult multiple(int count, double w, bool landscape)
{
    BannerLayoutResult r;
    r.mode = BannerLayoutResult::Multiple;
    r.columns = columnsFor(w, landscape);
    r.gap = threeWay(w, 10, 15, 15);
    r.itemWidth = std::max(0.0, (w - r.gap * (r.columns + 1)) / r.columns);
    double hmax;
    if (w >= 600)
        hmax = landscape ? threeWay(w, 150, 160, 160) : threeWay(w, 170, 180, 160);
    else
        hmax = landscape ? 160 : 180;
    r.itemHeight = std::min(r.itemWidth / 3, hmax);
    r.radius = threeWay(w, 8, 12, 12);
    r.paged = count > r.columns;
    // Five banners in two columns give {0,1}, {2,3}, {4}. The groups are filled even when paged is
    // false, as one group holding every index.
    for (int start = 0; start < count; start += r.columns) {
        QList<int> group;
        for (int i = start; i < std::min(count, start + r.columns); ++i)
            group << i;
        r.groups << group;
    }
    return r;
}

} // namespace

QVariantList BannerLayoutResult::groupsVariant() const
{
    QVariantList out;
    for (const QList<int> &group : groups) {
        QVariantList g;
        for (int i : group)
            g << i;
        // Wrapped in a QVariant so the page stays one nested element; appending the bare list
        // would flatten all pages into one.
        out << QVariant(g);
    }
    return out;
}

BannerLayout &BannerLayout::instance()
{
    static BannerLayout layout;
    return layout;
}

BannerLayout *BannerLayout::create(QQmlEngine *, QJSEngine *)
{
    // The object is a function-local static, so the QML engine must not take ownership and delete
    // it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

BannerLayoutResult BannerLayout::compute(int count, double w, bool landscape)
{
    if (count <= 0)
        return {};
    if (useMultiple(count, w, landscape))
        return multiple(count, w, landscape);
    return single(w, landscape);
}
