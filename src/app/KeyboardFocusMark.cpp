#include "app/KeyboardFocusMark.h"

#include <QTimer>

// The walks meet the web view's own drawing item (see WindowKeys.cpp).
#define HEYIN_ITEM_WALK __attribute__((no_sanitize("vptr")))

namespace {

// Scrolls each view holding item (innermost first) just far enough to show
// it whole, with a little room round it.
HEYIN_ITEM_WALK void bringIntoView(QQuickItem *item)
{
    constexpr qreal room = 8;
    for (QQuickItem *view = item->parentItem(); view; view = view->parentItem()) {
        if (!view->inherits("QQuickFlickable") || !view->property("interactive").toBool())
            continue;
        const QRectF shown = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
        const qreal contentY = view->property("contentY").toDouble();
        const qreal top = view->property("originY").toDouble() - view->property("topMargin").toDouble();
        const qreal bottom = view->property("originY").toDouble() + view->property("contentHeight").toDouble()
                             + view->property("bottomMargin").toDouble() - view->height();
        qreal target = contentY;
        if (shown.top() < room)
            target = contentY + shown.top() - room;
        else if (shown.bottom() > view->height() - room)
            target = contentY + qMin(shown.bottom() - view->height() + room, shown.top() - room);
        target = qBound(top, target, qMax(top, bottom));
        if (!qFuzzyCompare(target + 1, contentY + 1))
            view->setProperty("contentY", target);
    }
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
    const bool fromKeyboard = item && item != m_window->contentItem()
                              && (m_tabbing || item->property("visualFocus").toBool());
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
