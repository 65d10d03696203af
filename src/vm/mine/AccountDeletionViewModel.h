#pragma once

#include "bean/AccountBeans.h"
#include "nav/StateHelper.h"
#include "repository/AccountRepository.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// "账户删除": the request form when the account has no deletion request, else
// the request's status with, while it is pending, its withdrawal. Nothing is
// stored on the device; the listener stays signed in.
class AccountDeletionViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasRequest READ hasRequest NOTIFY changed)
    Q_PROPERTY(QStringList warnings READ warnings NOTIFY changed)
    Q_PROPERTY(bool acceptTerms READ acceptTerms WRITE setAcceptTerms NOTIFY changed)
    // The status view, read from the current request.
    Q_PROPERTY(int status READ status NOTIFY changed)
    Q_PROPERTY(bool pending READ pending NOTIFY changed)
    Q_PROPERTY(QString statusIcon READ statusIcon NOTIFY changed)
    Q_PROPERTY(QString statusColor READ statusColor NOTIFY changed)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY changed)
    Q_PROPERTY(QString statusDescription READ statusDescription NOTIFY changed)
    Q_PROPERTY(double pendingProgress READ pendingProgress NOTIFY changed)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY changed)
    Q_PROPERTY(QString requestedAtText READ requestedAtText NOTIFY changed)
    Q_PROPERTY(QString scheduledAtText READ scheduledAtText NOTIFY changed)
    Q_PROPERTY(QString deletionReason READ deletionReason NOTIFY changed)
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY changed)
public:
    static const QString kConfirmDialogQml;
    static const QString kCancelDialogQml;

    explicit AccountDeletionViewModel(QObject *parent = nullptr);
    ~AccountDeletionViewModel() override;

    void classBegin() override {}
    void componentComplete() override;

    bool loading() const { return m_loading; }
    bool hasRequest() const { return m_request.has_value(); }
    const std::optional<AccountDeletionRequestBean> &request() const { return m_request; }
    const std::optional<DataDeletionPreviewBean> &preview() const { return m_preview; }
    // The preview's warnings; none without a preview.
    QStringList warnings() const;
    bool acceptTerms() const { return m_acceptTerms; }
    void setAcceptTerms(bool value);

    // A request without a state counts as pending.
    int status() const;
    bool pending() const { return status() == int(AccountDeletionStatus::pending); }
    QString statusIcon() const;
    QString statusColor() const;
    QString statusTitle() const;
    // The server's description when it sent one, else the state's own.
    QString statusDescription() const;
    double pendingProgress() const;
    QString remainingText() const;
    QString requestedAtText() const;
    QString scheduledAtText() const;
    QString deletionReason() const;
    // Only a pending request that says it can be cancelled.
    bool canCancel() const;

    QCoro::Task<> loadData();
    QCoro::Task<> requestDeletion(QString password, QString reason);
    QCoro::Task<> cancelDeletion(QString password, QString reason);

    // "确认删除账户": the last confirmation, then the request with the texts as typed.
    Q_INVOKABLE void confirmDeletion(const QString &password, const QString &reason);
    // "取消删除请求，保留我的账户": the cancel dialog, then the withdrawal.
    Q_INVOKABLE void showCancelDialog();

    // "YYYY-MM-DD" of the date as received (in its own offset), or "未知".
    static QString formatDate(const std::optional<QDateTime> &date);
    // (90 − remaining days) / 90, 90 days when absent, kept within 0..1.
    static double progressFor(std::optional<qint64> remainingDays);
    // The toast for a failed request or withdrawal, from the error's text.
    static QString requestFailureText(const QString &error);
    static QString cancelFailureText(const QString &error);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> confirmFlow(QString password, QString reason);
    QCoro::Task<> cancelFlow();

    bool m_loading = false;
    std::optional<AccountDeletionRequestBean> m_request;
    std::optional<DataDeletionPreviewBean> m_preview;
    bool m_acceptTerms = false;
    AccountRepository m_repository;
    StateEx m_stateEx{QStringLiteral("AccountDeletionPage")};
};
