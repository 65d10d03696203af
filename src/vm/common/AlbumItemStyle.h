#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// How AlbumItemWidget draws its album: a cover card for grids, or a row for lists.
// QML reads enum keys only when they start with a capital, hence the aliases.
namespace AlbumItemStyle {
Q_NAMESPACE
QML_ELEMENT

enum Value { grid, list, Grid = grid, List = list };
Q_ENUM_NS(Value)
} // namespace AlbumItemStyle

// The entries of an album's "more" menu; the list that placed the menu decides
// what unfavorite means.
namespace AlbumMenuAction {
Q_NAMESPACE
QML_ELEMENT

enum Value { share, unfavorite, Share = share, Unfavorite = unfavorite };
Q_ENUM_NS(Value)
} // namespace AlbumMenuAction
