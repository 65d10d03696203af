#pragma once

#include "base/intl/ClassicFooterTexts.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The loading state of the load-more wrapper (WebScrollRefresher.qml): when a
// scroll at the very end may ask for the next page, the 10 s guard, and which
// end row to show. The QML view feeds it scroll positions and configuration.
class LoadMoreGuard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canLoadMore READ canLoadMore WRITE setCanLoadMore NOTIFY configurationChanged)
    Q_PROPERTY(bool hasMore READ hasMore WRITE setHasMore NOTIFY configurationChanged)
    Q_PROPERTY(bool hasLoadMore READ hasLoadMore WRITE setHasLoadMore NOTIFY configurationChanged)
    Q_PROPERTY(bool showIndicator READ showIndicator WRITE setShowIndicator NOTIFY configurationChanged)
    Q_PROPERTY(bool hasNoMoreText READ hasNoMoreText WRITE setHasNoMoreText NOTIFY configurationChanged)
    Q_PROPERTY(bool hasEmptyText READ hasEmptyText WRITE setHasEmptyText NOTIFY configurationChanged)
    Q_PROPERTY(bool contentEmpty READ contentEmpty WRITE setContentEmpty NOTIFY configurationChanged)
    Q_PROPERTY(int guardIntervalMs READ guardIntervalMs WRITE setGuardIntervalMs NOTIFY configurationChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(Indicator indicator READ indicator NOTIFY indicatorChanged)
public:
    enum Indicator { NoIndicator, LoadingRow, EmptyText, NoMoreText };
    Q_ENUM(Indicator)

    explicit LoadMoreGuard(QObject *parent = nullptr);
    ~LoadMoreGuard() override;

    bool canLoadMore() const { return m_canLoadMore; }
    void setCanLoadMore(bool value);
    bool hasMore() const { return m_hasMore; }
    void setHasMore(bool value);
    bool hasLoadMore() const { return m_hasLoadMore; }
    void setHasLoadMore(bool value);
    bool showIndicator() const { return m_showIndicator; }
    void setShowIndicator(bool value);
    bool hasNoMoreText() const { return m_hasNoMoreText; }
    void setHasNoMoreText(bool value);
    bool hasEmptyText() const { return m_hasEmptyText; }
    void setHasEmptyText(bool value);
    bool contentEmpty() const { return m_contentEmpty; }
    void setContentEmpty(bool value);
    int guardIntervalMs() const { return m_guardIntervalMs; }
    void setGuardIntervalMs(int ms);

    bool loading() const { return m_loading; }
    Indicator indicator() const;

    // One scroll notification: position and maximum scroll extent.
    Q_INVOKABLE void onScroll(double position, double maxExtent);
    // The same, read from the view (a Flickable) where it now stands.
    Q_INVOKABLE void viewScrolled(QObject *view);
    // checkUnfilled for the view (a Flickable) once its rows are laid out.
    Q_INVOKABLE void measureFill(QObject *view);
    Q_INVOKABLE void handleLoadMore();
    // The list's rows were appended or replaced.
    Q_INVOKABLE void contentChanged();
    // The view's maximum scroll extent once the rows that came last are laid
    // out. A list too short to scroll never reaches its end, so after a page
    // arrives such a list asks for the next one itself (once per page, with
    // the same guard as a scroll).
    Q_INVOKABLE void checkUnfilled(double maxExtent);
    // The view or its content changed size (a window grown taller, a header
    // that shrank): rows that filled it may no longer, so it measures again.
    Q_INVOKABLE void viewResized();
    // Whether a page arrived that checkUnfilled has not settled yet.
    bool fillCheckPending() const { return m_fillPending; }
    // The wrapper goes away: late timers change nothing.
    Q_INVOKABLE void detach();

    // The pull-up footer's texts for the app's current language (English
    // when no locale has been recorded yet).
    Q_INVOKABLE static ClassicFooterTexts footerTexts();

Q_SIGNALS:
    // The page's load-more callback is to run now (not awaited).
    void loadMoreRequested();
    void loadingChanged();
    void indicatorChanged();
    void configurationChanged();
    // The view is to measure itself and call checkUnfilled (a page arrived
    // and may have settled).
    void fillCheckRequested();

private:
    void setLoading(bool value);
    // A new configuration while loading ends the loading state after the next turn.
    void endLoadingSoon();
    // Asks the view for checkUnfilled after this turn, while a page is pending.
    void requestFillCheck();

    bool m_canLoadMore = false;
    bool m_hasMore = false;
    bool m_hasLoadMore = false;
    bool m_showIndicator = false;
    bool m_hasNoMoreText = false;
    bool m_hasEmptyText = false;
    bool m_contentEmpty = true;
    int m_guardIntervalMs = 10000;
    bool m_loading = false;
    bool m_detached = false;
    bool m_fillPending = false;
    bool m_fillCheckQueued = false;
    quint64 m_generation = 0;
    QTimer m_guard;
};
