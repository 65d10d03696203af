#include "ui/LoadMoreGuard.h"

#include "base/IntlUtils.h"

#include <QPointer>

LoadMoreGuard::LoadMoreGuard(QObject *parent) : QObject(parent)
{
    m_guard.setSingleShot(true);
    connect(&m_guard, &QTimer::timeout, this, [this] {
        if (!m_detached && m_loading)
            setLoading(false);
    });
}

LoadMoreGuard::~LoadMoreGuard()
{
    detach();
}

void LoadMoreGuard::detach()
{
    m_detached = true;
    ++m_generation;
    m_guard.stop();
}

void LoadMoreGuard::setLoading(bool value)
{
    if (m_loading == value)
        return;
    m_loading = value;
    Q_EMIT loadingChanged();
    Q_EMIT indicatorChanged();
    if (!value)
        requestFillCheck();
}

LoadMoreGuard::Indicator LoadMoreGuard::indicator() const
{
    if (!m_showIndicator)
        return NoIndicator;
    if (m_loading)
        return LoadingRow;
    if (m_contentEmpty)
        return m_hasEmptyText ? EmptyText : NoIndicator;
    return (!m_hasMore && m_hasNoMoreText) ? NoMoreText : NoIndicator;
}

void LoadMoreGuard::setCanLoadMore(bool value)
{
    if (m_canLoadMore == value)
        return;
    const bool rising = !m_canLoadMore && value;
    m_canLoadMore = value;
    Q_EMIT configurationChanged();
    if (rising)
        endLoadingSoon();
    requestFillCheck();
}

void LoadMoreGuard::setHasMore(bool value)
{
    if (m_hasMore == value)
        return;
    m_hasMore = value;
    Q_EMIT configurationChanged();
    Q_EMIT indicatorChanged();
    if (!value)
        endLoadingSoon();
    requestFillCheck();
}

void LoadMoreGuard::setHasLoadMore(bool value)
{
    if (m_hasLoadMore == value)
        return;
    m_hasLoadMore = value;
    Q_EMIT configurationChanged();
}

void LoadMoreGuard::setShowIndicator(bool value)
{
    if (m_showIndicator == value)
        return;
    m_showIndicator = value;
    Q_EMIT configurationChanged();
    Q_EMIT indicatorChanged();
}

void LoadMoreGuard::setHasNoMoreText(bool value)
{
    if (m_hasNoMoreText == value)
        return;
    m_hasNoMoreText = value;
    Q_EMIT configurationChanged();
    Q_EMIT indicatorChanged();
}

void LoadMoreGuard::setHasEmptyText(bool value)
{
    if (m_hasEmptyText == value)
        return;
    m_hasEmptyText = value;
    Q_EMIT configurationChanged();
    Q_EMIT indicatorChanged();
}

void LoadMoreGuard::setContentEmpty(bool value)
{
    if (m_contentEmpty == value)
        return;
    m_contentEmpty = value;
    Q_EMIT configurationChanged();
    Q_EMIT indicatorChanged();
    requestFillCheck();
}

void LoadMoreGuard::setGuardIntervalMs(int ms)
{
    if (m_guardIntervalMs == ms)
        return;
    m_guardIntervalMs = ms;
    Q_EMIT configurationChanged();
}

void LoadMoreGuard::onScroll(double position, double maxExtent)
{
    if (m_detached || !m_canLoadMore || !m_hasMore || m_loading || !m_hasLoadMore)
        return;
    if (maxExtent > 0 && position >= maxExtent)
        handleLoadMore();
}

void LoadMoreGuard::viewScrolled(QObject *view)
{
    if (!view)
        return;
    const double contentY = view->property("contentY").toDouble();
    const double originY = view->property("originY").toDouble();
    const double maxExtent = view->property("contentHeight").toDouble() - view->property("height").toDouble();
    // The view's own "at the end" counts within a pixel: a wheel or a drag
    // stops on a whole pixel while the content's height may end on half of
    // one, so the offset alone can stay short of the end for good. Further
    // off it is a flag not yet updated for content that has just grown (rows
    // arriving under a header that then shrinks), not the end.
    const double offset = contentY - originY;
    const bool atEnd = view->property("atYEnd").toBool() && maxExtent - offset < 1;
    onScroll(atEnd ? qMax(offset, maxExtent) : offset, maxExtent);
}

void LoadMoreGuard::measureFill(QObject *view)
{
    if (!view)
        return;
    // A list lays out the rows that came last only in its next polish.
    if (view->metaObject()->indexOfMethod("forceLayout()") >= 0)
        QMetaObject::invokeMethod(view, "forceLayout");
    checkUnfilled(view->property("contentHeight").toDouble() - view->property("height").toDouble());
}

void LoadMoreGuard::handleLoadMore()
{
    if (m_detached || m_loading || !m_hasMore || !m_hasLoadMore)
        return;
    setLoading(true);
    m_guard.start(m_guardIntervalMs);
    Q_EMIT loadMoreRequested();
}

void LoadMoreGuard::contentChanged()
{
    if (!m_detached)
        m_fillPending = true;
    endLoadingSoon();
    requestFillCheck();
}

void LoadMoreGuard::viewResized()
{
    // Unlike new rows, a new size says nothing about a request that is out:
    // the loading state stays, and the check waits for it to end.
    if (m_detached || m_contentEmpty)
        return;
    m_fillPending = true;
    requestFillCheck();
}

void LoadMoreGuard::requestFillCheck()
{
    if (!m_fillPending || m_detached || m_fillCheckQueued)
        return;
    m_fillCheckQueued = true;
    QPointer<LoadMoreGuard> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_fillCheckQueued = false;
        if (self->m_fillPending && !self->m_detached)
            Q_EMIT self->fillCheckRequested();
    });
}

void LoadMoreGuard::checkUnfilled(double maxExtent)
{
    if (!m_fillPending || m_detached)
        return;
    if (maxExtent > 0) {
        // The rows fill the view: reaching the end by scrolling asks as usual.
        m_fillPending = false;
        return;
    }
    // While a page is still settling (loading, or the flags not yet raised)
    // the check stays pending for the next call.
    if (m_loading || !m_canLoadMore || !m_hasMore || !m_hasLoadMore || m_contentEmpty)
        return;
    m_fillPending = false;
    handleLoadMore();
}

void LoadMoreGuard::endLoadingSoon()
{
    if (!m_loading || m_detached)
        return;
    m_guard.stop();
    const quint64 generation = ++m_generation;
    QPointer<LoadMoreGuard> self(this);
    QTimer::singleShot(0, this, [self, generation] {
        if (self && !self->m_detached && generation == self->m_generation)
            self->setLoading(false);
    });
}

ClassicFooterTexts LoadMoreGuard::footerTexts()
{
    const std::optional<AppLocale> locale = IntlUtils::currentLocale();
    return ClassicFooterTexts::forLanguage(locale ? locale->language : QStringLiteral("en"));
}
