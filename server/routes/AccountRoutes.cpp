// A01-A12: sign-in, registration, e-mail codes, password reset, e-mail change
// and the profile of the signed-in user.

#include "AccountCodes.h"
#include "Json.h"
#include "RouteRegistry.h"
#include "auth/Auth.h"
#include "auth/Crypto.h"
#include "core/ApiError.h"
#include "core/Clock.h"
#include "core/Http.h"
#include "shapes/Shapes.h"
#include "store/Db.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <httplib.h>

namespace standin {

namespace {

const QString kInvalidCredentials = QStringLiteral("用户名或密码错误");

// The app's own pattern, so that what the forms accept the server accepts.
bool isEmail(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"));
    return pattern.match(text).hasMatch();
}

// Used by the routes that send a code. They take the address from the query string, while
// registration, password reset and e-mail change read it from the JSON body.
QString requireEmailQuery(const httplib::Request &req)
{
    const QString email = requireQuery(req, QStringLiteral("email"));
    if (!isEmail(email))
        throwValidation(QStringLiteral("邮箱格式不正确"));
    return email;
}

// Blanks are kept as sent: the client does not trim, and neither does the server.
QString requiredText(const QJsonObject &body, const QString &name, int maxLength, const QString &label)
{
    // A missing member becomes an empty string and gets the same "must not be empty" answer as an
    // empty one. Text made only of blanks passes this check.
    const QString value = memberText(body, name).value_or(QString());
    if (value.isEmpty())
        throwValidation(label + QStringLiteral("不能为空"));
    // size() counts UTF-16 units, so a character outside the basic plane counts as two. With a
    // maximum of 32, a name of 32 units passes and one of 33 is refused.
    if (value.size() > maxLength)
        throwValidation(label + QStringLiteral("长度不能超过 %1").arg(maxLength));
    return value;
}

// Compares addresses without regard to case. A signed-in caller passes their own id as
// exceptUserId, so their own row does not block them, for example when they change only the
// capitals of their address. Registration passes nothing, and "-" then stands in as an id that
// excludes no row.
bool emailTaken(const QString &email, const QString &exceptUserId = {})
{
    // An empty QString binds as NULL, and "id <> NULL" is never true.
    return count(QStringLiteral("SELECT COUNT(*) FROM users WHERE lower(email) = lower(?) AND id <> ?"),
                 {email, exceptUserId.isEmpty() ? QStringLiteral("-") : exceptUserId})
        > 0;
}

void sendSucceed(httplib::Response &res)
{
    sendJson(res, QJsonObject{{QStringLiteral("succeed"), true}});
}

// Login and registration share this answer. The session must exist beforehand, because the token
// is passed in and not created here.
void sendUser(httplib::Response &res, const QString &userId, const QString &token)
{
    sendJson(res, QJsonObject{{QStringLiteral("accessToken"), token},
                              {QStringLiteral("podcastUser"), shapes::userInfo(userId)}});
}

// A01
void loginByName(const httplib::Request &req, httplib::Response &res)
{
    // Missing members are turned into empty strings, so absent and empty credentials end in the
    // same validation error before the database is asked.
    const QJsonObject body = jsonBody(req);
    const QString name = memberText(body, QStringLiteral("name")).value_or(QString());
    const QString password = memberText(body, QStringLiteral("password")).value_or(QString());
    if (name.isEmpty() || password.isEmpty())
        throwValidation(QStringLiteral("用户名和密码不能为空"));
    // The columns are read by position below: 0 is the id, 1 the hash, 2 the salt, 3 the
    // iterations and 4 the support flag. A change to the SELECT list must be carried over to those
    // numbers. In the condition that follows, q.next() has to come first, because values can be
    // read only once the query stands on a row.
    QSqlQuery q = exec(QStringLiteral("SELECT id, password_hash, password_salt, password_iterations, is_support "
                                      "FROM users WHERE name = ?"),
                       {name});
    // One answer for an unknown name, a wrong password and an account that
    // cannot sign in, so names cannot be probed.
    if (!q.next() || q.value(4).toInt() != 0 || q.value(1).toString().isEmpty()
        || !verifyPassword(password, q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()))
        throwError(400, QStringLiteral("InvalidCredentials"), kInvalidCredentials);
    const QString userId = q.value(0).toString();
    sendUser(res, userId, createSession(userId));
}

// A02
void sendRegisterCode(const httplib::Request &req, httplib::Response &res)
{
    const QString email = requireEmailQuery(req);
    // The address is tested before a code is requested, and registerAccount tests it again, since
    // someone else may register it between the two requests.
    if (emailTaken(email))
        throwValidation(QStringLiteral("该邮箱已注册"));
    // There is no account yet, so the code is tied to the address with an empty user id.
    // registerAccount passes the same empty id to consume.
    codes::send(codes::Register, email, {}, true);
    sendSucceed(res);
}

// A03
void registerAccount(const httplib::Request &req, httplib::Response &res)
{
    const QJsonObject body = jsonBody(req);
    // The limits are 32 for the name and 64 for the password. Both are checked before anything is
    // looked up, so a malformed request does not reach the code check.
    const QString name = requiredText(body, QStringLiteral("name"), 32, QStringLiteral("用户名"));
    const QString email = memberText(body, QStringLiteral("email")).value_or(QString());
    const QString password = requiredText(body, QStringLiteral("password"), 64, QStringLiteral("密码"));
    const QString code = memberText(body, QStringLiteral("code")).value_or(QString());
    if (!isEmail(email))
        throwValidation(QStringLiteral("邮箱格式不正确"));

    // Both uniqueness checks come before the code is consumed, so a taken name or address is
    // reported without touching the code and the user can try again with another name.
    if (count(QStringLiteral("SELECT COUNT(*) FROM users WHERE name = ?"), {name}) > 0)
        throwValidation(QStringLiteral("用户名已存在"));
    if (emailTaken(email))
        throwValidation(QStringLiteral("该邮箱已注册"));
    // The code check keeps its own attempt count, so it commits on its own.
    codes::consume(codes::Register, email, code, {});
    // Opened only after the code has passed. From here on the user row and the first session are
    // written as one unit.
    Transaction transaction;
    const QString userId = newRowId();
    const PasswordHash hash = hashPassword(password);
    // The upper bound of bounded() is exclusive, so the number runs from 10000000 to 99999998 and
    // has eight digits throughout.
    const QString displayId = QStringLiteral("HY%1").arg(QRandomGenerator::system()->bounded(10000000, 99999999));
    // The name is bound twice because the nickname starts out equal to it. identity_user_id gets
    // an id of its own, separate from the user's id. The ten values must stay in the order of the
    // ten columns.
    exec(QStringLiteral("INSERT INTO users (id, name, nickname, display_id, email, password_hash, password_salt, "
                        "password_iterations, identity_user_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {userId, name, name, displayId, email, hash.hash, hash.salt, hash.iterations, newRowId(), nowIso()});
    // Created inside the transaction, so an account and its first session are committed together.
    // The answer goes out only after the commit and so never carries a token for an account that
    // was not stored.
    const QString token = createSession(userId);
    transaction.commit();
    sendUser(res, userId, token);
}

// A04
void checkNameExist(const httplib::Request &req, httplib::Response &res)
{
    const QString name = requireQuery(req, QStringLiteral("name"));
    // The same exact, case-sensitive-as-stored comparison that registerAccount makes, so the form
    // and the registration agree. The answer can be outdated by the time of registration, which is
    // why the check is repeated there.
    const bool exist = count(QStringLiteral("SELECT COUNT(*) FROM users WHERE name = ?"), {name}) > 0;
    sendJson(res, QJsonObject{{QStringLiteral("exist"), exist}});
}

// A05: the same answer whether or not name and address belong together.
void sendPasswordResetCode(const httplib::Request &req, httplib::Response &res)
{
    const QString name = requireQuery(req, QStringLiteral("name"));
    const QString email = requireEmailQuery(req);
    // The name must match as it stands, the address without regard to case. The support flag is
    // part of the condition, so a support account is treated like a pair that matches nothing.
    const QString userId = scalar(QStringLiteral("SELECT id FROM users WHERE name = ? AND lower(email) = lower(?) "
                                                 "AND is_support = 0"),
                                  {name, email})
                               .toString();
    // Send is called in both cases. With no match the user id is empty and the last argument is
    // false, and the caller still gets the ordinary success answer.
    codes::send(codes::Reset, email, userId, !userId.isEmpty());
    sendSucceed(res);
}

// A06
void resetPassword(const httplib::Request &req, httplib::Response &res)
{
    const QJsonObject body = jsonBody(req);
    const QString name = memberText(body, QStringLiteral("name")).value_or(QString());
    const QString email = memberText(body, QStringLiteral("email")).value_or(QString());
    // Checked before the code is consumed, so a password that is empty or longer than 64 is
    // refused while the code is still unused.
    const QString password = requiredText(body, QStringLiteral("password"), 64, QStringLiteral("密码"));
    const QString code = memberText(body, QStringLiteral("code")).value_or(QString());
    const QString userId = scalar(QStringLiteral("SELECT id FROM users WHERE name = ? AND lower(email) = lower(?)"),
                                  {name, email})
                               .toString();
    // A code sent for an address that matched no account has no user and never passes.
    codes::consume(codes::Reset, email, code, userId.isEmpty() ? QStringLiteral("-") : userId);
    // The new password and the end of the old sessions are committed together, so neither takes
    // effect without the other.
    Transaction transaction;
    // Hash, salt and iteration count belong to one result. loginByName hands all three to
    // verifyPassword, so updating one column without the others would make the password unusable.
    const PasswordHash hash = hashPassword(password);
    exec(QStringLiteral("UPDATE users SET password_hash = ?, password_salt = ?, password_iterations = ? WHERE id = ?"),
         {hash.hash, hash.salt, hash.iterations, userId});
    // No new session is created here: the answer holds no token, and the user signs in again
    // through loginByName.
    revokeSessions(userId);
    transaction.commit();
    sendSucceed(res);
}

// A07
void sendChangeEmailCode(const httplib::Request &req, httplib::Response &res)
{
    const QString userId = requireUser(req);
    const QString email = requireEmailQuery(req);
    // The caller's own row is left out, so asking for a code for the address they already have is
    // not refused as taken.
    if (emailTaken(email, userId))
        throwValidation(QStringLiteral("该邮箱已被使用"));
    // The code is tied to the new address and to the signed-in user. changeEmail must consume it
    // with the same pair.
    codes::send(codes::ChangeEmail, email, userId, true);
    sendSucceed(res);
}

// A08
void changeEmail(const httplib::Request &req, httplib::Response &res)
{
    const QString userId = requireUser(req);
    const QJsonObject body = jsonBody(req);
    const QString email = memberText(body, QStringLiteral("email")).value_or(QString());
    const QString code = memberText(body, QStringLiteral("code")).value_or(QString());
    if (!isEmail(email))
        throwValidation(QStringLiteral("邮箱格式不正确"));
    codes::consume(codes::ChangeEmail, email, code, userId);
    Transaction transaction;
    // Repeated although sendChangeEmailCode has already checked, because another account may have
    // taken the address while the code was on its way. It runs inside the transaction, next to the
    // update that depends on it.
    if (emailTaken(email, userId))
        throwValidation(QStringLiteral("该邮箱已被使用"));
    exec(QStringLiteral("UPDATE users SET email = ? WHERE id = ?"), {email, userId});
    transaction.commit();
    sendSucceed(res);
}

// A09
void mineInfo(const httplib::Request &req, httplib::Response &res)
{
    sendJson(res, shapes::userInfo(requireUser(req)));
}

// A10, A11: an integer member within its range.
void changeRanged(const httplib::Request &req, httplib::Response &res, const QString &member, const char *column,
                  int max)
{
    // Here member is the JSON name and column the database name, which differ for ageRange and
    // age_range. The column goes into the SQL text, since a placeholder cannot stand for a column
    // name, so it must come from a literal as it does in installAccountRoutes. The value itself is
    // bound.
    const QString userId = requireUser(req);
    const std::optional<qint64> value = memberInt(jsonBody(req), member);
    // Both ends are allowed: with max 2 the values 0, 1 and 2 pass, and 3 or -1 is refused. A
    // missing member is refused in the same way. In the message the second arg() fills %2, which
    // is the lowest marker left once %1 is replaced.
    if (!value || *value < 0 || *value > max)
        throwValidation(QStringLiteral("%1 必须在 0 到 %2 之间").arg(member).arg(max));
    exec(QStringLiteral("UPDATE users SET %1 = ? WHERE id = ?").arg(QLatin1StringView(column)), {*value, userId});
    sendJson(res, shapes::userInfo(userId));
}

// A12: only a picture the user uploaded.
void changeAvatar(const httplib::Request &req, httplib::Response &res)
{
    const QString userId = requireUser(req);
    const QString resourceId = normalisedUuid(memberText(jsonBody(req), QStringLiteral("avatarResourceId")).value_or(QString()));
    // An unknown id and an id owned by someone else get the same answer, so the caller does not
    // learn whether another user's resource exists.
    if (resourceId.isEmpty()
        || count(QStringLiteral("SELECT COUNT(*) FROM resources WHERE id = ? AND owner_id = ?"), {resourceId, userId}) == 0)
        throwValidation(QStringLiteral("资源不存在"));
    exec(QStringLiteral("UPDATE users SET avatar_resource_id = ? WHERE id = ?"), {resourceId, userId});
    sendJson(res, shapes::userInfo(userId));
}

void installAccountRoutes(RouteContext &context)
{
    // Puts the shared "account/" prefix in front, so the table below lists only the last part of
    // each path.
    const auto path = [](const char *p) { return apiPath(QStringLiteral("account/") + QLatin1StringView(p)); };
    addRoute(context, Method::Post, path("login-by-name"), &loginByName);
    addRoute(context, Method::Get, path("send-register-code"), &sendRegisterCode);
    addRoute(context, Method::Post, path("register"), &registerAccount);
    addRoute(context, Method::Get, path("check-name-exist"), &checkNameExist);
    addRoute(context, Method::Get, path("send-password-reset-code"), &sendPasswordResetCode);
    addRoute(context, Method::Post, path("reset-password"), &resetPassword);
    addRoute(context, Method::Get, path("send-change-email-code"), &sendChangeEmailCode);
    addRoute(context, Method::Post, path("change-email"), &changeEmail);
    addRoute(context, Method::Get, path("get-mine-info"), &mineInfo);
    // A handler takes just a request and a response, so this lambda and the one for the age range
    // supply the member, column and upper bound that changeRanged needs.
    addRoute(context, Method::Post, path("change-gender"), [](const httplib::Request &req, httplib::Response &res) {
        changeRanged(req, res, QStringLiteral("gender"), "gender", 2);
    });
    addRoute(context, Method::Post, path("change-age-range"), [](const httplib::Request &req, httplib::Response &res) {
        changeRanged(req, res, QStringLiteral("ageRange"), "age_range", 10);
    });
    addRoute(context, Method::Post, path("change-avatar"), &changeAvatar);
}

// Nothing reads this constant. It exists so that its initialiser runs at program start and
// registers the installer; removing it as unused would remove the account routes.
const bool accountRegistered = registerRoutes("account", 20, &installAccountRoutes);

} // namespace

} // namespace standin
