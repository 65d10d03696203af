/*
 * Advances a banner carousel on a timer, leaving the movement itself to the view. A tick picks the
 * next page, sets the auto-scrolling flag, schedules page reports for the slide and emits
 * animateToPage. The view must answer with onAnimationFinished: until that clears the flag,
 * onScrollStart and onScrollEnd are ignored. A drag stops the timer, and its end schedules a
 * delayed restart. Hiding the view, taking it off screen or a lifecycle state other than resumed
 * stops the timer as well.
 */
#include "vm/home/BannerWidgetState.h"

#include <QEasingCurve>
#include <cstdlib>

BannerWidgetState::BannerWidgetState(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &BannerWidgetState::tick);
    connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this,
            &BannerWidgetState::didChangeAppLifecycleState);
}

BannerWidgetState::~BannerWidgetState()
{
    // Cleared first, because releaseTimer may emit flagsChanged and a slot run by it should
    // already find the view gone.
    m_shown = false;
    releaseTimer();
}

void BannerWidgetState::setPageCount(int count)
{
    if (m_pageCount == count)
        return;
    // A new count does not start the timer; a running one uses it at its next tick.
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
    // Turning shown back on starts nothing by itself, unlike setOnScreen.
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
    // On a restart flagsChanged is emitted twice: here, with timerActive false, and again once the
    // new period runs.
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
    // The page count check also keeps the modulo below from dividing by zero.
    if (m_isUserScrolling || !m_shown || !m_onScreen || m_pageCount <= 0)
        return;
    // Set before the view is asked to move, so that scroll notifications caused by the slide are
    // not taken for a drag.
    setAutoScrolling(true);
    // Wraps at the end: with five pages, page 4 is followed by 0, and the slide back passes 3, 2
    // and 1.
    const int next = (m_currentPage + 1) % m_pageCount;
    reportPagesOnTheWay(m_currentPage, next, m_scrollDuration);
    Q_EMIT animateToPage(next, m_scrollDuration);
}

void BannerWidgetState::reportPagesOnTheWay(int from, int to, int durationMs)
{
    // Raised even when there is nothing to report, so that calls still pending from an earlier
    // slide no longer match.
    const quint64 slide = ++m_slide;
    const int steps = std::abs(to - from);
    if (steps == 0 || durationMs <= 0)
        return;
    // The view's curve: ease in and out.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    const int direction = to > from ? 1 : -1;
    for (int step = 1; step <= steps; ++step) {
        // Page from + step is the one in view once the slide is half a page
        // short of it; the curve only rises, so halving finds that moment.
        const qreal share = (step - 0.5) / steps;
        // Twenty halvings narrow the moment to about a millionth of the slide. For a single step
        // the share is 0.5, which this symmetric curve reaches at half time: 200 ms of 400.
        qreal low = 0, high = 1;
        for (int i = 0; i < 20; ++i) {
            const qreal mid = (low + high) / 2;
            (curve.valueForProgress(mid) < share ? low : high) = mid;
        }
        const int page = from + direction * step;
        // Passing this as context drops the call if the object is destroyed; the checks inside
        // drop it once the slide is replaced, finished or hidden.
        QTimer::singleShot(qRound(high * durationMs), this, [this, slide, page] {
            if (slide == m_slide && m_isAutoScrolling && m_shown)
                onPageChanged(page);
        });
    }
}

void BannerWidgetState::onAnimationFinished()
{
    ++m_slide; // the view reports where the slide ended itself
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
        // The flags are read when the delay ends, so a drag begun in the meantime holds this
        // restart back.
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
    // Remembered so that setOnScreen does not start the timer while the app is not resumed.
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
