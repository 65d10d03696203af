/*
 * Keeps the home frame's selected slot and runs the restore of the server play history.
 * loadPlayHistory is guarded by two flags, one for a restore under way and one for a finished one.
 * When the server was missed, the second flag stays false and a one-shot connection to AppNet
 * starts the load again.
 */
#include "vm/home/HomeParentViewModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "net/AppNet.h"
#include "service/audio/AudioPlayerService.h"
#include "ui/SystemChrome.h"
#include "utils/AppUtils.h"
#include "utils/MyTheme.h"

#include <QPointer>

using namespace Qt::StringLiterals;

HomeParentViewModel::HomeParentViewModel(QObject *parent) : QObject(parent) {}

void HomeParentViewModel::changeHomeIndexValue(int index)
{
    if (index == m_homeIndex)
        return;
    // Applied before the notification, so listeners of changed find the bar style already in
    // place.
    SystemChrome::instance().applyThemeStyle(MyTheme::getInstance().isDark());
    m_homeIndex = index;
    Q_EMIT changed();
}

QCoro::Task<> HomeParentViewModel::loadPlayHistory()
{
    if (m_historyLoaded || m_isLoadingHistory)
        co_return;
    // Set before the first wait, so a call made while the restore runs returns at the check above.
    m_isLoadingHistory = true;
    Q_EMIT changed();

    QPointer<HomeParentViewModel> self(this);
    bool ok = false;
    bool missedServer = false;
    try {
        if (m_restoreForTest) {
            auto restore = m_restoreForTest();
            co_await restore;
        } else if (QPointer<AudioPlayerService> service = AppUtils::instance().audioService) {
            auto restore = service->restoreFromServerPlayHistory();
            co_await restore;
            // The service may go during the wait, so its pointer is tested again.
            missedServer = service && service->restoreMissedServer();
        }
        ok = true;
    } catch (...) {
        // ok stays false here, so the history does not count as loaded and a later call may try
        // again.
        logPrint(u"Error loading play history: "_s + describeException(std::current_exception()));
    }
    // The frame may have gone while the restore ran.
    if (!self)
        co_return;
    if (ok && !missedServer)
        m_historyLoaded = true;
    m_isLoadingHistory = false;
    Q_EMIT changed();
    if (missedServer)
        restoreWhenServerAnswers();
}

void HomeParentViewModel::restoreWhenServerAnswers()
{
    // Server away at start: the restore runs once more with the first answer
    // the server gives (a retry of a page, the next load), in a later turn.
    logPrint(u"Play history not reached; restored when the server answers"_s);
    connect(
        &AppNet::instance(), &AppNet::serverAnswered, this,
        [this] {
            AudioPlayerService *service = AppUtils::instance().audioService;
            // Whatever the listener started meanwhile stays.
            if (service && (service->currentMediaItem() || !service->queue().isEmpty())) {
                logPrint(u"Play history not restored: something was chosen meanwhile"_s);
                return;
            }
            // m_isLoadingHistory was reset before the connection was made, so the guard lets this
            // run pass. If it misses the server too, loadPlayHistory connects afresh.
            startLoadPlayHistory();
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void HomeParentViewModel::startLoadPlayHistory()
{
    AppZone::spawn(loadPlayHistory());
}
