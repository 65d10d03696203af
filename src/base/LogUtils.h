#pragma once

#include <QString>
#include <optional>

class QLoggingCategory;

// The one global log function: a single line, no level, no decoration.
void logPrint(const QString &text);

// Installs the process-wide message hook. Every message, ours and Qt's, passes
// through it unchanged to the handler that was installed before.
void setupGlobalDebugPrint();

namespace LogUtils {
void log(const QString &text);
void error(const QString &text);   // "ERROR: " + text
void network(const QString &text); // "NETWORK: " + text
void quarn(const QString &text);   // "QUARN: " + text
// The same lines as debug messages of `category`: printed only where its debug
// output is turned on (QT_LOGGING_RULES="heyin.net.debug=true"). For what a
// normal run does all the time (every request) or expects (no tunnel library
// on the desktop), which would otherwise fill the terminal or read as faults.
void network(const QLoggingCategory &category, const QString &text);
void quarn(const QLoggingCategory &category, const QString &text);
// A value that may be missing, as log lines spell it.
inline QString orNull(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}
}
