#pragma once

#include "bean/CommentBean.h"
#include "nav/RouteEntry.h"
#include "nav/StateHelper.h"
#include "repository/CommentRepository.h"
#include "vm/common/PagedListModel.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The listener's own feedback threads, app and programme feedback together,
// ten a page in the server's order. A failed page counts as an empty one: a
// failed first page shows the no-items view, a failed later page ends the list.
class FeedbackHistoryViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(PagedListModel *feedbacks READ feedbacks CONSTANT)
public:
    static constexpr int kPageSize = CommentRepository::kFeedbackPageSize;

    explicit FeedbackHistoryViewModel(QObject *parent = nullptr);
    ~FeedbackHistoryViewModel() override;

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);
    PagedListModel *feedbacks() { return &m_feedbacks; }

    QCoro::Task<QList<CommentBean>> queryFeedbackList(QueryParams params) const;

    // The tags of a card, in order: each {"text", "color", "background", "small"}.
    Q_INVOKABLE static QVariantList tagsFor(const CommentBean &record);
    // "刚刚", "5分钟前", "3小时前", "2天前", "3月8日"; an unparseable text as it came.
    Q_INVOKABLE QString formatDate(const QString &text) const;
    static QString formatDate(const QString &text, const QDateTime &now);

    // The add icon: the app feedback form; a form closed with true reloads the list.
    Q_INVOKABLE void openNewFeedback();
    // A card: its thread in the support chat (the list stays as it is).
    Q_INVOKABLE void openThread(const QString &feedbackId);

    // Tests fix "now".
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

Q_SIGNALS:
    void routeChanged();

private:
    QCoro::Task<PagedPage> fetchPage(int index);
    QCoro::Task<> newFeedbackFlow();

    StateEx m_state{QStringLiteral("FeedbackHistoryPage")};
    QPointer<RouteEntry> m_route;
    PagedListModel m_feedbacks;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
