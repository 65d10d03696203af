/*
 * Renders the app headless: it runs the real start-up, opens a route if one is given, waits for
 * the page to settle and saves a grab of the window as PNG. main runs straight down to the event
 * loop. There a repeating timer asks pageShown() about the page stack, and a single-shot timer
 * then takes the grab and ends the loop. Bad arguments end the run with 2 before any folder or
 * server is set up; a failed start or save ends it with 1.
 */
#include "app/AppStartup.h"
#include "app/MivoApp.h"
#include "base/LogUtils.h"
#include "nav/NavigateUtils.h"
#include "net/AppNet.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"

#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QVariant parseArgs(const QString &json, bool *ok)
{
    *ok = true;
    // Without --args the result is an invalid QVariant and ok stays true, so a route can be opened
    // with no argument. fromJson() would report empty text as a parse error.
    if (json.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        *ok = false;
        return {};
    }
    return doc.toVariant();
}

// The page stack has settled on the wanted location (or, without one, on anything).
bool pageShown(QQuickWindow *window, const QString &location)
{
    // The stack is found by its object name and read through properties, so renaming pageStack,
    // busy, currentItem, route or location in the QML makes this return false until the deadline.
    auto *stack = window->findChild<QQuickItem *>(u"pageStack"_s);
    if (!stack || stack->property("busy").toBool())
        return false;
    auto *page = stack->property("currentItem").value<QQuickItem *>();
    if (!page)
        return false;
    if (location.isEmpty())
        return true;
    // A page without a route object never matches a wanted location.
    auto *route = page->property("route").value<QObject *>();
    return route && route->property("location").toString() == location;
}

} // namespace

// Usage: heyin-grab [--size WxH] [--route PATH] [--args JSON] [--wait MS] (--out PNG | PNG)
// Renders the app window offscreen to a PNG, with temporary app folders and a
// stand-in server of its own.
int main(int argc, char *argv[])
{
    // The platform plugin is chosen when QGuiApplication is constructed, so this has to come
    // first. A value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(u"heyin"_s);
    QGuiApplication::setApplicationName(u"heyin"_s);
    QGuiApplication::setApplicationVersion(QStringLiteral(HEYIN_VERSION));
    setupGlobalDebugPrint();

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sizeOpt(u"size"_s, u"Window size."_s, u"WxH"_s, u"1200x800"_s);
    const QCommandLineOption routeOpt(u"route"_s, u"Location to open (a route path or name)."_s, u"path"_s);
    const QCommandLineOption argsOpt(u"args"_s, u"The route's argument as JSON."_s, u"json"_s);
    const QCommandLineOption waitOpt(u"wait"_s, u"Milliseconds to wait once the page shows."_s, u"ms"_s, u"500"_s);
    const QCommandLineOption outOpt(u"out"_s, u"PNG file to write."_s, u"png"_s);
    const QCommandLineOption noServerOpt(u"no-server"_s, u"Do not start a stand-in server."_s);
    parser.addOptions({sizeOpt, routeOpt, argsOpt, waitOpt, outOpt, noServerOpt});
    parser.addPositionalArgument(u"out"_s, u"PNG file to write (instead of --out)."_s);
    parser.process(app);
    // --out wins over the positional argument. value(0) gives an empty string when there is none,
    // which leads to the help text and exit code 2.
    const QString out = parser.isSet(outOpt) ? parser.value(outOpt) : parser.positionalArguments().value(0);
    if (out.isEmpty())
        parser.showHelp(2);
    bool argsOk = false;
    const QVariant args = parseArgs(parser.value(argsOpt), &argsOk);
    if (!argsOk) {
        logPrint(u"heyin-grab: --args is not valid JSON"_s);
        return 2;
    }

    // Locals go in reverse order, so the folders outlive the server, and both outlive the root
    // deleted at the end of main.
    TempAppDirs dirs;
    StandinServer server;
    if (!parser.isSet(noServerOpt) && !server.start()) {
        logPrint(u"heyin-grab: the stand-in server did not start: "_s + server.output());
        return 1;
    }
    // Start-up keeps this address whatever the preferences hold.
    if (!parser.isSet(noServerOpt))
        AppNet::instance().setRunBaseUrl(server.baseUrl().toString());

    // The app's own start-up: preferences, services, root window.
    MivoApp *root = QCoro::waitFor(AppStartup::run());
    if (!root)
        return 1;
    QQuickWindow *window = root->window();
    // "800x600" splits into two parts and resizes the window; text with any other number of parts
    // leaves the start-up size.
    const QStringList size = parser.value(sizeOpt).split(u'x');
    if (size.size() == 2)
        window->resize(size[0].toInt(), size[1].toInt());
    window->show();

    QString location;
    if (parser.isSet(routeOpt)) {
        const QString name = parser.value(routeOpt);
        // The location to wait for is the path behind a route name. Text that is no known name is
        // taken as the path itself. openRoute gets the text as typed.
        location = NavigateUtils::convertRouteNameToPath(name).value_or(name);
        QMetaObject::invokeMethod(window, "openRoute", Q_ARG(QVariant, name), Q_ARG(QVariant, args));
    }

    int code = 1;
    const int settle = parser.value(waitOpt).toInt();
    // Bounds the wait to 30 seconds. After that the grab is taken anyway, so exit code 0 tells
    // that an image was saved, not that the wanted page was on it.
    QDeadlineTimer deadline(30000);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!pageShown(window, location) && !deadline.hasExpired())
            return;
        // Stopped before the settle wait begins, as each further tick would schedule another grab.
        poll.stop();
        if (!pageShown(window, location))
            logPrint(u"heyin-grab: the page did not show; grabbing what is there"_s);
        QTimer::singleShot(settle, &app, [&] {
            const QImage image = window->grabWindow();
            code = (!image.isNull() && image.save(out)) ? 0 : 1;
            QCoreApplication::exit(code);
        });
    });
    poll.start(20);
    QGuiApplication::exec();
    // Deleted by hand while the server, the folders and the application object still exist.
    delete root;
    return code;
}
