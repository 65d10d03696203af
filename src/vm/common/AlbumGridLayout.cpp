/*
 * Derives the album grid's geometry from the window width alone: the width picks a column count,
 * the count gives the card width, and that gives the row height.
 */
#include "vm/common/AlbumGridLayout.h"

#include <QJSEngine>
#include <algorithm>

AlbumGridLayout &AlbumGridLayout::instance()
{
    static AlbumGridLayout layout;
    return layout;
}

AlbumGridLayout *AlbumGridLayout::create(QQmlEngine *, QJSEngine *)
{
    // The instance is a static, so the QML engine must not take ownership of it and delete it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

int AlbumGridLayout::columns(qreal windowWidth)
{
    if (windowWidth >= 1200)
        return 7;
    if (windowWidth >= 1000)
        return 6;
    if (windowWidth >= 800)
        return 5;
    if (windowWidth >= 600)
        return 4;
    return 3;
}

qreal AlbumGridLayout::cardWidth(qreal windowWidth)
{
    // At a width of 800 there are 5 columns, so a card gets (800 - 30 - 4 * 12) / 5 = 144.4.
    const int c = columns(windowWidth);
    // A window narrower than its margins still gets a drawable (empty) card.
    return std::max<qreal>(0, (windowWidth - kPageMargins - (c - 1) * kSpacing) / c);
}

qreal AlbumGridLayout::rowHeight(qreal windowWidth)
{
    return cardWidth(windowWidth) + kUnderCover;
}

int AlbumGridLayout::shownCount(int count, int maxItems)
{
    return std::clamp(count, 0, std::max(0, maxItems));
}
