#include "ui/FirstDrawLog.h"

#include "base/LogUtils.h"
#include "base/StartupTrace.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// With the threaded render loop both signals come from the render thread; a
// frame already synchronised when the call came would not show the content,
// so only a swap after the next synchronisation counts.
struct Watch
{
    std::atomic<bool> synced{false};
    std::atomic<bool> done{false};
    QMetaObject::Connection sync;
    QMetaObject::Connection swap;
};

} // namespace

void FirstDrawLog::note(QQuickItem *item)
{
    QQuickWindow *window = item ? item->window() : nullptr;
    static QSet<QString> noted;
    if (!window || m_what.isEmpty() || noted.contains(m_what))
        return;
    noted.insert(m_what);
    const QString what = m_what;
    auto watch = std::make_shared<Watch>();
    watch->sync = QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window, [watch] { watch->synced = true; },
        Qt::DirectConnection);
    // The window outlives its render thread, and the connections go with it.
    watch->swap = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [watch, window, what] {
            if (!watch->synced || watch->done.exchange(true))
                return;
            const qint64 at = StartupTrace::monotonicNs();
            QObject::disconnect(watch->sync);
            QObject::disconnect(watch->swap);
            const QString line = what + u" at "_s + QString::number(double(at) / 1e6, 'f', 3) + u" ms (monotonic)"_s;
            // Written on the window's own thread, like every other line.
            QMetaObject::invokeMethod(window, [line] { logPrint(line); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    window->update();
}
