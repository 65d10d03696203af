/*
 * Opens each dialog's QML file as an overlay and hands its closing value to the opener. The yes/no
 * dialogs share askConfirmation, which awaits the overlay and reduces the value to an optional
 * bool; the permission dialog passes the value on untouched, since its answer is a map.
 */
#include "ConfirmDialogs.h"

#include "nav/NavigateUtils.h"

#include <QQmlEngine>
#include <algorithm>

using namespace Qt::StringLiterals;

const QString ConfirmDialogs::kDeleteConfirmQml = u"dialog/DeleteConfirmDialog.qml"_s;
const QString ConfirmDialogs::kCancelCollectionQml = u"dialog/CancelCollectionDialog.qml"_s;
const QString ConfirmDialogs::kCleanTipsQml = u"dialog/CleanTipsDialog.qml"_s;
const QString ConfirmDialogs::kPermissionTipsQml = u"dialog/PermissionTipsDialog.qml"_s;

namespace {

// Takes the name by value, so the coroutine keeps its own copy while it is suspended.
QCoro::Task<std::optional<bool>> askConfirmation(QString qmlFile)
{
    QCoro::Task<QVariant> dialog = NavigateUtils::instance().showOverlay(qmlFile);
    const QVariant closingValue = co_await std::move(dialog);
    co_return ConfirmDialogs::confirmation(closingValue);
}

} // namespace

ConfirmDialogs &ConfirmDialogs::instance()
{
    static ConfirmDialogs dialogs;
    return dialogs;
}

ConfirmDialogs *ConfirmDialogs::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

QCoro::Task<std::optional<bool>> ConfirmDialogs::showDeleteConfirm()
{
    return askConfirmation(kDeleteConfirmQml);
}

QCoro::Task<std::optional<bool>> ConfirmDialogs::showCancelCollection()
{
    return askConfirmation(kCancelCollectionQml);
}

QCoro::Task<std::optional<bool>> ConfirmDialogs::showCleanTips()
{
    return askConfirmation(kCleanTipsQml);
}

QCoro::Task<QVariant> ConfirmDialogs::showPermissionTips()
{
    return NavigateUtils::instance().showOverlay(kPermissionTipsQml);
}

std::optional<bool> ConfirmDialogs::confirmation(const QVariant &closingValue)
{
    // The type is checked first because toBool would also convert other values, such as the text
    // "true", into an answer.
    if (closingValue.typeId() != QMetaType::Bool)
        return std::nullopt;
    return closingValue.toBool();
}

double ConfirmDialogs::cleanTipsWidth(double screenWidth)
{
    // A 500 wide screen gives 440. At 320 the 260 is raised to 280, which just fits the upper
    // bound; at 300 the bound of 260 wins.
    const double preferred = screenWidth < 600 ? screenWidth - 60 : screenWidth < 1200 ? 400 : 450;
    // Held at 0 so that a screen narrower than 40 does not give a negative width.
    const double upper = std::max(0.0, screenWidth - 40);
    return std::min(std::max(preferred, 280.0), upper);
}
