#pragma once

// The whole app on a stand-in server, for tests that open a page by its route
// and drive it like a listener: its view model, its lists, the server's log.
#include "app/MivoApp.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "nav/RouteEntry.h"
#include "net/AppNet.h"
#include "net/NetTransport.h"
#include "support/FailOnWarnings.h"
#include "support/QmlHarness.h" // releaseClosedWindowPictures()
#include "support/SlowBuild.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointingDevice>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QWheelEvent>
#include <functional>
#include <QtTest>
#include <memory>

class PageRig
{
public:
    PageRig()
    {
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Starts the server and the app; false (with a failed check) on trouble.
    bool start() { return startServer() && startApp(); }

    // The same in two steps, for a test that shapes the server's answers
    // before the app's first requests.
    bool startServer()
    {
        setupGlobalDebugPrint();
        m_dirs = std::make_unique<TempAppDirs>();
        if (!server.start())
            return false;
        AppNet::instance().setBaseUrl(server.baseUrl().toString());
        return true;
    }
    // `phoneSize` false: the window keeps the size and place it opens at
    // (what the stored profile gives it), for a test of just that.
    bool startApp(bool phoneSize = true)
    {
        m_app = std::make_unique<MivoApp>();
        if (!m_app->run())
            return false;
        if (phoneSize) {
            window()->resize(390, 844);
            window()->show();
        } else {
            // show() would make a restored maximized window a normal one.
            window()->setVisible(true);
        }
        if (!QTest::qWaitForWindowExposed(window()))
            return false;
        return QTest::qWaitFor([this] { return currentRoute() != nullptr; });
    }

    void stop()
    {
        stopApp();
        m_dirs.reset();
    }
    // Closes the app alone; the server and the folders stay for later rows.
    // What waited for a page or a signal of the closed window is resumed now,
    // as the app does when it quits: the test may end before another turn of
    // the event loop. The network stays usable for a later start.
    void stopApp()
    {
        m_app.reset();
        // The closed window's pictures leave Qt's cache as in the app, not
        // at the end of the process.
        releaseClosedWindowPictures();
        RouteResult::finishAll();
    }

    QQuickWindow *window() const { return m_app->window(); }
    QQuickItem *stack() const { return window()->findChild<QQuickItem *>(QStringLiteral("pageStack")); }
    QQuickItem *currentPage() const { return stack()->property("currentItem").value<QQuickItem *>(); }
    RouteEntry *currentRoute() const
    {
        QQuickItem *page = currentPage();
        return page ? qobject_cast<RouteEntry *>(page->property("route").value<QObject *>()) : nullptr;
    }
    bool settled() const { return !stack()->property("busy").toBool(); }

    // Back to the home frame alone.
    // The signed-out home frame's subscription tab meets a 401, which opens the
    // sign-in page over it once; that page is closed again.
    bool home()
    {
        AppZone::spawn(NavigateUtils::instance().pushNamedAndRemoveUntil(QStringLiteral("/")));
        const auto atHome = [this] {
            if (!settled())
                return false;
            if (currentRoute() && currentRoute()->location() == QStringLiteral("/login/main"))
                NavigateUtils::instance().pop();
            return stack()->property("depth").toInt() == 1 && currentRoute() && currentRoute()->location() == QStringLiteral("/");
        };
        // The home's own requests end first where they can, so that a test's
        // log and its canned answers start after them; one the server holds
        // (a fault a test set up) does not keep the rig waiting for good.
        // Those waiting out their retry pause count too: sent again seconds
        // later, they would meet the next step's faults and identity.
        if (QTest::qWaitFor([&] { return atHome() && AppNet::instance().requestsUnderWay() == 0; }, slowBuildMs(10000)))
            return true;
        return QTest::qWaitFor(atHome, slowBuildMs(5000));
    }

    // Opens a location as a page would and waits until its page shows.
    QQuickItem *open(const QString &location, const QVariant &args = {})
    {
        QMetaObject::invokeMethod(window(), "openRoute", Q_ARG(QVariant, location), Q_ARG(QVariant, args));
        const QString path = location.section(u'?', 0, 0);
        if (!QTest::qWaitFor(
                [&] { return currentRoute() && currentRoute()->location().section(u'?', 0, 0) == path && settled(); },
                slowBuildMs(5000)))
            return nullptr;
        return currentPage();
    }

    template<typename T>
    static T *child(QObject *root, const QString &name = {})
    {
        return root ? root->findChild<T *>(name) : nullptr;
    }

    // The visible items named `name` under root in the visual tree (rows of
    // views and repeaters are not always QObject children of their view).
    // The walk meets the web view's own drawing item, a QQuickItem from a Qt
    // library built without type information: UBSan cannot read its dynamic
    // type and would take every call on it for a call on a wrong object.
    __attribute__((no_sanitize("vptr"))) static QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> out;
        if (!root)
            return out;
        const QList<QQuickItem *> children = root->childItems();
        for (QQuickItem *item : children) {
            if (!item->isVisible())
                continue;
            if (item->objectName() == name)
                out << item;
            out << visibleItems(item, name);
        }
        return out;
    }

    // The query items of the logged requests to `path` after `since`.
    QList<QUrlQuery> queriesTo(const QString &path, qint64 since = 0)
    {
        QList<QUrlQuery> out;
        for (const QJsonValue &value : server.requests(since)) {
            const QJsonObject entry = value.toObject();
            if (entry.value(QStringLiteral("path")).toString() == path)
                out << QUrlQuery(entry.value(QStringLiteral("query")).toString());
        }
        return out;
    }

    // How many logged requests after `since` went to `path` (by `method`, when given).
    int requestCount(const QString &path, qint64 since = 0, const QString &method = {})
    {
        return server.requestCount(path, since, method);
    }

    // The window at a size, saved as PNG in the test's working folder.
    bool grab(const QString &name, int width = 390, int height = 844)
    {
        if (!parkMouse())
            return false;
        window()->resize(width, height);
        if (!QTest::qWaitFor([&] { return window()->width() == width && window()->height() == height; }))
            return false;
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QImage image = window()->grabWindow();
        const bool saved = !image.isNull() && image.save(QDir::current().filePath(name + QStringLiteral(".png")));
        window()->resize(390, 844);
        // Clicks after a grab land where the narrow layout puts things.
        return QTest::qWaitFor([&] { return window()->contentItem()->width() == 390; }) && saved;
    }

    // Takes the pointer off the window and waits until no tooltip is up, so a
    // grab shows the page and not the hover the last click left behind.
    bool parkMouse()
    {
        QTest::mouseMove(window(), QPoint(-1, -1));
        const auto tipShown = [this] {
            QList<QObject *> owners{window()};
            if (QQmlEngine *engine = qmlEngine(window()))
                owners.append(engine);
            for (QObject *owner : owners) {
                for (QObject *object : owner->findChildren<QObject *>()) {
                    if (object->inherits("QQuickToolTip") && object->property("visible").toBool())
                        return true;
                }
            }
            return false;
        };
        return QTest::qWaitFor([&] { return !tipShown(); });
    }

    // The window as it stands (a full-screen window keeps its size), saved as PNG.
    bool grabAsIs(const QString &name)
    {
        if (!parkMouse())
            return false;
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QImage image = window()->grabWindow();
        return !image.isNull() && image.save(QDir::current().filePath(name + QStringLiteral(".png")));
    }

    // A mouse pull from near the top of a list down by `distance`, and on
    // until the pull is armed, as a listener pulls until the indicator says
    // so: the view lays its rows out again when a page lands or a row is
    // built during the drag, which moves the content back, and the same hand
    // movement then pulls it less far. True when the pull indicator showed
    // at the end of the drag.
    bool pull(QQuickItem *view, int distance = 200)
    {
        const QPoint start = view->mapToScene(QPointF(view->width() / 2, 40)).toPoint();
        auto *indicator = view->findChild<QQuickItem *>(QStringLiteral("pullIndicator"));
        QQuickItem *puller = indicator ? indicator->parentItem() : nullptr;
        const auto armed = [puller] { return !puller || !puller->isEnabled() || puller->property("armed").toBool(); };
        const int room = window()->height() - 1 - start.y();
        QTest::mousePress(window(), Qt::LeftButton, {}, start);
        int dy = 0;
        while (dy + 10 <= room && (dy < distance || !armed())) {
            dy += 10;
            QTest::mouseMove(window(), start + QPoint(0, dy), 16);
        }
        const bool shown = indicator && indicator->isVisible();
        QTest::mouseRelease(window(), Qt::LeftButton, {}, start + QPoint(0, dy), 16);
        return shown;
    }

    // The window at `size`, once its content has taken it.
    bool resize(QSize size)
    {
        window()->resize(size);
        return QTest::qWaitFor([&] { return window()->contentItem()->size() == QSizeF(size); });
    }

    // Slot `slot` of the home frame (0 recommend, 1 subscriptions, 3
    // categories, 4 me), shown by a click on its tab; null when it does not show.
    QQuickItem *showHomeTab(int slot)
    {
        static const QStringList tabs{QStringLiteral("tabRecommend"), QStringLiteral("tabSubscription"), {},
                                      QStringLiteral("tabSort"), QStringLiteral("tabMe")};
        QQuickItem *tab = nullptr;
        if (!QTest::qWaitFor([&] { return (tab = visibleItem(window()->contentItem(), tabs.value(slot))) != nullptr; }))
            return nullptr;
        click(tab);
        QQuickItem *page = currentPage()->findChild<QQuickItem *>(QStringLiteral("slot") + QString::number(slot));
        return page && QTest::qWaitFor([page] { return page->isVisible(); }) ? page : nullptr;
    }

    // The first visible item named `name` under root, or null.
    static QQuickItem *visibleItem(QQuickItem *root, const QString &name)
    {
        const QList<QQuickItem *> found = visibleItems(root, name);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Typed key by key into a field, as a listener would (ASCII only).
    void typeInto(QQuickItem *field, const QString &text)
    {
        // A page coming in gives its own field the focus when it is in: a
        // field focused before that would lose the rest of the text.
        (void)QTest::qWaitFor([this] { return settled(); }, 15000);
        field->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
    }

    // Scrolls the nearest flickable around an item so that the item shows.
    static void scrollIntoView(QQuickItem *item)
    {
        for (QQuickItem *view = item->parentItem(); view; view = view->parentItem()) {
            if (!view->inherits("QQuickFlickable"))
                continue;
            auto *content = view->property("contentItem").value<QQuickItem *>();
            const double top = item->mapToItem(content, QPointF(0, 0)).y();
            const double most = qMax(0.0, view->property("contentHeight").toDouble() - view->height());
            view->setProperty("contentY", qBound(0.0, top + item->height() / 2 - view->height() / 2, most));
            QCoreApplication::processEvents();
            return;
        }
    }

    // A click in the middle of an item.
    void click(QQuickItem *item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }

    // A wheel turned over the middle of an item, through the window as the
    // platform delivers it: `angle` in eighths of a degree (a mouse's notch
    // is 120), `pixels` for a touchpad's scroll (angle and pixels both set,
    // as a touchpad reports them). True when something took it.
    bool wheel(QQuickItem *item, int angle, int pixels = 0)
    {
        static const QPointingDevice touchpad(QStringLiteral("test touchpad"), 4242, QInputDevice::DeviceType::TouchPad,
                                              QPointingDevice::PointerType::Finger,
                                              QInputDevice::Capability::Position | QInputDevice::Capability::Scroll
                                                  | QInputDevice::Capability::PixelScroll,
                                              5, 0);
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        const QPointF global = window()->mapToGlobal(at.toPoint());
        QWheelEvent event(at, global, QPoint(0, pixels), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          pixels != 0 ? Qt::ScrollUpdate : Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized,
                          pixels != 0 ? &touchpad : QPointingDevice::primaryPointingDevice());
        QGuiApplication::sendEvent(window(), &event);
        return event.isAccepted();
    }

    // One notch of a mouse wheel, downwards, over the middle of an item. A
    // real wheel's events carry the time they happened; a view tells a new
    // notch from a repeat by it.
    void wheelDown(QQuickItem *item)
    {
        const QPointF scene = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QWheelEvent event(scene, window()->mapToGlobal(scene), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        static QElapsedTimer clock;
        if (!clock.isValid())
            clock.start();
        event.setTimestamp(quint64(clock.elapsed()) + 1000);
        QGuiApplication::sendEvent(window(), &event);
    }

    // The frame (a popup) of the navigator's top dialog or sheet; null when none.
    QObject *topOverlayFrame() const
    {
        RouteEntry *top = NavigateUtils::instance().navigator()->topOverlay();
        if (!top)
            return nullptr;
        const QList<QObject *> objects = window()->findChildren<QObject *>();
        for (QObject *object : objects) {
            if (object->inherits("QQuickPopup") && object->property("route").value<QObject *>() == top)
                return object;
        }
        return nullptr;
    }
    // True once the top dialog or sheet has finished opening.
    bool topOverlayOpen() const
    {
        QObject *frame = topOverlayFrame();
        return frame && frame->property("opened").toBool();
    }

    // The delegate of a list's row, when the view has made it.
    static QQuickItem *rowAt(QQuickItem *view, int row)
    {
        QQuickItem *item = nullptr;
        if (view)
            QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
        return item;
    }

    // Clicks a "more" button and waits until its popup (the button's "menu")
    // is open; null when it does not open.
    QObject *openMenu(QQuickItem *button)
    {
        if (!button)
            return nullptr;
        click(button);
        QObject *menu = button->property("menu").value<QObject *>();
        if (!menu || !QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }))
            return nullptr;
        return menu;
    }

    // The entries of a menu, in order.
    static QList<QQuickItem *> menuEntries(QObject *menu)
    {
        QList<QQuickItem *> out;
        const int count = menu ? menu->property("count").toInt() : 0;
        for (int i = 0; i < count; ++i) {
            QQuickItem *entry = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
            out << entry;
        }
        return out;
    }
    static QStringList menuTexts(QObject *menu)
    {
        QStringList out;
        for (QQuickItem *entry : menuEntries(menu))
            out << (entry ? entry->property("text").toString() : QString());
        return out;
    }

    // Keeps a list at its end until `done` holds.
    static bool scrollUntil(QQuickItem *view, const std::function<bool()> &done)
    {
        return QTest::qWaitFor([&] {
            QMetaObject::invokeMethod(view, "positionViewAtEnd");
            return done();
        }, 20000);
    }

    // The visible text of a paged list's status view ("statusText", "endText", ...).
    static QQuickItem *statusItem(QQuickItem *view, const QString &name)
    {
        auto *footer = view ? view->property("footerItem").value<QQuickItem *>() : nullptr;
        return footer ? footer->findChild<QQuickItem *>(name) : nullptr;
    }
    static QString statusText(QQuickItem *view)
    {
        QQuickItem *label = statusItem(view, QStringLiteral("statusText"));
        return label && label->isVisible() ? label->property("text").toString() : QString();
    }

    // Waits until no network picture on screen is still on its way (each has
    // loaded or failed), so a grab shows what a listener would see.
    bool picturesSettled()
    {
        return QTest::qWaitFor([this] { return !hasPendingPicture(window()->contentItem()); }, 15000);
    }

    // Waits for the dialog overlay `qmlFile` (ConfirmDialogs::k...Qml) on top
    // and closes it with `result` as its buttons would (true, false, or an
    // invalid value for a click outside).
    static bool answerDialog(const QString &qmlFile, const QVariant &result)
    {
        Navigator *navigator = NavigateUtils::instance().navigator();
        if (!QTest::qWaitFor([&] { return navigator->topOverlay() && navigator->topOverlay()->location() == qmlFile; }))
            return false;
        NavigateUtils::instance().pop(result);
        return QTest::qWaitFor([&] { return navigator->overlays().isEmpty(); });
    }

    StandinServer server;

private:
    QTemporaryDir m_runtime;
    std::unique_ptr<TempAppDirs> m_dirs;
    std::unique_ptr<MivoApp> m_app;
};

// The toasts shown while it lives.
class ToastSpy
{
public:
    ToastSpy() : m_spy(&ToastHost::instance(), &ToastHost::toastRequested) {}
    QStringList texts() const
    {
        QStringList out;
        for (const QList<QVariant> &args : m_spy)
            out << args.first().toString();
        return out;
    }

private:
    QSignalSpy m_spy;
};
