#include "vm/home/BannerWidgetState.h"

BannerWidgetState::BannerWidgetState(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &BannerWidgetState::tick);
    connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this,
            &BannerWidgetState::didChangeAppLifecycleState);
}

BannerWidgetState::~BannerWidgetState()
{
    m_shown = false;
    releaseTimer();
}

void BannerWidgetState::setPageCount(int count)
{
    if (m_pageCount == count)
        return;
    m_pageCount = count;
    Q_EMIT configChanged();
}

void BannerWidgetState::setIntervalSeconds(int seconds)
{
    // A new interval takes effect at the next start of the timer.
    if (m_intervalSeconds == seconds)
        return;
    m_intervalSeconds = seconds;
    Q_EMIT configChanged();
}

void BannerWidgetState::setScrollDuration(int ms)
{
    if (m_scrollDuration == ms)
        return;
    m_scrollDuration = ms;
    Q_EMIT configChanged();
}

void BannerWidgetState::setRestartDelayMs(int ms)
{
    if (m_restartDelayMs == ms)
        return;
    m_restartDelayMs = ms;
    Q_EMIT configChanged();
}

void BannerWidgetState::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    if (!shown)
        releaseTimer();
    Q_EMIT configChanged();
}

void BannerWidgetState::setOnScreen(bool onScreen)
{
    if (m_onScreen == onScreen)
        return;
    m_onScreen = onScreen;
    if (!onScreen)
        releaseTimer();
    else if (m_shown && !m_isUserScrolling && !m_heldByLifecycle)
        startTimer(); // a fresh period, as after a drag
    Q_EMIT configChanged();
}

void BannerWidgetState::startTimer()
{
    if (m_intervalSeconds <= 0 || m_pageCount <= 0 || !m_onScreen)
        return; // a running timer keeps running
    releaseTimer();
    m_timer.start(m_intervalSeconds * 1000);
    Q_EMIT flagsChanged();
}

void BannerWidgetState::releaseTimer()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    Q_EMIT flagsChanged();
}

void BannerWidgetState::onPageChanged(int index)
{
    if (m_currentPage == index)
        return;
    m_currentPage = index;
    Q_EMIT currentPageChanged();
}

void BannerWidgetState::tick()
{
    if (m_isUserScrolling || !m_shown || !m_onScreen || m_pageCount <= 0)
        return;
    setAutoScrolling(true);
    const int next = (m_currentPage + 1) % m_pageCount;
    Q_EMIT animateToPage(next, m_scrollDuration);
}

void BannerWidgetState::onAnimationFinished()
{
    if (m_shown)
        setAutoScrolling(false);
}

void BannerWidgetState::onScrollStart()
{
    if (m_isAutoScrolling)
        return;
    setUserScrolling(true);
    releaseTimer();
}

void BannerWidgetState::onScrollEnd()
{
    if (m_isAutoScrolling)
        return;
    setUserScrolling(false);
    // Every drag schedules its own restart, each of which starts a fresh period.
    QTimer::singleShot(m_restartDelayMs, this, [this] {
        if (m_shown && !m_isUserScrolling && !m_isAutoScrolling)
            startTimer();
    });
}

void BannerWidgetState::onPageClicked()
{
    Q_EMIT pageTapped(m_currentPage);
}

void BannerWidgetState::didChangeAppLifecycleState(AppLifecycleState::Value state)
{
    m_heldByLifecycle = state != AppLifecycleState::resumed;
    if (!m_heldByLifecycle) {
        if (!m_isUserScrolling && m_shown)
            startTimer();
    } else {
        releaseTimer();
    }
}

void BannerWidgetState::setUserScrolling(bool on)
{
    if (m_isUserScrolling == on)
        return;
    m_isUserScrolling = on;
    Q_EMIT flagsChanged();
}

void BannerWidgetState::setAutoScrolling(bool on)
{
    if (m_isAutoScrolling == on)
        return;
    m_isAutoScrolling = on;
    Q_EMIT flagsChanged();
}
