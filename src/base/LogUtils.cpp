#include "base/LogUtils.h"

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
    qInfo("%s", qUtf8Printable(text));
}

void setupGlobalDebugPrint()
{
    if (g_installed)
        return;
    g_installed = true;
    g_previousHandler = qInstallMessageHandler(globalHook);
}

namespace LogUtils {
void log(const QString &text) { logPrint(text); }
void error(const QString &text) { logPrint(u"ERROR: "_s + text); }
void network(const QString &text) { logPrint(u"NETWORK: "_s + text); }
void quarn(const QString &text) { logPrint(u"QUARN: "_s + text); }
}
