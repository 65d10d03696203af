#pragma once

#include <QDateTime>
#include <QString>

namespace standin {

// The server's "now" in local time; the test-control clock can pin it.
QDateTime now();
void setFixedNow(const QDateTime &value); // an invalid value returns to the real clock

// ISO-8601 local time without zone, seconds precision.
QString isoTime(const QDateTime &value);
QString nowIso();
QDateTime parseIsoTime(const QString &text);

} // namespace standin
