/*
 * Sends the account requests (sign-in, registration, password and e-mail changes, profile edits,
 * account deletion) and converts each answer to a bean or a bool. Most methods describe the call
 * with accountCall(), build a RepoRequest and hand both to Repo::fetch() with a function that
 * converts the answer. Requesting and cancelling a deletion call AppNet directly instead, because
 * they pick the error text out of the server's answer themselves; they must therefore show and
 * hide the loader on their own. The methods are coroutines and keep no state in the repository;
 * editUserIcon() is the one that also stores the profile it receives.
 */
#include "repository/AccountRepository.h"

#include "base/LogUtils.h"
#include "bean/JsonReader.h"
#include "net/AppNet.h"
#include "repository/RepositorySupport.h"
#include "utils/AppUtils.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

// Paths only, without scheme or host. kMineInfoPath is also printed in the log line of
// queryMeInfoResult().
const QString AccountRepository::kLoginPath = u"/api/podcast-management/account/login-by-name"_s;
const QString AccountRepository::kRegisterCodePath = u"/api/podcast-management/account/send-register-code"_s;
const QString AccountRepository::kRegisterPath = u"/api/podcast-management/account/register"_s;
const QString AccountRepository::kCheckNamePath = u"/api/podcast-management/account/check-name-exist"_s;
const QString AccountRepository::kResetCodePath = u"/api/podcast-management/account/send-password-reset-code"_s;
const QString AccountRepository::kResetPasswordPath = u"/api/podcast-management/account/reset-password"_s;
const QString AccountRepository::kChangeEmailCodePath = u"/api/podcast-management/account/send-change-email-code"_s;
const QString AccountRepository::kChangeEmailPath = u"/api/podcast-management/account/change-email"_s;
const QString AccountRepository::kMineInfoPath = u"/api/podcast-management/account/get-mine-info"_s;
const QString AccountRepository::kGenderPath = u"/api/podcast-management/account/change-gender"_s;
const QString AccountRepository::kAgeRangePath = u"/api/podcast-management/account/change-age-range"_s;
const QString AccountRepository::kAvatarPath = u"/api/podcast-management/account/change-avatar"_s;
const QString AccountRepository::kDeletionRequestPath = u"/api/podcast-management/account-deletion/request"_s;
const QString AccountRepository::kDeletionStatusPath = u"/api/podcast-management/account-deletion/status"_s;
const QString AccountRepository::kDeletionCancelPath = u"/api/podcast-management/account-deletion/cancel"_s;
const QString AccountRepository::kDeletionPreviewPath = u"/api/podcast-management/account-deletion/preview"_s;

namespace {

const QString kAccountRepository = u"AccountRepository"_s;

// The method name labels the call, and requestAccountDeletion() and cancelAccountDeletion() also
// pass it to the error log. Leaving out the loader gives the general loading one; std::nullopt
// gives none, as the profile query and the two deletion lookups do.
RepoCall accountCall(const QString &method, std::optional<LoaderSpec> loader = RepoLoader::dataLoading())
{
    return RepoCall{kAccountRepository, method, std::move(loader), false};
}

// The JSON text of a map, the form some endpoints are sent.
JsonText jsonTextOf(const QVariantMap &map)
{
    return JsonText{QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact)};
}

// A JSON object text whose keys keep the given order.
JsonText orderedJson(std::initializer_list<std::pair<QString, QJsonValue>> members)
{
    // QJsonObject sorts its keys, so the text is put together by hand. Each pair is encoded as a
    // two-element array, which leaves the quoting and escaping of key and value to Qt.
    QByteArray text = "{";
    for (const auto &[key, value] : members) {
        // Only the opening brace is there before the first member, so no comma is written ahead of
        // it.
        if (text.size() > 1)
            text += ',';
        const QByteArray pair = QJsonDocument(QJsonArray{key, value}).toJson(QJsonDocument::Compact);
        // "[\"key\",value]" -> "\"key\":value"
        const QByteArray inner = pair.mid(1, pair.size() - 2);
        // The separating comma is found from the length of the encoded key, not by searching,
        // since a key may contain a comma itself. For key a and value true, inner is "a",true and
        // ["a"] has 5 bytes, so comma is 3: the left part is "a", the rest after the comma is
        // true, and "a":true is appended.
        const qsizetype comma = QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact).size() - 2;
        text += inner.left(comma) + ':' + inner.mid(comma + 1);
    }
    return JsonText{text + '}'};
}

// A successful answer without a value gives a default profile, which has no id; editUserIcon()
// relies on that to tell it from a real one. A text answer is not absent and goes on to the
// conversion.
UserInfoBean profileOrEmpty(const NetResult &answer)
{
    if (answer.isAbsent())
        return {};
    return Repo::object<UserInfoBean>(answer);
}

// A missing key, null, a number or an object all give nullopt, so callers can try the next key. An
// empty string does count as found.
std::optional<QString> textMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

} // namespace

QCoro::Task<UserBean> AccountRepository::loginApp(QVariantMap params)
{
    co_return co_await Repo::fetch<UserBean>(accountCall(u"loginApp"_s, RepoLoader::loggingIn()),
                                             RepoRequest::post(kLoginPath, jsonTextOf(params)),
                                             &Repo::object<UserBean>);
}

// The parameters are taken by value: a coroutine keeps such copies in its own frame, whereas a
// reference could dangle once the caller has moved on.
QCoro::Task<UserBean> AccountRepository::registerAccount(QString name, QString email, QString password, QString code)
{
    const QJsonObject body{{u"name"_s, name}, {u"email"_s, email}, {u"password"_s, password}, {u"code"_s, code}};
    co_return co_await Repo::fetch<UserBean>(accountCall(u"registerAccount"_s), RepoRequest::post(kRegisterPath, body),
                                             &Repo::object<UserBean>);
}

QCoro::Task<VerificationBean> AccountRepository::sendRegisterVerificationCodeToEmail(QString email)
{
    // Parameters are built before the co_await: GCC 12 cannot keep an
    // initializer list alive across a suspension.
    const QueryParams params{{u"email"_s, email}};
    co_return co_await Repo::fetch<VerificationBean>(accountCall(u"sendRegisterVerificationCodeToEmail"_s),
                                                     RepoRequest::get(kRegisterCodePath, params),
                                                     &Repo::object<VerificationBean>);
}

QCoro::Task<AccountExistBean> AccountRepository::checkUserAccountExist(QString name)
{
    const QueryParams params{{u"name"_s, name}};
    co_return co_await Repo::fetch<AccountExistBean>(accountCall(u"checkUserAccountExist"_s),
                                                     RepoRequest::get(kCheckNamePath, params),
                                                     &Repo::object<AccountExistBean>);
}

QCoro::Task<VerificationBean> AccountRepository::findPwdSendVerificationToEmail(QString name, QString email)
{
    const QueryParams params{{u"name"_s, name}, {u"email"_s, email}};
    co_return co_await Repo::fetch<VerificationBean>(accountCall(u"findPwdSendVerificationToEmail"_s),
                                                     RepoRequest::get(kResetCodePath, params),
                                                     &Repo::object<VerificationBean>);
}

// All four parameters are QStrings, and code comes before password here while registerAccount()
// takes password before code. Swapped arguments would still compile.
QCoro::Task<ResultBean> AccountRepository::resetPwdForAccount(QString name, QString email, QString code,
                                                              QString password)
{
    const QJsonObject body{{u"name"_s, name}, {u"email"_s, email}, {u"password"_s, password}, {u"code"_s, code}};
    co_return co_await Repo::fetch<ResultBean>(accountCall(u"resetPwdForAccount"_s),
                                               RepoRequest::post(kResetPasswordPath, body), &Repo::object<ResultBean>);
}

QCoro::Task<bool> AccountRepository::sendVerificationCodeByChangeEmailAddress(QString email)
{
    const QueryParams params{{u"email"_s, email}};
    co_return co_await Repo::fetch<bool>(
        accountCall(u"sendVerificationCodeByChangeEmailAddress"_s), RepoRequest::get(kChangeEmailCodePath, params),
        [](const NetResult &answer) {
            // Only an empty text counts as "not sent"; the content is not read.
            const QJsonValue value = answer.json();
            // An absent answer reads as Undefined, which is not a string, so an empty body counts
            // as sent. Only the JSON body "" gives false.
            return !(value.isString() && value.toString().isEmpty());
        });
}

QCoro::Task<bool> AccountRepository::changeEmailAddress(QVariantMap params)
{
    co_return co_await Repo::fetch<bool>(
        accountCall(u"changeEmailAddress"_s), RepoRequest::post(kChangeEmailPath, QJsonObject::fromVariantMap(params)),
        [](const NetResult &answer) {
            // No answer at all reads as Undefined and is refused like any other value that is not
            // an object.
            const QJsonValue value = answer.json();
            if (!value.isObject())
                throw JsonTypeError("ResultBean"_L1, "object"_L1, value.type());
            // A missing succeed also reads as Undefined and throws. A false from the server is
            // thus a normal result, while an answer of the wrong shape is an exception.
            const QJsonValue succeed = value.toObject().value(u"succeed"_s);
            if (!succeed.isBool())
                throw JsonTypeError("ResultBean"_L1, u"succeed", "a boolean"_L1, succeed.type());
            return succeed.toBool();
        });
}

QString AccountRepository::maskedProfileText(const QJsonValue &answer)
{
    // Works on a copy, so the answer itself keeps its real values for the conversion.
    // {"email":"x","phoneNumber":null,"id":7} becomes {"email":"***","id":7,"phoneNumber":null}: a
    // null or missing entry stays as it is, which lets the log show that there was no value.
    QJsonValue masked = answer;
    if (answer.isObject()) {
        QJsonObject object = answer.toObject();
        for (const QString &key : {u"email"_s, u"phoneNumber"_s}) {
            if (object.contains(key) && !object.value(key).isNull())
                object.insert(key, u"***"_s);
        }
        masked = object;
    }
    if (masked.isObject())
        return QString::fromUtf8(QJsonDocument(masked.toObject()).toJson(QJsonDocument::Compact));
    if (masked.isArray())
        return QString::fromUtf8(QJsonDocument(masked.toArray()).toJson(QJsonDocument::Compact));
    // QJsonDocument holds only an object or an array, so a bare value is turned into text through
    // QVariant; Undefined gives an empty string.
    return masked.toVariant().toString();
}

QCoro::Task<UserInfoBean> AccountRepository::queryMeInfo(RequestOptions options)
{
    // Shares the request with queryMeInfoResult(), so a change to the path, the logging or the
    // conversion there applies to both.
    co_return co_await Repo::valueOf(queryMeInfoResult(std::move(options)));
}

QCoro::Task<RepoResult<UserInfoBean>> AccountRepository::queryMeInfoResult(RequestOptions options)
{
    co_return co_await Repo::fetchResult<UserInfoBean>(accountCall(u"queryMeInfo"_s, std::nullopt),
                                                       RepoRequest::get(kMineInfoPath, {}, std::move(options)),
                                                       [](const NetResult &answer) {
                                                           // Returns before the log line, so an empty answer
                                                           // prints nothing and yields a profile without id.
                                                           if (answer.isAbsent())
                                                               return UserInfoBean{};
                                                           Repo::requireJson(answer);
                                                           // Only the printed text is masked; the bean below is
                                                           // read from the unmasked answer.
                                                           logPrint(u"Response from "_s + kMineInfoPath + u": "_s
                                                                    + maskedProfileText(answer.json()));
                                                           return Repo::object<UserInfoBean>(answer);
                                                       });
}

QCoro::Task<UserInfoBean> AccountRepository::changeUserGender(QVariantMap params)
{
    // The map is sent as JSON text, and an answer without a body gives an empty profile. Callers
    // should look at the id before they replace data they already hold.
    co_return co_await Repo::fetch<UserInfoBean>(accountCall(u"changeUserGender"_s),
                                                 RepoRequest::post(kGenderPath, jsonTextOf(params)), &profileOrEmpty);
}

QCoro::Task<UserInfoBean> AccountRepository::editUserAgeRange(QVariantMap params)
{
    co_return co_await Repo::fetch<UserInfoBean>(accountCall(u"editUserAgeRange"_s),
                                                 RepoRequest::post(kAgeRangePath, jsonTextOf(params)), &profileOrEmpty);
}

QCoro::Task<UserInfoBean> AccountRepository::editUserIcon(QVariantMap params)
{
    co_return co_await Repo::fetch<UserInfoBean>(
        accountCall(u"editUserIcon"_s), RepoRequest::post(kAvatarPath, jsonTextOf(params)), [](const NetResult &answer) {
            // The check and the save run inside the conversion, so the profile is already stored
            // when the caller resumes.
            const UserInfoBean profile = profileOrEmpty(answer);
            // Stored before the loader goes away, as the profile page expects;
            // a profile without id (no answer) never replaces the stored one.
            if (profile.id)
                AppUtils::instance().saveUserInfoToLocal(profile);
            return profile;
        });
}

QString AccountRepository::requestDeletionErrorMessage(const NetError &error)
{
    // This text doubles as the mark for "nothing better found" and is compared again at the end. A
    // JSON body that is neither an object nor a string, such as 5 or null, leaves it in place.
    QString message = u"请求失败"_s;
    const std::optional<QJsonValue> body = parseJsonValue(error.body);
    if (body && body->isObject()) {
        const QJsonObject object = body->toObject();
        std::optional<QString> found;
        // The message nested in an "error" object wins over the top-level keys.
        const QJsonValue inner = object.value(u"error"_s);
        if (inner.isObject())
            found = textMember(inner.toObject(), u"message"_s);
        // The order is the priority, and the first string found is kept. With
        // {"error":{"code":1},"title":"T"} the nested object has no message and "error" itself is
        // not a string, so the result is T.
        for (const QString &key : {u"message"_s, u"error"_s, u"detail"_s, u"title"_s}) {
            if (!found)
                found = textMember(object, key);
        }
        if (found)
            message = *found;
    } else if (body && body->isString()) {
        message = body->toString();
    } else if (!body && !error.body.isEmpty()) {
        // A body that is not JSON is shown word for word.
        message = QString::fromUtf8(error.body);
    }
    // With no usable text in the body, the transport's own message is used, then a fixed one. A
    // server that sends exactly the placeholder text ends up here too.
    if (message == u"请求失败"_s)
        message = error.message.isEmpty() ? u"网络请求失败"_s : error.message;
    return message;
}

QString AccountRepository::cancelDeletionErrorMessage(const NetError &error)
{
    // Looks in fewer places than requestDeletionErrorMessage(): the nested message, then the
    // top-level one. Plain text, bare JSON strings and the other keys are ignored in favour of the
    // transport's message.
    const std::optional<QJsonValue> body = parseJsonValue(error.body);
    if (body && body->isObject()) {
        const QJsonObject object = body->toObject();
        const QJsonValue inner = object.value(u"error"_s);
        if (inner.isObject()) {
            if (const auto message = textMember(inner.toObject(), u"message"_s))
                return *message;
        }
        if (const auto message = textMember(object, u"message"_s))
            return *message;
    }
    return error.message.isEmpty() ? u"请求失败"_s : error.message;
}

QCoro::Task<AccountDeletionRequestBean> AccountRepository::requestAccountDeletion(QString passwordConfirmation,
                                                                                  QString deletionReason)
{
    const RepoCall c = accountCall(u"requestAccountDeletion"_s, RepoLoader::submittingDeletion());
    // Sent as ordered text: a QJsonObject would put acceptTerms first and passwordConfirmation
    // last.
    const JsonText body = orderedJson({{u"passwordConfirmation"_s, passwordConfirmation},
                                       {u"deletionReason"_s, deletionReason},
                                       {u"confirmDeletion"_s, true},
                                       {u"acceptTerms"_s, true}});
    Repo::showLoader(c.loader);
    // Collects the failure text from every branch below; empty means that nothing has failed so
    // far.
    QString message;
    try {
        // A default NetResult is not ok(). If the request throws and the server's message turns
        // out to be an empty string, the check after the inner try therefore still fills in the
        // fixed text, and the empty answer is never converted.
        NetResult answer;
        try {
            answer = co_await AppNet::instance().post(kDeletionRequestPath, body);
        } catch (const TransportException &e) {
            AppUtils::instance().printErrByRepository(c.repository, c.method, e.error());
            message = requestDeletionErrorMessage(e.error());
        }
        // A request can also fail without throwing, by returning a failed result. A message
        // already taken from the exception is kept.
        if (message.isEmpty() && !answer.ok())
            message = answer.failure().message.value_or(u"网络请求失败"_s);
        if (message.isEmpty()) {
            // The conversion may throw; the outer catch then turns that into a message, so the
            // caller gets an AppError for a malformed answer as well.
            AccountDeletionRequestBean bean = Repo::object<AccountDeletionRequestBean>(answer);
            Repo::hideLoader(c.loader);
            co_return bean;
        }
    } catch (...) {
        // Any other failure (an answer of another shape) raises with its own text.
        message = describeException(std::current_exception());
    }
    // Reached only after a failure, as success returns above. The throw stands outside the try
    // block, otherwise the catch-all would swallow it.
    Repo::hideLoader(c.loader);
    throw AppError(message);
}

QCoro::Task<AccountDeletionRequestBean> AccountRepository::cancelAccountDeletion(QString passwordConfirmation,
                                                                                 QString cancellationReason)
{
    const RepoCall c = accountCall(u"cancelAccountDeletion"_s, RepoLoader::cancellingDeletion());
    const QJsonObject body{{u"passwordConfirmation"_s, passwordConfirmation},
                           {u"cancellationReason"_s, cancellationReason}};
    Repo::showLoader(c.loader);
    // Declared outside the try block because it is checked and converted after it.
    NetResult answer;
    try {
        answer = co_await AppNet::instance().post(kDeletionCancelPath, body);
    } catch (const TransportException &e) {
        AppUtils::instance().printErrByRepository(c.repository, c.method, e.error());
        // Hidden before the throw, so the loader is gone by the time the caller handles the error.
        Repo::hideLoader(c.loader);
        throw AppError(cancelDeletionErrorMessage(e.error()));
    }
    // Covers a failure that is returned instead of thrown; there is no NetError body to search
    // here, only the optional message.
    if (!answer.ok()) {
        Repo::hideLoader(c.loader);
        throw AppError(answer.failure().message.value_or(u"请求失败"_s));
    }
    // Any other exception propagates; the loader then hides itself.
    AccountDeletionRequestBean bean = Repo::object<AccountDeletionRequestBean>(answer);
    Repo::hideLoader(c.loader);
    co_return bean;
}

QCoro::Task<std::optional<AccountDeletionRequestBean>> AccountRepository::getDeletionStatus()
{
    co_return co_await Repo::fetch<std::optional<AccountDeletionRequestBean>>(
        accountCall(u"getDeletionStatus"_s, std::nullopt), RepoRequest::get(kDeletionStatusPath),
        [](const NetResult &answer) -> std::optional<AccountDeletionRequestBean> {
            // An empty or JSON null answer gives nullopt, which callers can tell apart from a bean
            // whose fields are unset.
            if (answer.isAbsent())
                return std::nullopt;
            return Repo::object<AccountDeletionRequestBean>(answer);
        });
}

QCoro::Task<std::optional<DataDeletionPreviewBean>> AccountRepository::getDeletionPreview()
{
    co_return co_await Repo::fetch<std::optional<DataDeletionPreviewBean>>(
        accountCall(u"getDeletionPreview"_s, std::nullopt), RepoRequest::get(kDeletionPreviewPath),
        [](const NetResult &answer) -> std::optional<DataDeletionPreviewBean> {
            // Without this check an absent answer would reach the object conversion as Undefined;
            // nullopt reports it as "no preview" instead.
            if (answer.isAbsent())
                return std::nullopt;
            return Repo::object<DataDeletionPreviewBean>(answer);
        });
}
