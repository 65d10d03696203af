#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>

class RouteEntry;

// "/web": hands the address to the system browser and closes its own page
// shortly after. Nothing else is shown in the app.
class WebPageViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged REQUIRED)
    Q_PROPERTY(QString title READ title NOTIFY routeChanged)
    Q_PROPERTY(QString url READ url NOTIFY routeChanged)
public:
    explicit WebPageViewModel(QObject *parent = nullptr);

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);
    QString title() const { return m_title; }
    QString url() const { return m_url; }

    QCoro::Task<> launchUrlInNewTab();

    // Tests set the pause before the page closes itself.
    static void setClosePause(std::chrono::milliseconds pause);

Q_SIGNALS:
    void routeChanged();

private:
    QPointer<RouteEntry> m_route;
    QString m_title;
    QString m_url;
};
