/*
 * Decides whether a feedback entry may go ahead, based on the stored token, and offers other ways
 * on when it may not. A failed check opens the choice dialog as a detached task, and the answer
 * leads to the e-mail dialog or the sign-in page. The address shown in that dialog and the one
 * copied to the clipboard both come from supportEmail().
 */
#include "vm/common/LoginCheckUtils.h"

#include "base/AppConfig.h"
#include "base/AppZone.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"
#include "utils/AppUtils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>
#include <QSettings>

using namespace Qt::StringLiterals;

const QString LoginCheckUtils::kChoiceDialogQml = u"dialog/FeedbackChoiceDialog.qml"_s;
const QString LoginCheckUtils::kEmailDialogQml = u"dialog/EmailFeedbackDialog.qml"_s;
// A reserved domain: a build that ships no configuration gives no real address.
const QString LoginCheckUtils::kSupportEmail = u"support@example.com"_s;
const QString LoginCheckUtils::kSupportEmailKey = u"supportEmail"_s;

namespace {
// The choice dialog closes with "email", "login" or nothing (an outside tap).
QCoro::Task<> actOnChoice(QCoro::Task<QVariant> dialog)
{
    const QVariant choice = co_await std::move(dialog);
    if (choice.toString() == u"email") {
        LoginCheckUtils::instance().showEmailFeedbackDialog();
    } else if (choice.toString() == u"login") {
        AppZone::spawn(NavigateUtils::instance().pushNamed(u"/login/main"_s));
    }
}
} // namespace

LoginCheckUtils &LoginCheckUtils::instance()
{
    static LoginCheckUtils gate;
    return gate;
}

LoginCheckUtils *LoginCheckUtils::create(QQmlEngine *, QJSEngine *)
{
    // The instance is a function-local static, so the QML engine must not take ownership and try
    // to delete it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

bool LoginCheckUtils::isUserLoggedIn() const
{
    return !UserData::instance().getStringValue(PrefKeys::token).isEmpty();
}

bool LoginCheckUtils::checkLoginForFeedback()
{
    if (isUserLoggedIn())
        return true;
    // The caller gets false while the dialog is still open. Choosing to sign in there only opens
    // the sign-in page; it does not resume the action that was refused.
    AppZone::spawn(actOnChoice(NavigateUtils::instance().showOverlay(kChoiceDialogQml)));
    return false;
}

void LoginCheckUtils::showEmailFeedbackDialog()
{
    AppZone::spawn(NavigateUtils::instance().showOverlay(kEmailDialogQml, QVariantMap{{u"email"_s, supportEmail()}}));
}

void LoginCheckUtils::copySupportEmail()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(supportEmail());
    AppUtils::instance().showToast(u"邮箱地址已复制到剪贴板"_s);
}

QString LoginCheckUtils::configFilePath()
{
    return AppConfig::filePath();
}

QString LoginCheckUtils::supportEmail() const
{
    const QSettings config(configFilePath(), QSettings::IniFormat);
    // A blank entry counts as missing: "  " trims to an empty string and gives the default
    // address.
    const QString configured = config.value(kSupportEmailKey).toString().trimmed();
    return configured.isEmpty() ? kSupportEmail : configured;
}
