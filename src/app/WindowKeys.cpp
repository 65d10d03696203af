#include "app/WindowKeys.h"

#include "app/TabChain.h"
#include "base/AppZone.h"
#include "nav/Navigator.h"
#include "ui/WindowLayer.h"
#include "vm/play/PlayerControls.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QQuickItem>
#include <algorithm>

// The walks of the item tree and of the focus chain meet the web view's own
// drawing item, a QQuickItem from a Qt library built without type
// information: UBSan cannot read its dynamic type and would take each call on
// it for a call on a wrong object. The calls are sound; that one check is
// left out where an item may be that one.
#define HEYIN_ITEM_WALK __attribute__((no_sanitize("vptr")))

using namespace Qt::StringLiterals;

namespace {

bool isBackKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier)
        return true;
    if (event->key() == Qt::Key_Left && mods == Qt::AltModifier)
        return true;
    return event->key() == Qt::Key_Back || event->matches(QKeySequence::Back);
}

// A control the keyboard moved focus to keeps Space for itself (a focused
// button presses), and so does anything that takes typed text.
HEYIN_ITEM_WALK bool takesSpace(const QQuickItem *item)
{
    if (!item)
        return false;
    if (item->flags().testFlag(QQuickItem::ItemAcceptsInputMethod))
        return true;
    return item->property("visualFocus").toBool();
}

bool isArrowKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

// A menu moves through its entries with the arrows itself.
HEYIN_ITEM_WALK bool inMenu(const QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem") && item->parent() && item->parent()->inherits("QQuickMenu"))
            return true;
    }
    return false;
}

// Qt's buttons take focus on a press; a listener who clicks ⏮ and then presses
// Space must not press ⏮ again. Every button under the pointer keeps only tab
// focus, so the keyboard still reaches it and a click leaves focus alone.
HEYIN_ITEM_WALK void dropClickFocus(QQuickItem *item, const QPointF &scenePos)
{
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (!child->isVisible())
            continue;
        if (child->inherits("QQuickAbstractButton") && child->contains(child->mapFromScene(scenePos))) {
            const int policy = child->property("focusPolicy").toInt();
            if (policy & Qt::ClickFocus)
                child->setProperty("focusPolicy", QVariant::fromValue(Qt::TabFocus));
        }
        dropClickFocus(child, scenePos);
    }
}

// A view that scrolls up and down and has somewhere to go.
HEYIN_ITEM_WALK bool scrollsVertically(const QQuickItem *item)
{
    if (!item->inherits("QQuickFlickable") || !item->isVisible() || !item->property("interactive").toBool())
        return false;
    // ListView.Horizontal: a row of cards or a tab strip is not the page's list.
    if (item->inherits("QQuickListView") && item->property("orientation").toInt() == Qt::Horizontal)
        return false;
    const double extent = item->property("contentHeight").toDouble() + item->property("topMargin").toDouble()
                          + item->property("bottomMargin").toDouble();
    return extent > item->height() + 1;
}

HEYIN_ITEM_WALK void findLargestScroller(QQuickItem *item, QQuickItem *&best, double &bestArea)
{
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (!child->isVisible())
            continue;
        if (scrollsVertically(child) && child->width() * child->height() > bestArea) {
            best = child;
            bestArea = child->width() * child->height();
        }
        findLargestScroller(child, best, bestArea);
    }
}

// Qt Quick's popups draw through an item of their own in the window's
// overlay, owned by the popup; a tooltip comes and goes with the pointer and
// is no layer.
HEYIN_ITEM_WALK QObject *popupOf(QQuickItem *item)
{
    if (!item->inherits("QQuickPopupItem"))
        return nullptr;
    QObject *popup = item->parent();
    if (!popup || !popup->inherits("QQuickPopup") || popup->inherits("QQuickToolTip"))
        return nullptr;
    return popup;
}

// The shown layers under item, in the order they are drawn (by z, then by
// place among siblings, as the scene graph stacks them).
HEYIN_ITEM_WALK void collectLayers(QQuickItem *item, QList<QObject *> &out)
{
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (QQuickItem *child : std::as_const(children)) {
        if (!child->isVisible())
            continue;
        if (QObject *popup = popupOf(child))
            out << popup;
        else if (auto *layer = qobject_cast<WindowLayer *>(child); layer && layer->isActive())
            out << layer;
        collectLayers(child, out);
    }
}

// Closes a layer the way its own Esc would: a popup that Esc may close
// closes (a dialog rejects); a guarded one stays and swallows the key.
void closeLayer(QObject *layer)
{
    if (auto *own = qobject_cast<WindowLayer *>(layer)) {
        own->requestClose();
        return;
    }
    constexpr int closeOnEscape = 0x10; // QQuickPopup::CloseOnEscape
    if (!(layer->property("closePolicy").toInt() & closeOnEscape))
        return;
    if (layer->metaObject()->indexOfMethod("reject()") >= 0)
        QMetaObject::invokeMethod(layer, "reject");
    else
        QMetaObject::invokeMethod(layer, "close");
}

// The largest vertical view under root, by its area on screen.
QQuickItem *largestScroller(QQuickItem *root)
{
    QQuickItem *best = nullptr;
    double bestArea = 0;
    findLargestScroller(root, best, bestArea);
    return best;
}

} // namespace

WindowKeys::WindowKeys(QObject *parent) : QObject(parent)
{
}

WindowKeys::~WindowKeys()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void WindowKeys::setWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
    m_focusMark.setWindow(m_window);
    Q_EMIT windowChanged();
}

void WindowKeys::setPages(QQuickItem *pages)
{
    if (pages == m_pages)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_pageConnections))
        disconnect(connection);
    m_pageConnections.clear();
    m_pages = pages;
    if (m_pages) {
        // A pushed page comes on top when its transition ends; the first
        // page and a replaced one without a transition at once.
        m_pageConnections << connect(m_pages, SIGNAL(currentItemChanged()), this, SLOT(focusTypingField()))
                          << connect(m_pages, SIGNAL(busyChanged()), this, SLOT(focusTypingField()));
    }
    Q_EMIT pagesChanged();
}

void WindowKeys::setFocusMark(QQuickItem *mark)
{
    if (mark == m_focusMark.mark())
        return;
    m_focusMark.setMark(mark);
    Q_EMIT focusMarkChanged();
}

void WindowKeys::focusTypingField()
{
    if (!m_pages || m_pages->property("busy").toBool())
        return;
    QQuickItem *page = currentPage();
    if (page == m_typingPage)
        return;
    m_typingPage = page;
    if (auto *field = page ? page->property("typingField").value<QQuickItem *>() : nullptr)
        field->forceActiveFocus(Qt::OtherFocusReason);
}

void WindowKeys::setNavigator(Navigator *navigator)
{
    if (navigator == m_navigator)
        return;
    m_navigator = navigator;
    Q_EMIT navigatorChanged();
}

bool WindowKeys::canGoBack() const
{
    // The navigator's dialog or sheet counts from its push on, before its
    // popup shows.
    return m_navigator && m_navigator->depth() > 1 && !m_navigator->topOverlay() && !topLayer();
}

QObject *WindowKeys::topLayer() const
{
    if (!m_window)
        return nullptr;
    QList<QObject *> layers;
    collectLayers(m_window->contentItem(), layers);
    return layers.isEmpty() ? nullptr : layers.constLast();
}

bool WindowKeys::backOneStep(bool act)
{
    if (QObject *layer = topLayer()) {
        if (act)
            closeLayer(layer);
        return true;
    }
    if (!canGoBack())
        return false;
    if (act)
        Q_EMIT backRequested();
    return true;
}

bool WindowKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return onKeyPress(static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::BackButton)
            return backOneStep(event->type() == QEvent::MouseButtonPress);
        keepFocusFromClick(mouse->scenePosition());
        return false;
    }
    default:
        return false;
    }
}

HEYIN_ITEM_WALK bool WindowKeys::onKeyPress(QKeyEvent *event)
{
    if (isBackKey(event))
        return backOneStep(!event->isAutoRepeat());
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Ctrl+Q closes the window, the way its close button does (the platform's
    // Quit binding is not defined on every platform plugin).
    if ((event->key() == Qt::Key_Q && mods == Qt::ControlModifier) || event->matches(QKeySequence::Quit)) {
        if (!event->isAutoRepeat())
            QMetaObject::invokeMethod(m_window.data(), [window = m_window] { window->close(); }, Qt::QueuedConnection);
        return true;
    }
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // Ours, not Qt's chain (see TabChain), and never a text field's: a
        // tab typed into a comment would keep the listener there.
        m_focusMark.tabPressed();
        QQuickItem *target = TabChain::next(tabRoot(), m_window->activeFocusItem(), event->key() == Qt::Key_Tab);
        if (!target)
            return false;
        // A view is a focus scope and hands the focus on to what in it last
        // held it (a control, or the row it made current): Shift+Tab from a
        // carousel's first banner to the carousel landed on that banner
        // again, and stayed there. The stop itself takes it.
        if (QQuickItem *inner = target->isFocusScope() ? target->scopedFocusItem() : nullptr) {
            QQuickItem *innermost = inner;
            while (innermost->isFocusScope() && innermost->scopedFocusItem())
                innermost = innermost->scopedFocusItem();
            if (TabChain::isStop(innermost) || target->inherits("QQuickItemView"))
                inner->setFocus(false);
        }
        target->forceActiveFocus(event->key() == Qt::Key_Tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    if (isArrowKey(event->key()) && mods == Qt::NoModifier) {
        // In a list or grid the arrows go from row to row.
        QQuickItem *focus = m_window->activeFocusItem();
        if (!focus || focus->flags().testFlag(QQuickItem::ItemAcceptsInputMethod) || inMenu(focus))
            return false;
        QQuickItem *target = TabChain::besideInList(focus, event->key());
        if (!target)
            return false;
        // At the list's end the focus stays: the view's own key handling
        // would move its current row and hand that row the focus.
        if (target == focus)
            return true;
        m_focusMark.tabPressed();
        target->forceActiveFocus(Qt::TabFocusReason);
        return true;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        && mods == Qt::NoModifier) {
        // A row, card, tick or link the keyboard reached answers Enter and
        // Space as it answers a click.
        QQuickItem *marked = m_focusMark.markedItem();
        if (marked && !marked->inherits("QQuickAbstractButton")
            && !marked->flags().testFlag(QQuickItem::ItemAcceptsInputMethod)) {
            if (event->isAutoRepeat())
                return true;
            if (TabChain::activate(marked))
                return true;
        }
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        // Qt's buttons press on Space only; Enter on a button the keyboard
        // focused presses it the same way. Text fields keep Enter.
        QQuickItem *button = m_focusMark.markedItem();
        if (!button || !button->inherits("QQuickAbstractButton"))
            return false;
        if (!event->isAutoRepeat()) {
            QPointer<QQuickItem> pressed(button);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_s);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, u" "_s);
            QCoreApplication::sendEvent(pressed, &press);
            if (pressed)
                QCoreApplication::sendEvent(pressed, &release);
        }
        return true;
    }
    if (event->key() == Qt::Key_Space && mods == Qt::NoModifier) {
        if (takesSpace(m_window->activeFocusItem()))
            return false;
        if (!event->isAutoRepeat()) {
            // A page that plays media of its own (the video page) says so
            // with playPauseByKey(); elsewhere Space is the audio service's.
            QQuickItem *page = currentPage();
            if (page && page->metaObject()->indexOfMethod("playPauseByKey()") >= 0)
                QMetaObject::invokeMethod(page, "playPauseByKey");
            else
                AppZone::guard([] { PlayerControls::instance().playStartAudio(); });
        }
        return true;
    }
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (mods != Qt::NoModifier)
            return false;
        // A text field moves its cursor with these.
        if (QQuickItem *focus = m_window->activeFocusItem();
            focus && focus->flags().testFlag(QQuickItem::ItemAcceptsInputMethod))
            return false;
        return scrollByKey(event->key());
    default:
        return false;
    }
}

HEYIN_ITEM_WALK QQuickItem *WindowKeys::tabRoot() const
{
    QObject *layer = topLayer();
    if (auto *item = qobject_cast<QQuickItem *>(layer))
        return item;
    if (layer) {
        // A popup's own item, which holds its background and content.
        for (auto *item = layer->property("contentItem").value<QQuickItem *>(); item; item = item->parentItem()) {
            if (item->inherits("QQuickPopupItem"))
                return item;
        }
        return nullptr;
    }
    return m_window ? m_window->contentItem() : nullptr;
}

QQuickItem *WindowKeys::currentPage() const
{
    return m_pages ? m_pages->property("currentItem").value<QQuickItem *>() : nullptr;
}

HEYIN_ITEM_WALK QQuickItem *WindowKeys::scrollTarget() const
{
    for (QQuickItem *item = m_window->activeFocusItem(); item; item = item->parentItem()) {
        if (scrollsVertically(item))
            return item;
    }
    // A menu, dialog, sheet or panel that is up keeps the keys from the page under it.
    if ((m_navigator && m_navigator->topOverlay()) || topLayer())
        return nullptr;
    QQuickItem *page = currentPage();
    return page ? largestScroller(page) : nullptr;
}

bool WindowKeys::scrollByKey(int key)
{
    QQuickItem *view = scrollTarget();
    if (!view)
        return false;
    const bool itemView = view->metaObject()->indexOfMethod("positionViewAtEnd()") >= 0;
    // Through the view's own positioning where it has one: a list builds its
    // rows as it goes and knows its real end only once it is there.
    if (itemView && key == Qt::Key_End)
        return QMetaObject::invokeMethod(view, "positionViewAtEnd");
    if (itemView && key == Qt::Key_Home)
        return QMetaObject::invokeMethod(view, "positionViewAtBeginning");
    const double top = view->property("originY").toDouble() - view->property("topMargin").toDouble();
    const double bottom = view->property("originY").toDouble() + view->property("contentHeight").toDouble()
                          + view->property("bottomMargin").toDouble() - view->height();
    const double y = view->property("contentY").toDouble();
    // A page's step keeps a strip of what was on screen, so the eye can follow.
    const double step = qMax(view->height() * 0.9, 1.0);
    double target = y;
    switch (key) {
    case Qt::Key_PageUp:
        target = y - step;
        break;
    case Qt::Key_PageDown:
        target = y + step;
        break;
    case Qt::Key_Home:
        target = top;
        break;
    default:
        target = bottom;
        break;
    }
    view->setProperty("contentY", qBound(top, target, qMax(top, bottom)));
    return true;
}

HEYIN_ITEM_WALK void WindowKeys::keepFocusFromClick(const QPointF &windowPos)
{
    // A click beside the text field that holds the focus takes the focus out
    // of it, as on any desktop: else the field keeps it under every click on
    // a row or a button that takes none, and hands it back by itself each
    // time a menu, dialog or full screen closes, where Space types spaces.
    QQuickItem *focus = m_window->activeFocusItem();
    if (focus && focus->flags().testFlag(QQuickItem::ItemAcceptsInputMethod)
        && !focus->contains(focus->mapFromScene(windowPos))) {
        focus->setFocus(false);
        if (focus->hasActiveFocus())
            m_window->contentItem()->forceActiveFocus(Qt::MouseFocusReason);
    }
    if (QQuickItem *root = m_window->contentItem())
        dropClickFocus(root, windowPos);
}
