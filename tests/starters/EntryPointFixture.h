#pragma once

// Shared by the entry-point tests: the toasts shown and the queued episode ids.
#include "playback/AudioServiceRig.h"
#include "app/MivoApp.h"
#include "app/NavigateUtils.h"
#include "net/AppNet.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"
#include "utils/AppUtils.h"
#include "utils/LogUtils.h"
#include "utils/ToastHost.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

// The toasts shown while it lives.
class ToastLog
{
public:
    ToastLog() : m_spy(&ToastHost::instance(), &ToastHost::toastRequested) {}
    QStringList texts() const
    {
        QStringList out;
        for (const QList<QVariant> &args : m_spy)
            out << args.first().toString();
        return out;
    }

private:
    QSignalSpy m_spy;
};

inline QStringList episodeIds(const QList<MediaItem> &items)
{
    QStringList ids;
    for (const MediaItem &item : items)
        ids << episodeIdOf(item);
    return ids;
}
