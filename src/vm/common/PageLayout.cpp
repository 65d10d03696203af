/*
 * Turns the space a page is given into widths, left edges and column counts. The functions keep no
 * state and can be called in any order; each result depends on the arguments and the fixed limits
 * alone.
 */
#include "vm/common/PageLayout.h"

#include <QJSEngine>
#include <algorithm>
#include <cmath>

PageLayout &PageLayout::instance()
{
    static PageLayout layout;
    return layout;
}

PageLayout *PageLayout::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

qreal PageLayout::contentWidth(qreal available)
{
    return std::clamp(available, qreal(0), kReadableWidth);
}

// At 1001 wide the column is 720, so the edge is 281 / 2 = 140.5, floored to 140. Up to 720 the
// edge is 0.
qreal PageLayout::contentX(qreal available)
{
    // Whole pixels: a column on a half pixel draws its hairlines blurred.
    return std::floor((std::max<qreal>(0, available) - contentWidth(available)) / 2);
}

qreal PageLayout::wideContentWidth(qreal available)
{
    return std::clamp(available, qreal(0), kWideWidth);
}

qreal PageLayout::wideContentX(qreal available)
{
    return std::floor((std::max<qreal>(0, available) - wideContentWidth(available)) / 2);
}

qreal PageLayout::dialogWidth(qreal preferred, qreal available)
{
    return std::max<qreal>(0, std::min({preferred, available - 40, kDialogMaxWidth}));
}

qreal PageLayout::sheetWidth(qreal available)
{
    return std::clamp(available, qreal(0), kSheetMaxWidth);
}

// N columns have N - 1 gaps, hence width + spacing over maxCell + spacing. For 480, 140 and 10
// that is 490 / 150 = 3.27, so 4 columns. The 1e-9 keeps an exact fit (440 gives 3) from gaining a
// column through rounding error.
int PageLayout::gridColumns(qreal width, qreal maxCell, qreal spacing, int minColumns)
{
    if (maxCell <= 0)
        return std::max(1, minColumns);
    // The fewest columns whose cells stay within maxCell.
    const int needed = int(std::ceil((width + spacing) / (maxCell + spacing) - 1e-9));
    return std::max({1, minColumns, needed});
}

qreal PageLayout::pictureCell(qreal fitted)
{
    return std::clamp(fitted, qreal(0), kPictureCellMax);
}

qreal PageLayout::scanSquare(qreal width, qreal availableHeight)
{
    return std::max<qreal>(0, std::min(width * 0.7, availableHeight));
}
