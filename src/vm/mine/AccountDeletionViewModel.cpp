/*
 * Backs the account deletion page, which offers either the form for a new request, with its
 * warnings, or the state of an existing one. m_request decides: if it is empty, loadData fetches a
 * preview, otherwise the status getters read from it. Both actions start with a dialog, in
 * confirmFlow or cancelFlow, and go on to requestDeletion or cancelDeletion, which call the
 * repository and turn a failure into a toast. The getters compute their values on each call, so a
 * change of m_request or m_preview reaches QML only through changed().
 */
#include "vm/mine/AccountDeletionViewModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "nav/NavigateUtils.h"
#include "ui/ConfirmDialogs.h"
#include "utils/AppUtils.h"

#include <QPointer>
#include <algorithm>
#include <initializer_list>

using namespace Qt::StringLiterals;

const QString AccountDeletionViewModel::kConfirmDialogQml = u"dialog/DeletionConfirmDialog.qml"_s;
const QString AccountDeletionViewModel::kCancelDialogQml = u"dialog/CancelDeletionDialog.qml"_s;

namespace {

// Full length of the progress bar in days, and the value assumed when the server gives no
// remaining count.
constexpr qint64 kGraceDays = 90;

struct StateLook
{
    QString icon;
    QString colour;
    QString title;
    QString description;
};

// Pending leaves the switch and takes the look at the end. A number outside the enum ends there
// too, which matters because the callers cast a plain int to the enum.
StateLook lookOf(AccountDeletionStatus::Value status)
{
    switch (status) {
    case AccountDeletionStatus::pending:
        break;
    case AccountDeletionStatus::processing:
        return {u"sync"_s, u"#2196F3"_s, u"正在处理删除"_s, u"系统正在处理您的删除请求，请稍候。"_s};
    case AccountDeletionStatus::completed:
        return {u"check_circle"_s, u"#F44336"_s, u"账户已删除"_s, u"您的账户及所有相关数据已被永久删除。"_s};
    case AccountDeletionStatus::cancelled:
        return {u"cancel"_s, u"#4CAF50"_s, u"删除请求已取消"_s, u"删除请求已成功取消，您的账户保持正常状态。"_s};
    case AccountDeletionStatus::failed:
        return {u"error"_s, u"#9E9E9E"_s, u"删除失败"_s, u"删除过程中发生错误，请联系客服。"_s};
    }
    return {u"schedule"_s, u"#FF9800"_s, u"删除请求已提交"_s, u"您的账户将在指定日期后删除，在此之前您可以取消请求。"_s};
}

// The match is case-sensitive, so callers pass lowered text and the parts are written in lower
// case.
bool holdsAny(const QString &text, std::initializer_list<QStringView> parts)
{
    return std::any_of(parts.begin(), parts.end(), [&](QStringView part) { return text.contains(part); });
}

// The rows both failure tables share, tested in order after the request's own.
std::optional<QString> sharedFailure(const QString &lowered, bool requestOnly)
{
    // The first matching row wins. An error such as "401 authentication failed" matches here
    // through "authentication" and gives the password text; "401 unauthorized" passes on to the
    // sign-in row below.
    if (holdsAny(lowered, {u"密码验证失败", u"password", u"验证失败", u"authentication"}))
        return u"密码输入错误，请重新输入您的登录密码"_s;
    // These rows concern a new request only; a cancellation skips them. The first test needs both
    // Chinese words, while either English phrase is enough alone.
    if (requestOnly) {
        if ((lowered.contains(u"不存在") && lowered.contains(u"实体"))
            || holdsAny(lowered, {u"podcastuser", u"entity not found"}))
            return u"用户信息异常，请联系客服处理"_s;
        if (holdsAny(lowered, {u"确认删除操作", u"同意相关条款", u"acceptterms", u"confirmdeletion"}))
            return u"请确认删除操作并同意相关条款"_s;
    }
    if (holdsAny(lowered, {u"网络", u"network", u"connection", u"timeout"}))
        return u"网络连接失败，请检查网络后重试"_s;
    if (holdsAny(lowered, {u"401", u"403", u"unauthorized", u"forbidden"}))
        return u"身份验证失败，请重新登录后再试"_s;
    // No row matched: the caller supplies the general text for its own action.
    return std::nullopt;
}

QString errorText(std::exception_ptr error)
{
    // An exception_ptr can be inspected only by rethrowing it, and it must not be null, so callers
    // take it inside a catch block. An AppError gives its bare message, anything else the
    // description from describeException.
    try {
        std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.message();
    } catch (...) {
        return describeException(std::current_exception());
    }
}

} // namespace

AccountDeletionViewModel::AccountDeletionViewModel(QObject *parent) : QObject(parent) {}

AccountDeletionViewModel::~AccountDeletionViewModel() = default;

void AccountDeletionViewModel::componentComplete()
{
    AppZone::spawn(loadData());
}

QStringList AccountDeletionViewModel::warnings() const
{
    return m_preview ? m_preview->deletionWarningsValue() : QStringList();
}

void AccountDeletionViewModel::setAcceptTerms(bool value)
{
    m_acceptTerms = value;
    Q_EMIT changed();
}

int AccountDeletionViewModel::status() const
{
    // Without a request the status reads as pending, so the look getters still have a valid case.
    // Pending alone therefore doesn't prove that a request exists.
    return m_request ? m_request->statusValue() : int(AccountDeletionStatus::pending);
}

QString AccountDeletionViewModel::statusIcon() const
{
    return lookOf(AccountDeletionStatus::Value(status())).icon;
}

QString AccountDeletionViewModel::statusColor() const
{
    return lookOf(AccountDeletionStatus::Value(status())).colour;
}

QString AccountDeletionViewModel::statusTitle() const
{
    return lookOf(AccountDeletionStatus::Value(status())).title;
}

QString AccountDeletionViewModel::statusDescription() const
{
    // A non-empty text from the server goes before the built-in one.
    if (m_request && m_request->statusDescription && !m_request->statusDescription->isEmpty())
        return *m_request->statusDescription;
    return lookOf(AccountDeletionStatus::Value(status())).description;
}

double AccountDeletionViewModel::pendingProgress() const
{
    return progressFor(m_request ? m_request->remainingDays : std::nullopt);
}

QString AccountDeletionViewModel::remainingText() const
{
    // Without a request or a count the full period is shown: "剩余 90 天".
    const qint64 days = m_request && m_request->remainingDays ? *m_request->remainingDays : kGraceDays;
    return u"剩余 "_s + QString::number(days) + u" 天"_s;
}

QString AccountDeletionViewModel::requestedAtText() const
{
    return formatDate(m_request ? m_request->requestedAt : std::nullopt);
}

QString AccountDeletionViewModel::scheduledAtText() const
{
    return formatDate(m_request ? m_request->scheduledDeletionAt : std::nullopt);
}

QString AccountDeletionViewModel::deletionReason() const
{
    return m_request ? m_request->deletionReasonValue() : QString();
}

bool AccountDeletionViewModel::canCancel() const
{
    // A missing canCancel counts as no, since an empty optional doesn't equal true. The status
    // test adds that only a pending request can be withdrawn.
    return m_request && m_request->canCancel == std::optional<bool>(true)
        && status() == int(AccountDeletionStatus::pending);
}

QString AccountDeletionViewModel::formatDate(const std::optional<QDateTime> &date)
{
    if (!date || !date->isValid())
        return u"未知"_s;
    // date() keeps the offset the text was received with: no conversion to local time.
    const QDate day = date->date();
    // Month and day are padded to two digits: 5 March 2024 becomes 2024-03-05.
    return QString::number(day.year()) + u'-' + QString::number(day.month()).rightJustified(2, u'0') + u'-'
        + QString::number(day.day()).rightJustified(2, u'0');
}

// Returns the share of the period that has passed: 90 days left give 0, 60 give (90 - 60) / 90,
// about 0.33, and 0 give 1. A missing count is taken as 90 and so gives 0. Without the clamp, 100
// days left would give about -0.11.
double AccountDeletionViewModel::progressFor(std::optional<qint64> remainingDays)
{
    const double days = double(remainingDays.value_or(kGraceDays));
    // A count beyond the grace period, or below 0, would leave the bar's range.
    return std::clamp((double(kGraceDays) - days) / double(kGraceDays), 0.0, 1.0);
}

// Lowering the text first lets "PodcastUser" match the row "podcastuser"; true switches on the
// rows for a new request.
QString AccountDeletionViewModel::requestFailureText(const QString &error)
{
    return sharedFailure(error.toLower(), true).value_or(u"操作失败，请稍后重试"_s);
}

QString AccountDeletionViewModel::cancelFailureText(const QString &error)
{
    return sharedFailure(error.toLower(), false).value_or(u"取消删除失败，请稍后重试"_s);
}

QCoro::Task<> AccountDeletionViewModel::loadData()
{
    QPointer<AccountDeletionViewModel> self(this);
    m_loading = true;
    Q_EMIT changed();
    try {
        QCoro::Task<std::optional<AccountDeletionRequestBean>> status = m_repository.getDeletionStatus();
        std::optional<AccountDeletionRequestBean> request = co_await std::move(status);
        if (!self)
            co_return;
        m_request = std::move(request);
        // The preview feeds the form's warnings, so it is fetched only when no request exists.
        if (!m_request) {
            QCoro::Task<std::optional<DataDeletionPreviewBean>> preview = m_repository.getDeletionPreview();
            std::optional<DataDeletionPreviewBean> answer = co_await std::move(preview);
            if (!self)
                co_return;
            m_preview = std::move(answer);
        }
    } catch (...) {
        // A failure is logged without a toast. If only the preview failed, the status answer
        // stored before it stays.
        logPrint(u"加载数据失败: "_s + errorText(std::current_exception()));
    }
    // An exception can also arrive after the object has gone, so the pointer is tested again
    // before the loading flag is lowered.
    if (!self)
        co_return;
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> AccountDeletionViewModel::requestDeletion(QString password, QString reason)
{
    QPointer<AccountDeletionViewModel> self(this);
    QString failure;
    try {
        QCoro::Task<AccountDeletionRequestBean> request = m_repository.requestAccountDeletion(password, reason);
        AccountDeletionRequestBean answer = co_await std::move(request);
        if (!self)
            co_return;
        // An answer without an id doesn't count as a request: m_request stays as it was.
        if (answer.idValue().isEmpty()) {
            AppUtils::instance().showToast(u"提交删除请求失败，请稍后重试"_s);
            co_return;
        }
        AppUtils::instance().showToast(u"删除请求已提交，账户将在90天后删除"_s);
        // Storing the answer is what moves the getters to the new request, so no second status
        // query is needed.
        m_request = std::move(answer);
        Q_EMIT changed();
        co_return;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    logPrint(u"删除账户失败: "_s + failure);
    AppUtils::instance().showToast(requestFailureText(failure));
}

QCoro::Task<> AccountDeletionViewModel::cancelDeletion(QString password, QString reason)
{
    QPointer<AccountDeletionViewModel> self(this);
    QString failure;
    try {
        QCoro::Task<AccountDeletionRequestBean> request = m_repository.cancelAccountDeletion(password, reason);
        const AccountDeletionRequestBean answer = co_await std::move(request);
        if (!self)
            co_return;
        // Success is read from the returned status. A missing status, or one other than cancelled,
        // is reported as a failure and m_request is kept.
        if (answer.status != std::optional(AccountDeletionStatus::cancelled)) {
            AppUtils::instance().showToast(u"取消删除请求失败，请稍后重试"_s);
            co_return;
        }
        AppUtils::instance().showToast(u"删除请求已成功取消"_s);
        m_request.reset();
        // The form comes back only with its fresh warnings.
        QCoro::Task<std::optional<DataDeletionPreviewBean>> preview = m_repository.getDeletionPreview();
        std::optional<DataDeletionPreviewBean> fresh = co_await std::move(preview);
        if (!self)
            co_return;
        // The signal follows both changes, the cleared request and the new preview, so QML learns
        // of them together.
        m_preview = std::move(fresh);
        Q_EMIT changed();
        co_return;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    logPrint(u"取消删除失败: "_s + failure);
    AppUtils::instance().showToast(cancelFailureText(failure));
}

void AccountDeletionViewModel::confirmDeletion(const QString &password, const QString &reason)
{
    AppZone::spawn(confirmFlow(password, reason));
}

// The texts are taken by value because they are needed after the dialog closes, when the
// references given to confirmDeletion may no longer be valid.
QCoro::Task<> AccountDeletionViewModel::confirmFlow(QString password, QString reason)
{
    QPointer<AccountDeletionViewModel> self(this);
    QCoro::Task<QVariant> dialog = NavigateUtils::instance().showOverlay(kConfirmDialogQml);
    const QVariant answer = co_await std::move(dialog);
    // Only an explicit true goes on; false or no answer ends the flow without a request.
    if (!self || ConfirmDialogs::confirmation(answer) != std::optional<bool>(true))
        co_return;
    QCoro::Task<> request = requestDeletion(password, reason);
    co_await std::move(request);
}

void AccountDeletionViewModel::showCancelDialog()
{
    AppZone::spawn(cancelFlow());
}

QCoro::Task<> AccountDeletionViewModel::cancelFlow()
{
    QPointer<AccountDeletionViewModel> self(this);
    QCoro::Task<QVariant> dialog = NavigateUtils::instance().showOverlay(kCancelDialogQml);
    // An answer that isn't a map, such as an empty one, converts to an empty map and fails the
    // password test below.
    const QVariantMap answer = (co_await std::move(dialog)).toMap();
    // The dialog closes with the texts only after "确认取消" with a password.
    if (!self || !answer.contains(u"password"_s))
        co_return;
    // A missing reason becomes an empty string, so it doesn't stop the cancellation.
    QCoro::Task<> cancel =
        cancelDeletion(answer.value(u"password"_s).toString(), answer.value(u"reason"_s).toString());
    co_await std::move(cancel);
}
