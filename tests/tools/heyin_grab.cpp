#include "app/MivoApp.h"
#include "utils/LogUtils.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTimer>

using namespace Qt::StringLiterals;

// Usage: heyin-grab [--size WxH] [--route PATH] [--wait MS] out.png
int main(int argc, char *argv[])
{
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
    const QCommandLineOption routeOpt(u"route"_s, u"Route path to open first."_s, u"path"_s);
    const QCommandLineOption waitOpt(u"wait"_s, u"Milliseconds to wait before the grab."_s, u"ms"_s, u"500"_s);
    parser.addOptions({sizeOpt, routeOpt, waitOpt});
    parser.addPositionalArgument(u"out"_s, u"PNG file to write."_s);
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    auto *root = new MivoApp(&app);
    if (!root->run())
        return 1;
    QQuickWindow *window = root->window();
    const QStringList size = parser.value(sizeOpt).split(u'x');
    if (size.size() == 2)
        window->resize(size[0].toInt(), size[1].toInt());
    window->show();
    if (parser.isSet(routeOpt)) {
        // The navigation facade is reached through QML, like a page would.
        QMetaObject::invokeMethod(window, "openRoute", Q_ARG(QVariant, parser.value(routeOpt)));
    }

    const QString out = parser.positionalArguments().constFirst();
    int code = 1;
    QTimer::singleShot(parser.value(waitOpt).toInt(), &app, [&] {
        const QImage image = window->grabWindow();
        code = (!image.isNull() && image.save(out)) ? 0 : 1;
        QCoreApplication::exit(code);
    });
    QGuiApplication::exec();
    delete root;
    return code;
}
