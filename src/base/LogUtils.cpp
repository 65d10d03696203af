/*
 * Sends text to Qt's logging by two routes: logPrint() at info level, and the overloads with a
 * category at debug level under that category's name.
 */
#include "base/LogUtils.h"

#include <QLoggingCategory>
#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace {
QtMessageHandler g_previousHandler = nullptr;
bool g_installed = false;

void globalHook(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}
} // namespace

void logPrint(const QString &text)
{
    // The text is an argument, not the format, so a percent sign in it prints as it stands.
    qInfo("%s", qUtf8Printable(text));
}

void setupGlobalDebugPrint()
{
    // A second install would get globalHook back as the previous handler, and the hook would then
    // call itself without end.
    if (g_installed)
        return;
    g_installed = true;
    g_previousHandler = qInstallMessageHandler(globalHook);
}

namespace {
void debugLine(const QLoggingCategory &category, const QString &line)
{
    // QMessageLogger does not consult the category's rules itself, so this check is what keeps the
    // line quiet.
    if (category.isDebugEnabled())
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).debug("%s", qUtf8Printable(line));
}
} // namespace

namespace LogUtils {
void log(const QString &text) { logPrint(text); }
void error(const QString &text) { logPrint(u"ERROR: "_s + text); }
void network(const QString &text) { logPrint(u"NETWORK: "_s + text); }
void quarn(const QString &text) { logPrint(u"QUARN: "_s + text); }
void network(const QLoggingCategory &category, const QString &text) { debugLine(category, u"NETWORK: "_s + text); }
void quarn(const QLoggingCategory &category, const QString &text) { debugLine(category, u"QUARN: "_s + text); }
}
