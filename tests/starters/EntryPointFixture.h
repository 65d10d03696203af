#pragma once

// Shared by the entry-point tests: the toasts shown and the queued episode ids.
#include "app/MivoApp.h"
#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "nav/NavigateUtils.h"
#include "net/AppNet.h"
#include "playback/AudioServiceRig.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"
#include "utils/AppUtils.h"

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
