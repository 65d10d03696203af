#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

// Opens addresses outside the app. Tests install a recording launcher.
class UrlLauncher
{
public:
    enum class Mode { ExternalApplication, PlatformDefault, ExternalNonBrowserApplication };
    virtual ~UrlLauncher() = default;
    virtual bool canLaunch(const QUrl &url) = 0;
    virtual bool launch(const QUrl &url, Mode mode) = 0;
};

// The desktop's default handler for the address. "External non-browser
// application" has no desktop meaning and never opens anything.
class DesktopUrlLauncher : public UrlLauncher
{
public:
    bool canLaunch(const QUrl &url) override;
    bool launch(const QUrl &url, Mode mode) override;
};

class UrlLauncherUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static UrlLauncherUtils &instance();
    static UrlLauncherUtils *create(QQmlEngine *, QJSEngine *);

    // Whether some application opened the address. Only http, https and
    // mailto addresses are handed on: a file: or unusual scheme could open or
    // run something on this machine.
    Q_INVOKABLE static bool tryLaunchUrl(const QString &address);

    static void setLauncher(std::shared_ptr<UrlLauncher> launcher);
    static UrlLauncher &launcher();

private:
    UrlLauncherUtils() = default;
};
