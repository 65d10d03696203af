#pragma once

#include <QMetaEnum>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The state of a download task. It lives in memory only: a task read back from
// the table always starts as waiting. Members are compared by identity and
// never stored or compared as integers, since the declared order is not one
// other code may rely on.
namespace DownloadStatusNs {
Q_NAMESPACE
QML_NAMED_ELEMENT(DownloadStatus)

enum class DownloadStatus { downloading, paused, completed, failed, waiting };
Q_ENUM_NS(DownloadStatus)

// "downloading", "paused", ...
inline QString name(DownloadStatus status)
{
    return QString::fromLatin1(QMetaEnum::fromType<DownloadStatus>().valueToKey(int(status)));
}

// "DownloadStatus.waiting": the text form used in log lines.
inline QString toString(DownloadStatus status)
{
    return QStringLiteral("DownloadStatus.") + name(status);
}
} // namespace DownloadStatusNs

using DownloadStatus = DownloadStatusNs::DownloadStatus;
