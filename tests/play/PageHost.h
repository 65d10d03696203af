#pragma once

// The audio player page in an offscreen window, with the app's navigator
// attached, as the page stack would show it.
#include "nav/AppRouter.h"
#include "nav/Navigator.h"
#include "nav/RouteEntry.h"
#include "support/QmlHarness.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

class PageHost
{
    // Gone last: the window's pictures are released after it.
    struct PictureRelease
    {
        ~PictureRelease() { releaseClosedWindowPictures(); }
    } m_pictureRelease;

public:
    QmlHarness qml;
    Navigator navigator;
    QQuickWindow window;
    std::unique_ptr<RouteEntry> entry;
    std::unique_ptr<QObject> page;

    PageHost()
    {
        navigator.attach();
        navigator.start();
    }
    ~PageHost()
    {
        page.reset();
        navigator.detach();
    }

    // Opens the location's page at the size; false (with the QML errors) when it fails.
    bool open(const QString &location, int width = 390, int height = 844)
    {
        entry = std::make_unique<RouteEntry>(AppRouter::match(location));
        window.resize(width, height);
        page = qml.create(entry->qmlUrl(), {{QStringLiteral("route"), QVariant::fromValue(entry.get())}});
        if (!page)
            return false;
        auto *item = qobject_cast<QQuickItem *>(page.get());
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(width, height));
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    void resize(int width, int height)
    {
        window.resize(width, height);
        item()->setSize(QSizeF(width, height));
    }
    QQuickItem *item() const { return qobject_cast<QQuickItem *>(page.get()); }
    template<typename T = QQuickItem>
    T *find(const QString &name) const
    {
        return page ? page->findChild<T *>(name) : nullptr;
    }
    // Items by object name through the visual tree (list delegates have no
    // QObject parent to be found by findChildren).
    static void collectItems(QQuickItem *from, const QString &name, QList<QQuickItem *> &out)
    {
        for (QQuickItem *child : from->childItems()) {
            if (child->objectName() == name)
                out << child;
            collectItems(child, name, out);
        }
    }
    QList<QQuickItem *> items(const QString &name) const
    {
        QList<QQuickItem *> out;
        collectItems(item(), name, out);
        return out;
    }
    // The window saved as PNG, once its network pictures have come (or failed),
    // so the grab shows what a listener sees a moment later; after 5 s it is
    // taken as it stands.
    bool grab(const QString &file)
    {
        [[maybe_unused]] const bool settled
            = QTest::qWaitFor([&] { return !hasPendingPicture(window.contentItem()); }, 5000);
        return window.grabWindow().save(file);
    }

    // A click in the middle of an item, as a listener taps it.
    void click(QQuickItem *target)
    {
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    }

    // A listener's pull-up at the end of a list: the list is brought to its
    // end, then dragged up by at least `distance` from near its bottom and
    // let go.
    // True when the list was pulled past its end at the moment of letting go.
    bool pullUp(QQuickItem *view, int distance = 200)
    {
        // A list knows its real end only once the rows there are built (and
        // their pictures in): it is sent there again until it stays.
        const bool atEnd = QTest::qWaitFor([view] {
            if (view->property("atYEnd").toBool() && !view->property("moving").toBool())
                return true;
            QMetaObject::invokeMethod(view, "positionViewAtEnd");
            return false;
        });
        if (!atEnd)
            return false;
        // On past `distance` while the content still comes along, as a
        // listener pulls until the list gives: a row laid out again during
        // the drag moves the content back.
        const QPoint start = view->mapToScene(QPointF(view->width() / 2, view->height() - 30)).toPoint();
        const auto pulled = [view] { return view->property("verticalOvershoot").toDouble() > 0; };
        QTest::mousePress(&window, Qt::LeftButton, {}, start);
        int dy = 0;
        while (dy + 10 < start.y() && (dy < distance || !pulled())) {
            dy += 10;
            QTest::mouseMove(&window, start - QPoint(0, dy), 16);
        }
        const bool shown = pulled();
        QTest::mouseRelease(&window, Qt::LeftButton, {}, start - QPoint(0, dy), 16);
        return shown;
    }
};
