#pragma once

#include "nav/RouteEntry.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What the programme and album pages share: the route that starts the page
// once, the user read at the start, the bar fade, and the episode the audio
// service is on (the lists mark it). A page adds what it loads and its own
// bar curve.
class DetailsPageViewModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged REQUIRED)
    Q_PROPERTY(QString userId READ userId NOTIFY changed)
    Q_PROPERTY(int barAlpha READ barAlpha NOTIFY barAlphaChanged)
    // The episode id of the audio service's current item ("" for none).
    Q_PROPERTY(QString currentEpisodeId READ currentEpisodeId NOTIFY currentEpisodeChanged)

public:
    ~DetailsPageViewModel() override;

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);
    // Starts the page with an argument map directly (tests; setRoute uses it).
    // Only the first call counts.
    void start(const QVariantMap &arguments);

    QString userId() const { return m_userId; }
    int barAlpha() const { return m_barAlpha; }
    QString currentEpisodeId() const;

    Q_INVOKABLE void changeBarBackground(double offset);

Q_SIGNALS:
    void routeChanged();
    void changed();
    void barAlphaChanged();
    void currentEpisodeChanged();

protected:
    explicit DetailsPageViewModel(QObject *parent = nullptr);

    // The page's own start, after the user has been read.
    virtual void begin(const QVariantMap &arguments) = 0;
    // The bar alpha (0 to 255) for a scroll offset.
    virtual int alphaFor(double offset) const = 0;

    void notify() { Q_EMIT changed(); }

    QString m_userId;

private:
    QPointer<RouteEntry> m_route;
    int m_barAlpha = 0;
    bool m_started = false;
};
