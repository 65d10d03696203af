#pragma once

#include <QByteArrayView>
#include <QList>
#include <QQuickItem>

// The window's Tab order, in reading order: every control a click can use is
// a stop. Qt's own chain holds only items that ask for tab focus (buttons and
// fields), not the rows, cards, ticks and links that answer a click through a
// MouseArea or a TapHandler, and it follows the order items were made in, so
// a list's rows come in the order the view built them and a column declared
// after its neighbour comes after it however it is drawn. Here the walk goes
// through the item tree, a scrolling view's rows by their place in the view,
// side-by-side siblings left to right and stacked ones top to bottom; a
// list's rows not built yet are built as the walk reaches them.
namespace TabChain {

// A control a click can use: a button or text field, a MouseArea whose click
// does something, an item whose TapHandler does; shown, enabled, not zero in
// size. A MouseArea that answers clicks only to keep them from what is under
// it says so with `property bool tabStop: false`.
bool isStop(const QQuickItem *item);

// A view that shows one page at a time (a carousel, a swipe view): its
// pages out of view are none of the walk's.
bool isPager(const QQuickItem *view);

// A view the walk scrolls to show the stop it goes to: one the listener
// scrolls, not a pager.
bool scrollsToShow(const QQuickItem *view);

// The stops under root, in reading order: those in sight, and those in a
// view that scrolls to show them.

QList<QQuickItem *> stops(QQuickItem *root);

// The stop after (forward) or before `from` under root, round the ends; the
// first or last stop when `from` is none of them (nor inside one). Null when
// root has no stop.
QQuickItem *next(QQuickItem *root, QQuickItem *from, bool forward);

// The stop in the row beside the one holding `from` in the list or grid that
// holds it, for an arrow key: the one of the same name there, else that row's
// first; `from` itself at the list's end. Null when `from` is in no list, or
// the key goes across it.
QQuickItem *besideInList(QQuickItem *from, int key);

// Whether anything listens to the signal `name` of object; a QML handler
// (onClicked, onTapped) counts.
bool listens(const QObject *object, QByteArrayView name);

// Does what a click on a stop that is not a button does (its MouseArea's
// click, its TapHandler's tap). False when it has neither.
bool activate(QQuickItem *stop);

} // namespace TabChain
