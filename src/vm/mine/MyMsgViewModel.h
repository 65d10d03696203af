#pragma once

#include "bean/AudioBean.h"
#include "bean/FeedbackBean.h"
#include "nav/RouteEntry.h"
#include "nav/StateHelper.h"
#include "vm/common/PagedListModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The messages page ("/mine/msg"): the listener's unread support (feedback)
// and reply notifications in two tabs with their unread counts. Read
// notifications never show; a tap marks one read and opens what it is about.
class MyMsgViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(int checkedTabIndex READ checkedTabIndex NOTIFY checkedTabIndexChanged)
    Q_PROPERTY(QString displayId READ displayId CONSTANT)
    Q_PROPERTY(QString avatar READ avatar CONSTANT)
    Q_PROPERTY(int feedbackCount READ feedbackCount NOTIFY countsChanged)
    Q_PROPERTY(int replyCount READ replyCount NOTIFY countsChanged)
    Q_PROPERTY(PagedListModel *feedbacks READ feedbacks CONSTANT)
    Q_PROPERTY(PagedListModel *replies READ replies CONSTANT)

public:
    static constexpr int kPageSize = 10;
    static constexpr int kCountWindow = 100;

    explicit MyMsgViewModel(QObject *parent = nullptr);
    ~MyMsgViewModel() override;

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);
    int checkedTabIndex() const { return m_checkedTabIndex; }
    QString displayId() const { return m_displayId; }
    QString avatar() const { return m_avatar; }
    int feedbackCount() const { return m_feedbackCount; }
    int replyCount() const { return m_replyCount; }
    PagedListModel *feedbacks() { return &m_feedbacks; }
    PagedListModel *replies() { return &m_replies; }

    Q_INVOKABLE void changeCheckedTabIndexValue(int index);
    // Taps and long presses on the row at `index` of the loaded list.
    Q_INVOKABLE void tapReply(int index);
    Q_INVOKABLE void tapFeedback(int index);
    Q_INVOKABLE void showDeleteTipsDialog(bool feedback, int index);
    // The app bar's delete icon: every notification, without confirmation.
    Q_INVOKABLE void deleteAll();
    // "查看反馈历史" in the empty feedback list.
    Q_INVOKABLE void openFeedbackHistory();

    // The tags of a feedback row: maps {text, color, background, small}.
    Q_INVOKABLE static QVariantList feedbackTags(const QVariant &record);
    static QVariantList feedbackTagsOf(const FeedbackBean &notification);
    // commenter name + separator + text; either part empty when absent.
    Q_INVOKABLE static QString commentLine(const QVariant &record, const QString &separator);

    // The unread notifications among the first 100 of each kind; a failure or
    // a raise keeps the previous counts.
    QCoro::Task<> fetchCounts();
    QCoro::Task<bool> readMsgComment(QString id);
    // Named after the routes they call: deleteComment removes a reply
    // notification, deleteSingleFeedback a support notification.
    QCoro::Task<bool> deleteComment(QString id);
    QCoro::Task<bool> deleteSingleFeedback(QString id);
    QCoro::Task<bool> deleteAllFeedbackComment();
    QCoro::Task<AudioBean> queryEpisodeInfo(QString episodeId);

    // One page of unread notifications (replies or support).
    static QCoro::Task<PagedPage> fetchUnreadPage(bool replies, int index);

Q_SIGNALS:
    void routeChanged();
    void checkedTabIndexChanged();
    void countsChanged();
    void changed();

private:
    QCoro::Task<> replyTapped(QString episodeId);
    QCoro::Task<> feedbackTapped(QString repliedCommentId);
    QCoro::Task<> deleteFlow(bool feedback, QString id);
    QCoro::Task<> deleteAllFlow();
    // A deletion's answer, false when it raised; the page redraws after one
    // that went through.
    QCoro::Task<bool> awaitDeletion(QCoro::Task<bool> request);
    void spawnCounts();

    StateEx m_state{QStringLiteral("MyMsgPage")};
    QPointer<RouteEntry> m_route;
    int m_checkedTabIndex = 0;
    QString m_displayId;
    QString m_avatar;
    int m_feedbackCount = 0;
    int m_replyCount = 0;
    // The counts of the server (not a failure's zeros) are shown.
    bool m_countsKnown = false;
    bool m_countsAsked = false;
    PagedListModel m_feedbacks;
    PagedListModel m_replies;
};
