#pragma once

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// As a listener copies a text on a desktop: a mouse drag from the start of
// `text` to the end of its last line shown, then Ctrl+C. Returns what the
// clipboard holds afterwards (emptied first).
inline QString dragSelectAndCopy(QQuickWindow *window, QQuickItem *text)
{
    QGuiApplication::clipboard()->clear();
    const QPoint from = text->mapToScene(QPointF(1, 3)).toPoint();
    const QPoint to = text->mapToScene(QPointF(text->width() - 1, text->height() - 3)).toPoint();
    QTest::mouseMove(window, from);
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(window, from + (to - from) * i / steps, 10);
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text();
}
