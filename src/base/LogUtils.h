#pragma once

#include <QString>
#include <optional>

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
// A value that may be missing, as log lines spell it.
inline QString orNull(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}
}
