#pragma once

#include "nav/RouteEntry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

struct OverlayOptions
{
    bool dismissible = true; // an outside click or Esc closes it (with nothing)
    bool bottomSheet = false;
};

// The app's one navigator: a stack of page entries plus dialogs and sheets
// above it. It decides; Main.qml's StackView and overlay host only mirror its
// signals. Created in Main.qml, it attaches itself to the navigation facade.
class Navigator : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(int depth READ depth NOTIFY changed)
    Q_PROPERTY(RouteEntry *current READ current NOTIFY changed)
    Q_PROPERTY(RouteEntry *topOverlay READ topOverlay NOTIFY changed)
public:
    static constexpr const char16_t *kInitialLocation = u"/";

    explicit Navigator(QObject *parent = nullptr);
    ~Navigator() override;

    void classBegin() override {}
    void componentComplete() override;

    // Attaches to / detaches from the navigation facade.
    void attach();
    void detach();

    // Shows the initial location once the view listens.
    Q_INVOKABLE void start();

    virtual RouteEntry *push(const QString &location, const QVariant &extra = {});
    virtual RouteEntry *pushPage(const QString &pageName, const QVariant &argument = {});
    // The location resolved against the route with this path only (no other
    // route may take it; a mismatch shows the no-route page).
    virtual RouteEntry *pushRoute(const QString &routePath, const QString &location);
    virtual RouteEntry *showOverlay(const QString &qmlFile, const QVariant &argument = {},
                                    OverlayOptions options = {});
    // Closes the top overlay, else the top page; the only page stays.
    virtual void pop(const QVariant &result = {});
    virtual void replaceAll(const QString &location);
    bool canPop() const;

    // The same, as tasks that complete with the entry's closing value.
    QCoro::Task<QVariant> pushForResult(QString location, QVariant extra = {});
    QCoro::Task<QVariant> pushPageForResult(QString pageName, QVariant argument = {});
    QCoro::Task<QVariant> showOverlayForResult(QString qmlFile, QVariant argument = {},
                                               OverlayOptions options = {});

    // An overlay the user dismissed (outside click, Esc): closes it with nothing.
    Q_INVOKABLE void dismissOverlay(RouteEntry *entry);

    int depth() const { return int(m_pages.size()); }
    RouteEntry *current() const { return m_pages.isEmpty() ? nullptr : m_pages.constLast(); }
    RouteEntry *topOverlay() const { return m_overlays.isEmpty() ? nullptr : m_overlays.constLast(); }
    QList<RouteEntry *> pages() const { return m_pages; }
    QList<RouteEntry *> overlays() const { return m_overlays; }
    QStringList locations() const;

Q_SIGNALS:
    void pushed(RouteEntry *entry);
    void popped(RouteEntry *entry);
    void replaced(RouteEntry *entry);
    void overlayOpened(RouteEntry *entry);
    void overlayClosed(RouteEntry *entry);
    void changed();

private:
    RouteEntry *pushEntry(RouteEntry *entry);
    void closeOverlay(RouteEntry *entry, const QVariant &result);

    QList<RouteEntry *> m_pages;
    QList<RouteEntry *> m_overlays;
};
