#pragma once

#include "bean/AccountBeans.h"
#include "net/NetBody.h"
#include "net/NetResponse.h"
#include "repository/RepositorySupport.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>
#include <optional>

// The account endpoints: sign-in, registration, e-mail codes, password reset,
// e-mail change, the profile and account deletion. Stateless; create one when
// needed. A failed request gives the method's empty result (the REST client
// has shown its toast), except the two deletion calls, which raise AppError.
class AccountRepository
{
public:
    static const QString kLoginPath;
    static const QString kRegisterCodePath;
    static const QString kRegisterPath;
    static const QString kCheckNamePath;
    static const QString kResetCodePath;
    static const QString kResetPasswordPath;
    static const QString kChangeEmailCodePath;
    static const QString kChangeEmailPath;
    static const QString kMineInfoPath;
    static const QString kGenderPath;
    static const QString kAgeRangePath;
    static const QString kAvatarPath;
    static const QString kDeletionRequestPath;
    static const QString kDeletionStatusPath;
    static const QString kDeletionCancelPath;
    static const QString kDeletionPreviewPath;

    // {"name", "password"}; the caller signs in when podcastUser is present.
    QCoro::Task<UserBean> loginApp(QVariantMap params);
    QCoro::Task<UserBean> registerAccount(QString name, QString email, QString password, QString code);
    QCoro::Task<VerificationBean> sendRegisterVerificationCodeToEmail(QString email);
    QCoro::Task<AccountExistBean> checkUserAccountExist(QString name);
    QCoro::Task<VerificationBean> findPwdSendVerificationToEmail(QString name, QString email);
    QCoro::Task<ResultBean> resetPwdForAccount(QString name, QString email, QString code, QString password);
    // True unless the answer is an empty text (or the request failed).
    QCoro::Task<bool> sendVerificationCodeByChangeEmailAddress(QString email);
    // {"email", "code"}: the answer's "succeed", which must be there.
    QCoro::Task<bool> changeEmailAddress(QVariantMap params);
    // `options` lets a load the app makes by itself keep a 401 from opening
    // the login page.
    QCoro::Task<UserInfoBean> queryMeInfo(RequestOptions options = {});
    // The same, telling a failed request (and its status) from an answer; an
    // answer that is not JSON is a failure.
    QCoro::Task<RepoResult<UserInfoBean>> queryMeInfoResult(RequestOptions options = {});
    QCoro::Task<UserInfoBean> changeUserGender(QVariantMap params);
    QCoro::Task<UserInfoBean> editUserAgeRange(QVariantMap params);
    // Also stores the returned profile in the preferences.
    QCoro::Task<UserInfoBean> editUserIcon(QVariantMap params);
    QCoro::Task<AccountDeletionRequestBean> requestAccountDeletion(QString passwordConfirmation, QString deletionReason);
    QCoro::Task<AccountDeletionRequestBean> cancelAccountDeletion(QString passwordConfirmation,
                                                                  QString cancellationReason);
    // Absent when there is no open request, or on failure.
    QCoro::Task<std::optional<AccountDeletionRequestBean>> getDeletionStatus();
    QCoro::Task<std::optional<DataDeletionPreviewBean>> getDeletionPreview();

    // The message a deletion request raises with for a transport exception.
    static QString requestDeletionErrorMessage(const NetError &error);
    // The same for a cancellation.
    static QString cancelDeletionErrorMessage(const NetError &error);
    // The profile answer as logged: "email" and "phoneNumber" masked.
    static QString maskedProfileText(const QJsonValue &answer);
};
