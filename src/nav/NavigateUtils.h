#pragma once

#include "nav/Navigator.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <optional>

// The navigation facade: pages navigate by route name through it. There is
// one navigator (Main.qml's); until it is attached every operation fails with
// kNoContext.
class NavigateUtils
{
public:
    static NavigateUtils &instance();

    static const QString kNoContext;

    void attach(Navigator *navigator);
    void detach(Navigator *navigator);
    Navigator *navigator() const { return m_navigator; }

    // The page's closing value, or nothing. Throws AppError(kNoContext) through
    // the task when no navigator is attached.
    QCoro::Task<QVariant> pushNamed(QString routeName, QVariant arguments = {});
    // Closes the top overlay or page with result; with nothing to close, the
    // stack becomes "/". Without a navigator it only logs.
    void pop(const QVariant &result = {});
    // The path's page becomes the only page.
    QCoro::Task<> pushNamedAndRemoveUntil(QString routeName);
    bool canPop() const;

    // Direct pushes by page name and overlays, awaiting their closing value.
    QCoro::Task<QVariant> pushPage(QString pageName, QVariant argument = {});
    QCoro::Task<QVariant> showOverlay(QString qmlFile, QVariant argument = {}, OverlayOptions options = {});

    // The path for a route name: four aliases, the known names, any other
    // name starting with "/"; otherwise none.
    static std::optional<QString> convertRouteNameToPath(const QString &routeName);

private:
    NavigateUtils() = default;
    QPointer<Navigator> m_navigator;
};
