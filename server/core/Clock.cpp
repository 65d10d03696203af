/*
 * Answers the current time, or a pinned one while a valid value is set, under one mutex, and
 * converts times to and from text without a zone.
 */
#include "core/Clock.h"

#include <QMutex>

namespace standin {

namespace {
QMutex clockMutex;
QDateTime fixedNow;
} // namespace

QDateTime now()
{
    QMutexLocker lock(&clockMutex);
    if (fixedNow.isValid())
        return fixedNow;
    return QDateTime::currentDateTime();
}

void setFixedNow(const QDateTime &value)
{
    QMutexLocker lock(&clockMutex);
    fixedNow = value;
}

QString isoTime(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString nowIso()
{
    return isoTime(now());
}

QDateTime parseIsoTime(const QString &text)
{
    // Cutting to 19 characters drops a fraction or trailing Z, so the digits count as local time.
    QDateTime value = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!value.isValid())
        value = QDateTime::fromString(text, Qt::ISODate);
    return value;
}

} // namespace standin
