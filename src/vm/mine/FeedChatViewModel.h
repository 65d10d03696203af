#pragma once

#include "bean/CommentBean.h"
#include "nav/RouteEntry.h"
#include "nav/StateHelper.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

// One feedback thread as a chat with support: the head the listener sent and
// every reply, pictures as messages of their own; further text and pictures
// go out as replies to the head. The route's "data" is the head's id.
class FeedChatViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged REQUIRED)
    Q_PROPERTY(QVariantList messages READ messagesValue NOTIFY changed)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY changed)
    Q_PROPERTY(double inputHeight READ inputHeight NOTIFY changed)
    Q_PROPERTY(QString pendingPicture READ pendingPicture NOTIFY changed)
    Q_PROPERTY(QString ownId READ ownId NOTIFY changed)
    Q_PROPERTY(QString ownAvatar READ ownAvatar NOTIFY changed)
    Q_PROPERTY(QString headId READ headId NOTIFY changed)
public:
    static const QString kImageConfirmDialogQml;

    explicit FeedChatViewModel(QObject *parent = nullptr);
    ~FeedChatViewModel() override;

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);

    QList<CommentBean> messages() const { return m_messages; }
    QVariantList messagesValue() const;
    QString inputText() const { return m_inputText; }
    void setInputText(const QString &text);
    double inputHeight() const { return m_inputHeight; }
    QString pendingPicture() const { return m_pendingPicture; }
    QString ownId() const { return m_ownId; }
    QString ownAvatar() const { return m_ownAvatar; }
    QString headId() const { return m_headId; }

    QCoro::Task<> queryCommentInfoList();
    QCoro::Task<> queryCommentHistoryList();
    // "发布" (text) or the confirmed picture (isImageOnly).
    QCoro::Task<> replyPlatformFeedback(bool isImageOnly = false);
    Q_INVOKABLE void send() { startSend(false); }
    Q_INVOKABLE void sendPicture() { startSend(true); }
    // The confirmation's "取消".
    Q_INVOKABLE void clearPendingPicture();
    // Tests and the picture flow: the picture waiting for its confirmation.
    void setPendingPicture(const QString &path);

    // The add icon: chooser, compressed copy, confirmation, send.
    Q_INVOKABLE void showPicSelectorDialog();
    QCoro::Task<> compressImageAndShowConfirm(QString path);

    // 16 pt text wrapped at the screen width − 120, + 20, at most 120.
    Q_INVOKABLE void calculateTextHeight(const QString &text);

    Q_INVOKABLE bool isOwn(const CommentBean &message) const;
    Q_INVOKABLE QString formatTime(const QString &text) const;
    // Whole 24-hour periods back from now: 0 "HH:mm", 1 "昨天 HH:mm", below 7
    // (negative too) "周一 HH:mm", else "M月D日 HH:mm"; HH:mm in the time's own zone.
    static QString formatTime(const QString &text, const QDateTime &now);

    // Tests fix "now".
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

    // A picture message for one attachment of `owner`.
    static CommentBean pictureMessage(const CommentBean &owner, const QString &fullUrl);

Q_SIGNALS:
    void changed();
    void routeChanged();

private:
    void startSend(bool isImageOnly);
    QCoro::Task<> chooseFlow();
    void appendWithPictures(const CommentBean &record, bool reversedPictures);
    static bool hasText(const CommentBean &record);

    StateEx m_state{QStringLiteral("FeedChatPage")};
    QPointer<RouteEntry> m_route;
    QList<CommentBean> m_messages;
    QString m_inputText;
    double m_inputHeight = 50;
    QString m_pendingPicture;
    QString m_ownId;
    QString m_ownAvatar;
    QString m_headId;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
