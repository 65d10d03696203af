#include "app/TabChain.h"

#include <QEventPoint>
#include <QHash>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QQuickWindow>
#include <algorithm>
#include <limits>

// The walks meet the web view's own drawing item (see WindowKeys.cpp), and
// read whether a signal is connected through QObject's protected check.
#define HEYIN_ITEM_WALK __attribute__((no_sanitize("vptr")))

namespace TabChain {

namespace {
// QObject keeps "is this signal connected" to itself and its subclasses;
// QML's handlers (onClicked, onTapped) count as connections there.
class SignalPeek : public QObject
{
public:
    using QObject::isSignalConnected;
};
} // namespace

HEYIN_ITEM_WALK bool listens(const QObject *object, QByteArrayView name)
{
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.name() == name
            && static_cast<const SignalPeek *>(object)->isSignalConnected(method))
            return true;
    }
    return false;
}

} // namespace TabChain

namespace {

using TabChain::listens;

// Whether an item is built whole is kept to the item and its subclasses.
class ItemPeek : public QQuickItem
{
public:
    using QQuickItem::isComponentComplete;
};

HEYIN_ITEM_WALK bool takesLeftButton(const QObject *object)
{
    return object->property("acceptedButtons").toInt() & Qt::LeftButton;
}

HEYIN_ITEM_WALK bool isFlickableContent(const QQuickItem *item)
{
    const QQuickItem *view = item->parentItem();
    return view && view->inherits("QQuickFlickable") && view->property("contentItem").value<QQuickItem *>() == item;
}

// The TapHandler through which a click on item does something. A handler
// declared in a view lives on the view's content, which moves and may be
// far wider than the view: the view is the control.
HEYIN_ITEM_WALK QObject *tapHandlerOf(const QQuickItem *item)
{
    if (item->inherits("QQuickFlickable"))
        item = item->property("contentItem").value<QQuickItem *>();
    if (!item)
        return nullptr;
    const QObjectList children = item->children();
    for (QObject *child : children) {
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool() && takesLeftButton(child)
            && (listens(child, "tapped") || listens(child, "singleTapped")))
            return child;
    }
    return nullptr;
}

HEYIN_ITEM_WALK bool takesText(const QQuickItem *item)
{
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

// The view whose content item holds item's ancestor `row` directly (a
// delegate, or a view's header or footer), innermost first.
struct ListPlace
{
    QQuickItem *view = nullptr;
    QQuickItem *row = nullptr;
    int index = -1;
};

HEYIN_ITEM_WALK int indexInView(QQuickItem *view, const QQuickItem *row)
{
    int index = -1;
    QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, row->x() + row->width() / 2),
                              Q_ARG(qreal, row->y() + row->height() / 2));
    return index;
}

HEYIN_ITEM_WALK ListPlace listPlaceOf(QQuickItem *item)
{
    for (QQuickItem *row = item; row; row = row->parentItem()) {
        QQuickItem *content = row->parentItem();
        QQuickItem *view = content ? content->parentItem() : nullptr;
        if (view && view->inherits("QQuickItemView") && view->property("contentItem").value<QQuickItem *>() == content)
            return {view, row, indexInView(view, row)};
    }
    return {};
}

// The index of the row of view that holds item: -1 for its header or
// footer, INT_MIN outside the view.
HEYIN_ITEM_WALK int rowIn(QQuickItem *view, const QQuickItem *item)
{
    const QQuickItem *content = view->property("contentItem").value<QQuickItem *>();
    for (const QQuickItem *row = item; row; row = row->parentItem()) {
        if (row->parentItem() == content)
            return indexInView(view, row);
    }
    return std::numeric_limits<int>::min();
}

// A view that lays its rows out left to right first.
HEYIN_ITEM_WALK bool runsAcross(const QQuickItem *view)
{
    if (view->inherits("QQuickListView"))
        return view->property("orientation").toInt() == Qt::Horizontal;
    if (view->inherits("QQuickGridView"))
        return view->property("flow").toInt() == 1; // GridView.FlowTopToBottom: columns fill first
    return view->property("contentWidth").toDouble() > view->width() + 1
           && view->property("contentHeight").toDouble() <= view->height() + 1;
}

HEYIN_ITEM_WALK QRectF boxOf(const QQuickItem *item)
{
    return QRectF(item->x(), item->y(), item->width(), item->height());
}

// One box left of the other in the same band, or above it in the same
// column; false when they overlap or one is empty.
bool boxReadsBefore(const QRectF &ra, const QRectF &rb)
{
    if (ra.isEmpty() || rb.isEmpty())
        return false;
    const bool sameBand = ra.top() < rb.bottom() && rb.top() < ra.bottom();
    const bool sameColumn = ra.left() < rb.right() && rb.left() < ra.right();
    if (sameBand && !sameColumn)
        return ra.right() <= rb.left() + 0.5;
    if (sameColumn && !sameBand)
        return ra.bottom() <= rb.top() + 0.5;
    return false;
}

// Whether the walk may stop at item as far as the views and clips that
// hold it go: a stop scrolled out of a view that scrolls for the walk counts
// (the focus mark brings it into view), and from that view outwards the view
// stands in for it; one clipped away by anything else, or on a pager's page
// out of view, is not shown and is no stop.
HEYIN_ITEM_WALK bool inSight(const QQuickItem *item)
{
    const QQuickItem *shown = item;
    for (const QQuickItem *holder = item->parentItem(); holder; holder = holder->parentItem()) {
        const bool view = holder->inherits("QQuickFlickable");
        if (view && TabChain::scrollsToShow(holder)) {
            shown = holder;
            continue;
        }
        if (!holder->clip() && !(view && TabChain::isPager(holder)))
            continue;
        const QRectF box = shown->mapRectToItem(holder, QRectF(0, 0, shown->width(), shown->height()));
        if (!box.intersects(QRectF(0, 0, holder->width(), holder->height())))
            return false;
    }
    return true;
}

// What one walk through the tree has worked out, read again as it goes: the
// reading order of an item's children hangs on where the first stop under
// each of them lies, and that was worked out again from the whole subtree at
// every level above it (a Tab on the wide home took 80 ms; bench_tab_walk).
// The tree stands still during one walk.
struct Walk
{
    QHash<const QQuickItem *, QQuickItem *> firstStops; // null: none under it
    QHash<const QQuickItem *, QList<QQuickItem *>> orders;
};

HEYIN_ITEM_WALK bool walkedInto(const QQuickItem *item)
{
    // Popups are layers of their own (WindowKeys walks the top one alone).
    // A view builds the rows beyond its edge a piece at a time between
    // frames: one begun and not finished already hangs in the view, undrawn
    // and not in its place, until the view takes it in.
    return item->isVisible() && item->opacity() > 0.01 && !item->inherits("QQuickOverlay")
           && static_cast<const ItemPeek *>(item)->isComponentComplete();
}

QList<QQuickItem *> readingOrder(QQuickItem *item, Walk &walk);

// The first stop under item (item itself included) in the walk's order.
HEYIN_ITEM_WALK QQuickItem *firstStopUnder(QQuickItem *item, Walk &walk)
{
    if (const auto known = walk.firstStops.constFind(item); known != walk.firstStops.constEnd())
        return *known;
    QQuickItem *first = nullptr;
    if (walkedInto(item)) {
        if (TabChain::isStop(item) && inSight(item)) {
            first = item;
        } else {
            const QList<QQuickItem *> children = readingOrder(item, walk);
            for (QQuickItem *child : children) {
                if ((first = firstStopUnder(child, walk)))
                    break;
            }
        }
    }
    walk.firstStops.insert(item, first);
    return first;
}

// Where the first stop under item lies in item's parent with every view on
// the way scrolled to its start, so the order does not change as the
// listener scrolls; empty when it has none.
HEYIN_ITEM_WALK QRectF firstStopBox(QQuickItem *item, Walk &walk)
{
    const QQuickItem *first = firstStopUnder(item, walk);
    if (!first)
        return {};
    QRectF box = first->mapRectToItem(item, QRectF(0, 0, first->width(), first->height()));
    for (const QQuickItem *view = first->parentItem(); view; view = view->parentItem()) {
        if (view->inherits("QQuickFlickable"))
            box.translate(view->property("contentX").toDouble() - view->property("originX").toDouble(),
                          view->property("contentY").toDouble() - view->property("originY").toDouble());
        if (view == item)
            break;
    }
    return box.translated(item->x(), item->y());
}

// Siblings in reading order: one left of the other in the same band, or
// above it in the same column, comes first; of two drawn over each other (a
// bar over the top of a list) the one whose first control shows first; the
// others keep their order.
HEYIN_ITEM_WALK void sortSiblings(QList<QQuickItem *> &children, Walk &walk)
{
    QList<QRectF> boxes;
    for (const QQuickItem *child : std::as_const(children))
        boxes << boxOf(child);
    QHash<const QQuickItem *, QRectF> firstStops;
    const auto firstStop = [&](QQuickItem *child) {
        auto found = firstStops.find(child);
        if (found == firstStops.end())
            found = firstStops.insert(child, firstStopBox(child, walk));
        return *found;
    };
    const auto before = [&](qsizetype a, qsizetype b) {
        if (boxReadsBefore(boxes.at(a), boxes.at(b)))
            return true;
        if (boxes.at(a).isEmpty() || boxes.at(b).isEmpty() || !boxes.at(a).intersects(boxes.at(b))
            || !children.at(a)->isVisible() || !children.at(b)->isVisible())
            return false;
        const QRectF fa = firstStop(children.at(a));
        const QRectF fb = firstStop(children.at(b));
        if (fa.isEmpty() || fb.isEmpty())
            return false;
        const bool sameBand = fa.top() < fb.bottom() && fb.top() < fa.bottom();
        return sameBand ? fa.right() <= fb.left() + 0.5 : fa.bottom() <= fb.top() + 0.5;
    };
    for (qsizetype i = 1; i < children.size(); ++i) {
        for (qsizetype j = i; j > 0 && before(j, j - 1); --j) {
            children.swapItemsAt(j, j - 1);
            boxes.swapItemsAt(j, j - 1);
        }
    }
}

HEYIN_ITEM_WALK QList<QQuickItem *> readingOrder(QQuickItem *item, Walk &walk)
{
    if (const auto known = walk.orders.constFind(item); known != walk.orders.constEnd())
        return *known;
    QList<QQuickItem *> children = item->childItems();
    if (QQuickItem *view = item->parentItem(); isFlickableContent(item)) {
        // A view's rows by their place in it, not by when it built them.
        const bool across = runsAcross(view);
        std::stable_sort(children.begin(), children.end(), [across](const QQuickItem *a, const QQuickItem *b) {
            return across ? std::pair(a->x(), a->y()) < std::pair(b->x(), b->y())
                          : std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
        });
    } else {
        sortSiblings(children, walk);
    }
    walk.orders.insert(item, children);
    return children;
}

// The stops under item in reading order; `keep` counts even out of sight
// (the one the walk goes on from, its page slid away under it).
HEYIN_ITEM_WALK void collect(QQuickItem *item, QList<QQuickItem *> &out, const QQuickItem *keep, Walk &walk)
{
    if (!walkedInto(item))
        return;
    if (TabChain::isStop(item) && (item == keep || inSight(item)))
        out << item;
    const QList<QQuickItem *> children = readingOrder(item, walk);
    for (QQuickItem *child : children)
        collect(child, out, keep, walk);
}

// Builds the list's row at index where it is not built yet, bringing it into
// the view.
HEYIN_ITEM_WALK QQuickItem *buildRow(QQuickItem *view, int index)
{
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
    if (row)
        return row;
    constexpr int contain = 4; // ListView.Contain, GridView.Contain
    QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, contain));
    QMetaObject::invokeMethod(view, "forceLayout");
    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
    return row;
}

} // namespace

namespace TabChain {

HEYIN_ITEM_WALK bool isPager(const QQuickItem *view)
{
    constexpr int snapOneItem = 2; // ListView.SnapOneItem
    return view->inherits("QQuickListView") && view->property("snapMode").toInt() == snapOneItem;
}

HEYIN_ITEM_WALK bool scrollsToShow(const QQuickItem *view)
{
    return view->inherits("QQuickFlickable") && view->property("interactive").toBool() && !isPager(view);
}

HEYIN_ITEM_WALK bool isStop(const QQuickItem *item)
{
    if (!item->isVisible() || !item->isEnabled() || item->width() <= 0 || item->height() <= 0)
        return false;
    if (const QVariant stop = item->property("tabStop"); stop.isValid() && !stop.toBool())
        return false;
    if (item->inherits("QQuickAbstractButton"))
        return true;
    if (takesText(item))
        return !item->property("readOnly").toBool();
    if (item->activeFocusOnTab())
        return true;
    // A MouseArea's own enabled is not the item's: switched off, it takes no
    // press while the item still counts as enabled.
    if (item->inherits("QQuickMouseArea"))
        return item->property("enabled").toBool() && takesLeftButton(item) && listens(item, "clicked");
    return !isFlickableContent(item) && tapHandlerOf(item) != nullptr;
}

QList<QQuickItem *> stops(QQuickItem *root)
{
    QList<QQuickItem *> out;
    Walk walk;
    if (root)
        collect(root, out, nullptr, walk);
    return out;
}

HEYIN_ITEM_WALK QQuickItem *next(QQuickItem *root, QQuickItem *from, bool forward)
{
    // The stop that holds the focus is where the walk goes on from, in
    // sight or not; a view or row holding it that is no stop, the stop
    // round it.
    QQuickItem *at = from;
    while (at && !isStop(at))
        at = at->parentItem();
    const auto chainFrom = [root, &at] {
        QList<QQuickItem *> out;
        Walk walk;
        if (root)
            collect(root, out, at, walk);
        return out;
    };
    QList<QQuickItem *> chain = chainFrom();
    if (chain.isEmpty())
        return nullptr;
    while (at && !chain.contains(at))
        at = at->parentItem();
    if (!at)
        return forward ? chain.constFirst() : chain.constLast();
    const auto step = [&] {
        const qsizetype n = chain.size();
        return chain.at((chain.indexOf(at) + (forward ? 1 : n - 1)) % n);
    };
    QQuickItem *target = step();
    // From a row of a list the walk goes to the row beside it, which the
    // view may not have built (or no longer holds, scrolled far away): it
    // is built first, and so is each after it that has no control.
    // A pager's other pages come by its own means (its slide, a swipe), not
    // by the walk.
    const ListPlace place = listPlaceOf(at);
    if (!place.view || place.index < 0 || isPager(place.view))
        return target;
    const int count = place.view->property("count").toInt();
    const int direction = forward ? 1 : -1;
    for (int index = place.index + direction; index >= 0 && index < count; index += direction) {
        const int row = rowIn(place.view, target);
        if (row == place.index || row == index)
            break;
        if (!buildRow(place.view, index))
            break;
        chain = chainFrom();
        if (!chain.contains(at))
            break;
        target = step();
    }
    return target;
}

HEYIN_ITEM_WALK QQuickItem *besideInList(QQuickItem *from, int key)
{
    const ListPlace place = listPlaceOf(from);
    if (!place.view || place.index < 0)
        return nullptr;
    int step = 0;
    if (place.view->inherits("QQuickGridView")) {
        const qreal cell = place.view->property(runsAcross(place.view) ? "cellHeight" : "cellWidth").toDouble();
        const qreal span = runsAcross(place.view) ? place.view->height() : place.view->width();
        const int perLine = cell > 0 ? qMax(1, int(span / cell)) : 1;
        const int along = runsAcross(place.view) ? perLine : 1;
        const int across = runsAcross(place.view) ? 1 : perLine;
        switch (key) {
        case Qt::Key_Left: step = -along; break;
        case Qt::Key_Right: step = along; break;
        case Qt::Key_Up: step = -across; break;
        case Qt::Key_Down: step = across; break;
        default: break;
        }
    } else {
        const bool across = runsAcross(place.view);
        if (key == (across ? Qt::Key_Left : Qt::Key_Up))
            step = -1;
        else if (key == (across ? Qt::Key_Right : Qt::Key_Down))
            step = 1;
    }
    const int index = place.index + step;
    if (step == 0)
        return nullptr;
    if (index < 0 || index >= place.view->property("count").toInt())
        return from;
    QQuickItem *row = buildRow(place.view, index);
    const QList<QQuickItem *> inRow = stops(row);
    if (inRow.isEmpty())
        return from;
    const auto same = std::find_if(inRow.cbegin(), inRow.cend(),
                                   [from](const QQuickItem *item) { return item->objectName() == from->objectName(); });
    return same != inRow.cend() ? *same : inRow.constFirst();
}

HEYIN_ITEM_WALK bool activate(QQuickItem *stop)
{
    if (stop->inherits("QQuickMouseArea")) {
        // Straight to the area, not through the window: nothing drawn over
        // it takes the click, and the pointer's hover stays where it is.
        const QPointF local(stop->width() / 2, stop->height() / 2);
        const QPointF scene = stop->mapToScene(local);
        const QPointF global = stop->window() ? stop->window()->mapToGlobal(scene) : scene;
        QMouseEvent press(QEvent::MouseButtonPress, local, scene, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(stop, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, scene, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(stop, &release);
        return true;
    }
    QObject *handler = tapHandlerOf(stop);
    if (!handler)
        return false;
    // A tap as the handler reports one: what its item's handlers run.
    const QMetaObject *meta = handler->metaObject();
    const QEventPoint point;
    for (const char *signal : {"tapped(QEventPoint,Qt::MouseButton)", "singleTapped(QEventPoint,Qt::MouseButton)"}) {
        const int index = meta->indexOfSignal(signal);
        if (index >= 0 && listens(handler, meta->method(index).name()))
            meta->method(index).invoke(handler, Qt::DirectConnection, Q_ARG(QEventPoint, point),
                                       Q_ARG(Qt::MouseButton, Qt::LeftButton));
    }
    return true;
}

} // namespace TabChain
