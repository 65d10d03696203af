#include "app/KeyboardFocusMark.h"

#include "app/TabChain.h"
#include "ui/WindowLayer.h"

#include <QTimer>

// The walks meet the web view's own drawing item (see WindowKeys.cpp).
#define HEYIN_ITEM_WALK __attribute__((no_sanitize("vptr")))

namespace {

// The offset along one axis of view that shows the span [near, far) of its
// own coordinates whole, with a little room round it, moving as little as it
// can; `axis` is "Y" or "X".
qreal showingOffset(const QQuickItem *view, const char *axis, qreal near, qreal far, qreal extent)
{
    constexpr qreal room = 8;
    const auto read = [view, axis](const char *name) {
        return view->property(QByteArray(QByteArray(name) + axis).constData()).toDouble();
    };
    const bool vertical = axis[0] == 'Y';
    const qreal offset = read("content");
    const qreal first = read("origin") - view->property(vertical ? "topMargin" : "leftMargin").toDouble();
    const qreal last = read("origin") + view->property(vertical ? "contentHeight" : "contentWidth").toDouble()
                       + view->property(vertical ? "bottomMargin" : "rightMargin").toDouble() - extent;
    qreal target = offset;
    if (near < room)
        target = offset + near - room;
    else if (far > extent - room)
        target = offset + qMin(far - extent + room, near - room);
    return qBound(first, target, qMax(first, last));
}

// Scrolls each view holding item (innermost first) just far enough to show
// it whole: a row of cards or tabs sideways, a page up or down; a pager
// keeps its page.
HEYIN_ITEM_WALK void bringIntoView(QQuickItem *item)
{
    for (QQuickItem *view = item->parentItem(); view; view = view->parentItem()) {
        if (!TabChain::scrollsToShow(view))
            continue;
        const QRectF shown = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
        const qreal y = showingOffset(view, "Y", shown.top(), shown.bottom(), view->height());
        if (!qFuzzyCompare(y + 1, view->property("contentY").toDouble() + 1))
            view->setProperty("contentY", y);
        if (view->property("contentWidth").toDouble() > view->width() + 1) {
            const qreal x = showingOffset(view, "X", shown.left(), shown.right(), view->width());
            if (!qFuzzyCompare(x + 1, view->property("contentX").toDouble() + 1))
                view->setProperty("contentX", x);
        }
    }
}

// An item of a menu, dialog, sheet or panel drawn over the page (or no item
// at all, as while one closes).
HEYIN_ITEM_WALK bool inLayer(const QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem") || item->inherits("QQuickOverlay") || qobject_cast<const WindowLayer *>(item))
            return true;
    }
    return false;
}

} // namespace

KeyboardFocusMark::KeyboardFocusMark(QObject *parent) : QObject(parent)
{
}

void KeyboardFocusMark::setWindow(QQuickWindow *window)
{
    disconnect(m_focusConnection);
    m_window = window;
    if (m_window)
        m_focusConnection = connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &KeyboardFocusMark::follow);
    place(nullptr);
}

void KeyboardFocusMark::setMark(QQuickItem *mark)
{
    if (m_mark == mark)
        return;
    if (m_mark) {
        m_mark->setVisible(false);
        m_mark->setParentItem(nullptr);
    }
    m_mark = mark;
    place(nullptr);
}

void KeyboardFocusMark::tabPressed()
{
    m_tabbing = true;
    // The focus moves while the key is delivered; what moves it later is
    // something else.
    QTimer::singleShot(0, this, [this] { m_tabbing = false; });
}

QQuickItem *KeyboardFocusMark::markedItem() const
{
    return m_window && m_marked && m_window->activeFocusItem() == m_marked ? m_marked.data() : nullptr;
}

HEYIN_ITEM_WALK void KeyboardFocusMark::follow()
{
    QQuickItem *item = m_window ? m_window->activeFocusItem() : nullptr;
    // A menu or dialog opened from the keyboard hands the focus back to what
    // opened it when it closes: the mark comes back with it.
    const bool handedBack = item && item == m_beforeLayer;
    const bool fromKeyboard = item && item != m_window->contentItem()
                              && (m_tabbing || handedBack || item->property("visualFocus").toBool());
    // Between: in a layer, or on something no key or click would stop at
    // (the window's content, a page) while a layer hands the focus back.
    const bool between = !item || inLayer(item) || !TabChain::isStop(item);
    if (m_marked && item != m_marked && between && !inLayer(m_marked))
        m_beforeLayer = m_marked;
    else if (!between)
        m_beforeLayer = nullptr;
    place(fromKeyboard ? item : nullptr);
}

void KeyboardFocusMark::place(QQuickItem *item)
{
    m_marked = item;
    if (!m_mark)
        return;
    if (!item) {
        m_mark->setVisible(false);
        // Out of the scene: the item it marked may go at any time, and takes
        // only its own children with it, not the mark (never a QObject child).
        m_mark->setParentItem(nullptr);
        return;
    }
    m_mark->setParentItem(item);
    m_mark->setVisible(true);
    bringIntoView(item);
}
