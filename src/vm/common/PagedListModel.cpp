#include "vm/common/PagedListModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/EventBus.h"

#include <QPointer>

PagedListModel::PagedListModel(QObject *parent) : RecordListModel(parent)
{
    // A first page that failed (a 401 opened the sign-in page over it) is
    // asked again once the listener has signed in, without a 重试.
    m_loginSubscription = EventBus::instance().on<LoginStateChangedEvent>(this, [this](const LoginStateChangedEvent &e) {
        if (e.isLoggedIn && status() == FirstPageError)
            refresh();
    });
}

PagedListModel::~PagedListModel()
{
    m_loginSubscription.cancel();
}

// The order of the tests matters: an empty loaded list is "no items" even with
// an error or a next key.
PagedListModel::Status PagedListModel::status() const
{
    const bool hasItems = m_itemsLoaded && count() > 0;
    if (hasItems && m_nextKey && !m_error)
        return Ongoing;
    if (hasItems && !m_nextKey)
        return Completed;
    if (!m_itemsLoaded && !m_error)
        return LoadingFirstPage;
    if (hasItems && m_nextKey && m_error)
        return NextPageError;
    if (m_itemsLoaded && count() == 0)
        return NoItems;
    return FirstPageError;
}

void PagedListModel::setPageSize(int size)
{
    if (size <= 0 || size == m_pageSize)
        return;
    m_pageSize = size;
    Q_EMIT pageSizeChanged();
}

void PagedListModel::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    askFirstPageIfDue();
    if (nextPageWanted())
        ask(*m_nextKey);
}

void PagedListModel::setFetcher(Fetcher fetcher)
{
    m_fetcher = std::move(fetcher);
}

void PagedListModel::setPageRequestListener(PageRequestListener listener)
{
    m_listener = std::move(listener);
}

// `loading` is told after the status, so a view sees it with the rows and
// the status it belongs to.
void PagedListModel::changed(Status, bool wasLoading)
{
    Q_EMIT statusChanged();
    if (wasLoading != m_inFlight)
        Q_EMIT loadingChanged();
}

// The rows go in before the state changes: views and model testers look at the
// state while the rows arrive, and must not see the new key with the old rows
// (that would ask for the page after next at once).
void PagedListModel::appendPage(const QVariantList &records, int nextKey)
{
    const Status before = status();
    const bool wasLoading = m_inFlight;
    append(records);
    m_itemsLoaded = true;
    m_inFlight = false;
    m_error.reset();
    m_nextKey = nextKey;
    changed(before, wasLoading);
}

void PagedListModel::appendLastPage(const QVariantList &records)
{
    const Status before = status();
    const bool wasLoading = m_inFlight;
    append(records);
    m_itemsLoaded = true;
    m_inFlight = false;
    m_error.reset();
    m_nextKey.reset();
    changed(before, wasLoading);
}

void PagedListModel::setError(const QString &message)
{
    const Status before = status();
    const bool wasLoading = m_inFlight;
    m_inFlight = false;
    m_error = message;
    changed(before, wasLoading);
}

void PagedListModel::showFirstPageError(const QString &message)
{
    startOver(message);
}

void PagedListModel::startOver(std::optional<QString> error)
{
    const Status before = status();
    const bool wasLoading = m_inFlight;
    ++m_generation;
    m_inFlight = false;
    m_askedKey.reset();
    m_maxRowShown = -1;
    m_itemsLoaded = false;
    m_nextKey = 0;
    m_error = std::move(error);
    reset();
    changed(before, wasLoading);
}

int PagedListModel::removeLoadedById(const QString &id)
{
    const Status before = status();
    const int removed = removeById(id);
    if (removed > 0)
        changed(before, m_inFlight);
    return removed;
}

void PagedListModel::refresh()
{
    const bool initial = !m_itemsLoaded && !m_error && m_nextKey == 0;
    if (initial && !m_inFlight) {
        askFirstPageIfDue();
        return;
    }
    startOver(std::nullopt);
    askFirstPageIfDue();
}

void PagedListModel::retryLastFailedRequest()
{
    if (!m_error)
        return;
    const Status before = status();
    m_error.reset();
    m_askedKey.reset();
    changed(before, m_inFlight);
    if (status() == Ongoing) {
        if (m_active)
            ask(*m_nextKey);
    } else {
        askFirstPageIfDue();
    }
}

void PagedListModel::rowShown(int row)
{
    m_maxRowShown = qMax(m_maxRowShown, row);
    if (nextPageWanted())
        ask(*m_nextKey);
}

bool PagedListModel::nextPageWanted() const
{
    return m_active && status() == Ongoing && m_askedKey != m_nextKey && m_maxRowShown >= qMax(count() - 3, 0);
}

bool PagedListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && nextPageWanted();
}

void PagedListModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        ask(*m_nextKey);
}

void PagedListModel::askFirstPageIfDue()
{
    if (m_active && status() == LoadingFirstPage && m_askedKey != 0)
        ask(0);
}

// The request starts on the next turn: the ask may come from a row being built,
// and rows must not be inserted while the view builds them.
void PagedListModel::ask(int key)
{
    m_askedKey = key;
    if (!m_inFlight) {
        m_inFlight = true;
        Q_EMIT loadingChanged();
    }
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, key, generation] {
            if (generation != m_generation)
                return;
            if (m_fetcher)
                AppZone::spawn(runFetch(key, generation));
            else if (m_listener)
                AppZone::guard([this, key] { m_listener(key); });
            Q_EMIT pageRequested(key);
        },
        Qt::QueuedConnection);
}

QCoro::Task<> PagedListModel::runFetch(int key, quint64 generation)
{
    QPointer<PagedListModel> self(this);
    std::optional<PagedPage> page;
    QString error;
    try {
        auto task = m_fetcher(key);
        page = co_await task;
    } catch (const AppError &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    // The page closed, or a refresh started over while this page travelled.
    if (!self || self->m_generation != generation)
        co_return;
    if (!page)
        self->setError(error);
    else if (page->last)
        self->appendLastPage(page->records);
    else
        self->appendPage(page->records, key + 1);
}
