#pragma once

#include "base/EventBus.h"
#include "vm/common/RecordListModel.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

// One page of a paged list as a fetch produced it.
struct PagedPage
{
    QVariantList records;
    bool last = true;

    // The usual rule: a page of at least pageSize records continues the list
    // (so a page of exactly pageSize is never the last: one more request
    // follows and its empty answer ends the list).
    static PagedPage bySize(QVariantList records, int pageSize)
    {
        const bool last = records.size() < pageSize;
        return {std::move(records), last};
    }
};

// The controller of every paged list: integer page keys from 0, the loaded
// records (absent until page 0 arrives), the next page key (absent after the
// last page) and the error of the last fetch. `status` is derived from these
// in a fixed order; the views draw their rows and status rows from it.
//
// Pages are asked for in two ways, and a list uses one of them:
// - setFetcher(): a coroutine that gives the page for an index (PagedPage);
//   the model appends it, and anything it throws becomes the error;
// - setPageRequestListener(): a callback told the key to fetch, which answers
//   later with appendPage/appendLastPage/setError itself.
// Page 0 is asked when the list is loading its first page and `active` (its
// view is on screen); a next page when the view has built a row within three
// of the end (rowShown), once per ongoing phase. Every refresh starts a new
// generation: a fetcher's page that arrives for an older one is dropped, so a
// new keyword's list never shows the old keyword's rows. Nothing in flight is
// cancelled. A list showing its first-page error asks again after a sign-in.
class PagedListModel : public RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool itemsLoaded READ itemsLoaded NOTIFY statusChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(int nextPageKey READ nextPageKeyOrNone NOTIFY statusChanged)
    Q_PROPERTY(int pageSize READ pageSize WRITE setPageSize NOTIFY pageSizeChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // A page request is out (asked, its answer not yet applied).
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    enum Status {
        Ongoing,
        Completed,
        LoadingFirstPage,
        NextPageError,
        NoItems,
        FirstPageError,
    };
    Q_ENUM(Status)

    using Fetcher = std::function<QCoro::Task<PagedPage>(int pageIndex)>;
    using PageRequestListener = std::function<void(int pageKey)>;

    explicit PagedListModel(QObject *parent = nullptr);
    ~PagedListModel() override;

    Status status() const;
    bool itemsLoaded() const { return m_itemsLoaded; }
    bool hasError() const { return m_error.has_value(); }
    QString errorText() const { return m_error.value_or(QString()); }
    std::optional<int> nextPageKey() const { return m_nextKey; }
    int nextPageKeyOrNone() const { return m_nextKey.value_or(-1); }
    int pageSize() const { return m_pageSize; }
    void setPageSize(int size);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool loading() const { return m_inFlight; }
    // Bumped by every refresh; a listener that answers later compares it.
    quint64 generation() const { return m_generation; }

    void setFetcher(Fetcher fetcher);
    void setPageRequestListener(PageRequestListener listener);

    // The records go after the loaded ones; nextKey becomes the key to ask next.
    void appendPage(const QVariantList &records, int nextKey);
    // The records go after the loaded ones and the list ends.
    void appendLastPage(const QVariantList &records);
    // Keeps the records and the next key.
    void setError(const QString &message);
    // What the list is drawn from failed before its pages could be asked:
    // no rows and the first-page error (a retry refreshes the list).
    void showFirstPageError(const QString &message);
    // Takes the loaded records with this "id" out; the next key and the error
    // stay (the next page is asked with the same key as before).
    int removeLoadedById(const QString &id);

    // No records, no error, next key 0; page 0 is asked when active. In the
    // initial state with nothing in flight this asks nothing more than the
    // one page-0 request the list makes anyway.
    Q_INVOKABLE void refresh();
    // Clears the error, keeps the rows and asks the failed key again.
    Q_INVOKABLE void retryLastFailedRequest();
    Q_INVOKABLE void retry() { retryLastFailedRequest(); }
    // The view built the row at `row`: near the end, the next page is asked.
    Q_INVOKABLE void rowShown(int row);

    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

Q_SIGNALS:
    void statusChanged();
    void pageSizeChanged();
    void activeChanged();
    void loadingChanged();
    // A page key is being asked for (after the request was started).
    void pageRequested(int pageKey);

private:
    // Back to before the first page: rows gone, answers on their way dropped,
    // with `error` shown in their place (none: the first page is asked anew).
    void startOver(std::optional<QString> error);
    bool nextPageWanted() const;
    void askFirstPageIfDue();
    void ask(int key);
    QCoro::Task<> runFetch(int key, quint64 generation);
    void changed(Status before, bool wasLoading);

    Fetcher m_fetcher;
    PageRequestListener m_listener;
    bool m_itemsLoaded = false;
    std::optional<int> m_nextKey = 0;
    std::optional<QString> m_error;
    int m_pageSize = 10;
    bool m_active = false;
    quint64 m_generation = 0;
    // The key asked in the current phase; cleared when a retry opens a new one.
    std::optional<int> m_askedKey;
    // A request whose answer has not been applied (a fetcher's, this generation).
    bool m_inFlight = false;
    int m_maxRowShown = -1;
    EventSubscription m_loginSubscription;
};
