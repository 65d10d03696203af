#include "utils/AppUtils.h"

#include "base/IntlUtils.h"
#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "base/intl/S.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "net/ErrMsgBean.h"
#include "utils/MyTheme.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJSEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

AppUtils &AppUtils::instance()
{
    static AppUtils utils;
    return utils;
}

AppUtils *AppUtils::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void AppUtils::showToast(const QString &text)
{
    ToastHost::instance().show(text);
}

QString AppUtils::netErrMsgText(const NetError &error)
{
    // First matching row wins. Only the connectivity check knows that the
    // device is offline; a refused connection (or an unknown host) with the
    // network up means the server is away, and saying "check your Wi-Fi"
    // then sends the listener looking in the wrong place.
    if (error.kind == NetErrorKind::Connection)
        return error.noNetwork ? kNoNetworkText : kServerUnreachableText;
    if (!error.hasResponse)
        return error.message.isEmpty() ? QString() : u"网络异常，稍后再试"_s;
    if (error.body.isEmpty())
        return u"请求失败：未知错误"_s;
    const ErrMsgBean bean = ErrMsgBean::fromBody(error.body);
    if (bean.error && bean.error->message)
        return *bean.error->message;
    // Another object, or a body that is not a JSON object at all (an HTML page).
    return u"网络异常，稍后再试"_s;
}

void AppUtils::showNetErrMsg(const NetError &error)
{
    showToast(netErrMsgText(error));
}

void AppUtils::printErrByRepository(const QString &repository, const QString &method, const NetError &error)
{
    logPrint(repository + u"  ->  "_s + method + u':' + error.message);
    showNetErrMsg(error);
}

QString AppUtils::convertBytesToMB(qint64 bytes)
{
    // Below a tenth of a megabyte "0.0M" says nothing: such sizes are given in
    // kilobytes (with a decimal while they are a few).
    if (bytes * 10 < 1048576)
        return QString::number(double(bytes) / 1024.0, 'f', bytes < 10240 ? 1 : 0) + u'K';
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + u'M';
}

QString AppUtils::formatDuration(qint64 seconds)
{
    const qint64 total = qMax<qint64>(0, seconds);
    const qint64 hours = total / 3600;
    const auto two = [](qint64 v) { return QString::number(v).rightJustified(2, u'0'); };
    const QString minSec = two((total / 60) % 60) + u':' + two(total % 60);
    return hours > 0 ? two(hours) + u':' + minSec : minSec;
}

QString AppUtils::convertTimeStrWithT(const QString &text)
{
    const qsizetype t = text.indexOf(u'T');
    return t < 0 ? QString() : text.left(t).trimmed();
}

QString AppUtils::timeWithTToYMDHS(const QString &text)
{
    QString iso = text.trimmed();
    // A blank between date and time is accepted as ISO 8601 allows by agreement.
    static const QRegularExpression blankSeparator(u"^(\\d{4}-\\d{2}-\\d{2}) (\\d)"_s);
    iso.replace(blankSeparator, u"\\1T\\2"_s);
    QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(iso, Qt::ISODate);
    if (!parsed.isValid()) {
        logPrint(u"timeWithTToYMDHS: not a date-time: "_s + text);
        return {};
    }
    // A zone or offset means UTC fields; without one the fields stand as written.
    if (parsed.timeSpec() != Qt::LocalTime)
        parsed = parsed.toUTC();
    const QDate d = parsed.date();
    const QTime t = parsed.time();
    const auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    return QString::number(d.year()) + u'年' + two(d.month()) + u'月' + two(d.day()) + u"日 "_s + two(t.hour())
        + u':' + two(t.minute());
}

QString AppUtils::platformAppVersion()
{
    return QCoreApplication::applicationVersion();
}

QColor AppUtils::textColor(bool isPrimary)
{
    // The app always draws the light theme.
    if (isPrimary)
        return MyTheme::getInstance().lightTheme().primary;
    return QColor(Qt::black);
}

QColor AppUtils::bgColor()
{
    return QColor(Qt::white);
}

void AppUtils::closeKeyboard(QQuickItem *item)
{
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return;
    QQuickItem *focused = window->activeFocusItem();
    if (!focused || focused == window->contentItem())
        return;
    // Only a text input holds an on-screen keyboard open.
    if (!focused->inherits("QQuickTextInput") && !focused->inherits("QQuickTextEdit"))
        return;
    focused->setFocus(false);
    if (focused->hasActiveFocus())
        window->contentItem()->forceActiveFocus();
}

QString AppUtils::permissionTipsContentStr()
{
    return IntlUtils::localizations()->cameraPermissionTips();
}

QString AppUtils::permissionTypeStr()
{
    return IntlUtils::localizations()->cameraStr();
}

void AppUtils::saveUserInfoToLocal(const UserInfoBean &profile)
{
    // Each write completes before the next; the order is the store's own.
    UserData &store = UserData::instance();
    store.setStringValue(PrefKeys::avatar, profile.avatarFullUrlValue());
    store.setStringValue(PrefKeys::displayId, profile.nameValue());
    store.setStringValue(PrefKeys::nickName, profile.displayIdValue());
    store.setStringValue(PrefKeys::identityUserId, profile.identityUserIdValue());
    store.setStringValue(PrefKeys::id, profile.idValue());
    store.setIntValue(PrefKeys::gender, profile.gender);
    store.setStringValue(PrefKeys::email, profile.emailValue());
    store.setIntValue(PrefKeys::ageRange, profile.ageRange);
}

void AppUtils::saveUserDataToLocal(const UserBean &user)
{
    UserData::instance().setStringValue(PrefKeys::token, user.accessTokenValue());
    if (user.podcastUser)
        saveUserInfoToLocal(*user.podcastUser);
}
