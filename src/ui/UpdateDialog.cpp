/*
 * Shows the update dialog as a navigator overlay and reacts to the button that closed it.
 * showUpdateDialog gathers the dialog's arguments, opens the overlay and returns, while a
 * separately spawned actOnClose waits for the result and runs the callbacks. The version shown
 * comes from currentVersion, which shares AppSdkInitialize::appVersion as its cache and a
 * replaceable lookup function as its source.
 */
#include "ui/UpdateDialog.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "nav/NavigateUtils.h"
#include "ui/AppSdkInitialize.h"
#include "utils/AppUtils.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJSEngine>

using namespace Qt::StringLiterals;

const QString UpdateDialog::kDialogQml = u"dialog/UpdateVersionDialog.qml"_s;
const QString UpdateDialog::kFallbackVersion = u"1.4.4"_s;

namespace {

std::function<std::optional<QString>()> &versionLookup()
{
    static std::function<std::optional<QString>()> lookup = []() -> std::optional<QString> {
        const QString version = QCoreApplication::applicationVersion();
        if (version.isEmpty())
            return std::nullopt;
        return version;
    };
    return lookup;
}

// The dialog closes with the button that was pressed; the callbacks and
// toasts follow here, after it has closed.
QCoro::Task<> actOnClose(std::shared_ptr<RouteResult> closing, std::function<void()> onDismiss,
                         std::function<void()> onIgnore, QString updateUrl)
{
    QCoro::Task<QVariant> wait = awaitRouteResult(std::move(closing));
    // Parameters are taken by value because the coroutine outlives its caller's frame while it is
    // suspended here.
    const QVariant pressed = co_await std::move(wait);
    // A result that is none of the three names, such as an empty one, runs no callback and shows
    // no toast.
    const QString action = pressed.toString();
    if (action == u"ignore") {
        if (onIgnore)
            onIgnore();
        AppUtils::instance().showToast(u"已忽略此版本更新"_s);
    } else if (action == u"update") {
        if (onDismiss)
            onDismiss();
        if (updateUrl.isEmpty())
            AppUtils::instance().showToast(u"暂无更新链接"_s);
    } else if (action == u"dismiss") {
        if (onDismiss)
            onDismiss();
    }
}

} // namespace

UpdateDialog &UpdateDialog::instance()
{
    static UpdateDialog dialog;
    return dialog;
}

UpdateDialog *UpdateDialog::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void UpdateDialog::setVersionLookup(std::function<std::optional<QString>()> lookup)
{
    // An empty function is kept as it is; currentVersion tests for it and then uses the fallback.
    // A new lookup has no effect once appVersion is filled.
    versionLookup() = lookup ? std::move(lookup) : std::function<std::optional<QString>()>();
}

QString UpdateDialog::currentVersion()
{
    if (!AppSdkInitialize::appVersion.isEmpty())
        return AppSdkInitialize::appVersion;
    std::optional<QString> found;
    // A lookup that throws counts as one that found nothing, so callers always get a version to
    // show.
    try {
        if (versionLookup())
            found = versionLookup()();
    } catch (...) {
        found.reset();
    }
    if (!found || found->isEmpty())
        return kFallbackVersion;
    // Later calls return this value without a lookup; after a fallback the next call tries the
    // lookup again.
    AppSdkInitialize::appVersion = *found;
    return *found;
}

QCoro::Task<> UpdateDialog::showUpdateDialog(UpdateVersionBean bean, std::function<void()> onDismiss,
                                             std::function<void()> onIgnore, bool showIgnoreOption)
{
    Navigator *navigator = NavigateUtils::instance().navigator();
    // Thrown inside a coroutine, the error reaches whoever awaits the task; no dialog has opened
    // and neither callback runs.
    if (!navigator)
        throw AppError(NavigateUtils::kNoContext);
    // The update address is empty on this platform.
    const QString updateUrl;
    const QVariantMap argument{
        {u"currentVersion"_s, currentVersion()},
        {u"hasVersionNumber"_s, bean.versionNumber.has_value()},
        {u"versionNumber"_s, bean.versionNumberValue()},
        {u"releaseNotes"_s, bean.releaseNotesValue()},
        {u"showIgnoreOption"_s, showIgnoreOption},
        {u"updateUrl"_s, updateUrl},
    };
    OverlayOptions options;
    options.dismissible = false;
    RouteEntry *entry = navigator->showOverlay(kDialogQml, argument, options);
    // Spawned rather than awaited, so the wait for a button does not hold up this task. The
    // callbacks move into the new coroutine, which also shares ownership of the result state.
    AppZone::spawn(actOnClose(entry->resultState(), std::move(onDismiss), std::move(onIgnore), updateUrl));
    co_return;
}

void UpdateDialog::copyUpdateUrl(const QString &address)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(address);
    AppUtils::instance().showToast(u"链接已复制到剪贴板"_s);
}
