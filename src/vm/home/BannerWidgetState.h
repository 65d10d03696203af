#pragma once

#include "ui/AppLifecycle.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The banner carousel's state: the current page, the auto-advance timer, and
// the two flags that keep the timer, the user's drag and the delayed restart
// apart. The view (BannerWidget) animates when asked and reports its page
// changes, drags and taps here.
class BannerWidgetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentPage READ currentPage NOTIFY currentPageChanged)
    Q_PROPERTY(bool isUserScrolling READ isUserScrolling NOTIFY flagsChanged)
    Q_PROPERTY(bool isAutoScrolling READ isAutoScrolling NOTIFY flagsChanged)
    Q_PROPERTY(bool timerActive READ timerActive NOTIFY flagsChanged)
    Q_PROPERTY(int pageCount READ pageCount WRITE setPageCount NOTIFY configChanged)
    Q_PROPERTY(int intervalSeconds READ intervalSeconds WRITE setIntervalSeconds NOTIFY configChanged)
    Q_PROPERTY(int scrollDuration READ scrollDuration WRITE setScrollDuration NOTIFY configChanged)
    Q_PROPERTY(int restartDelayMs READ restartDelayMs WRITE setRestartDelayMs NOTIFY configChanged)
    // False once the view is going away: ticks, restarts and animation ends then do nothing.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY configChanged)
    // The view is visible (its page on top, its tab shown). The timer runs
    // only then: a slide under another page still draws frames.
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY configChanged)
public:
    explicit BannerWidgetState(QObject *parent = nullptr);
    ~BannerWidgetState() override;

    int currentPage() const { return m_currentPage; }
    bool isUserScrolling() const { return m_isUserScrolling; }
    bool isAutoScrolling() const { return m_isAutoScrolling; }
    bool timerActive() const { return m_timer.isActive(); }
    int pageCount() const { return m_pageCount; }
    void setPageCount(int count);
    int intervalSeconds() const { return m_intervalSeconds; }
    void setIntervalSeconds(int seconds);
    int scrollDuration() const { return m_scrollDuration; }
    void setScrollDuration(int ms);
    int restartDelayMs() const { return m_restartDelayMs; }
    void setRestartDelayMs(int ms);
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    bool onScreen() const { return m_onScreen; }
    void setOnScreen(bool onScreen);

    // The view calls this once its first frame is drawn.
    Q_INVOKABLE void firstFrameDrawn() { startTimer(); }
    Q_INVOKABLE void startTimer();
    Q_INVOKABLE void releaseTimer();
    Q_INVOKABLE void onPageChanged(int index);
    // The pager's scroll notifications (a drag or fling starts / ends).
    Q_INVOKABLE void onScrollStart();
    Q_INVOKABLE void onScrollEnd();
    // The view finished an animation it was asked for.
    Q_INVOKABLE void onAnimationFinished();
    Q_INVOKABLE void onPageClicked();
    void didChangeAppLifecycleState(AppLifecycleState::Value state);
    // One auto-advance step (a timer tick).
    void tick();

Q_SIGNALS:
    void currentPageChanged();
    void flagsChanged();
    void configChanged();
    // The view animates its pager to page over durationMs (ease in-out).
    void animateToPage(int page, int durationMs);
    void pageTapped(int index);

private:
    void setUserScrolling(bool on);
    void setAutoScrolling(bool on);
    // The view's slide moves the pages without telling the pager on the
    // way: the pages it passes are reported here, at the moments their
    // middle comes into view.
    void reportPagesOnTheWay(int from, int to, int durationMs);

    QTimer m_timer;
    int m_currentPage = 0;
    bool m_isUserScrolling = false;
    bool m_isAutoScrolling = false;
    int m_pageCount = 0;
    int m_intervalSeconds = 0;
    int m_scrollDuration = 400;
    int m_restartDelayMs = 3000;
    bool m_shown = true;
    bool m_onScreen = true;
    // Stopped by a lifecycle change other than a resume (not by the state
    // the app started in: an app started without focus runs its carousel,
    // and a page visit must not end that).
    bool m_heldByLifecycle = false;
    quint64 m_slide = 0; // the slide whose page reports count
};
