/*
 * Opens a bottom panel for choosing a picture and turns its closing value into an optional path. A
 * pick runs through selectFromGallery, requestCameraPermission and takeOrSelectorPhoto in turn,
 * and its outcome goes to close, whose value pickPicture is waiting for. The route must be set
 * first: without an open one, no pick starts and close does nothing.
 */
#include "vm/common/CarmeGalleryViewModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "nav/RouteEntry.h"
#include "ui/SnackBarHost.h"

#include <QSysInfo>

using namespace Qt::StringLiterals;

const QString CarmeGalleryViewModel::kQmlFile = u"dialog/CarmeGalleryDialog.qml"_s;
const QString CarmeGalleryViewModel::kResultKey = u"cameraBackData"_s;

namespace {
QString boolText(bool value)
{
    return value ? u"true"_s : u"false"_s;
}
} // namespace

CarmeGalleryViewModel::CarmeGalleryViewModel(QObject *parent) : QObject(parent), m_picker(ImagePicker::create())
{
    // A child: destroyed after this object's guards have gone null, so a
    // pick that ends with the picker finds the chooser gone and does nothing.
    m_picker->setParent(this);
}

CarmeGalleryViewModel::~CarmeGalleryViewModel() = default;

QCoro::Task<QVariant> CarmeGalleryViewModel::show()
{
    OverlayOptions panel;
    panel.dismissible = true;
    panel.bottomSheet = true;
    return NavigateUtils::instance().showOverlay(kQmlFile, QVariant(), panel);
}

std::optional<QString> CarmeGalleryViewModel::pickedPath(const QVariant &result)
{
    // Closing without a result passes an invalid variant, which fails this check and counts as
    // nothing picked.
    if (result.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant value = result.toMap().value(kResultKey);
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

QCoro::Task<std::optional<QString>> CarmeGalleryViewModel::pickPicture()
{
    QCoro::Task<QVariant> chooser = show();
    const QVariant result = co_await std::move(chooser);
    co_return pickedPath(result);
}

void CarmeGalleryViewModel::setRoute(RouteEntry *route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
}

void CarmeGalleryViewModel::setPicking(bool picking)
{
    if (m_picking == picking)
        return;
    m_picking = picking;
    Q_EMIT pickingChanged();
}

void CarmeGalleryViewModel::selectFromGallery()
{
    // Once closed (the panel may still be fading out), a pick's answer would have nowhere to go.
    if (m_picking || !m_route || !m_route->isOpen())
        return;
    // Both flags notify through pickingChanged, so they are set before setPicking emits it.
    m_isCamera = false;
    m_isGallery = true;
    // Raised before the task starts, so a second tap is refused by the check above until the pick
    // ends.
    setPicking(true);
    AppZone::spawn(requestCameraPermission());
}

void CarmeGalleryViewModel::cancel()
{
    close(QVariant());
}

QCoro::Task<> CarmeGalleryViewModel::requestCameraPermission()
{
    logPrint(u"Linux平台，直接进行图片选择"_s);
    QCoro::Task<> pick = takeOrSelectorPhoto();
    co_await std::move(pick);
}

QCoro::Task<> CarmeGalleryViewModel::takeOrSelectorPhoto()
{
    // This object can be destroyed while the picker is awaited. The guard then reads null, and no
    // member may be touched after that.
    QPointer<CarmeGalleryViewModel> self(this);
    logPrint(u"开始选择图片 - isCamera: "_s + boolText(m_isCamera) + u", isGallery: "_s + boolText(m_isGallery)
             + u", Platform: "_s + QSysInfo::kernelType());
    try {
        // Stays empty unless the gallery is asked for, and an empty path ends below like a
        // cancelled pick.
        std::optional<QString> path;
        if (m_isGallery) {
            logPrint(u"选择相册图片"_s);
            QCoro::Task<std::optional<QString>> picking = m_picker->pickImage(kPickOptions);
            path = co_await std::move(picking);
        }
        if (!self)
            co_return; // the chooser was closed while the picker was open
        logPrint(u"图片选择结果: "_s + path.value_or(QString()));
        setPicking(false);
        if (!path) {
            logPrint(u"用户取消了图片选择"_s);
            close(QVariant());
            co_return;
        }
        logPrint(u"图片选择成功，路径: "_s + *path);
        close(QVariantMap{{kResultKey, *path}});
    } catch (...) {
        const QString error = describeException(std::current_exception());
        logPrint(u"图片选择错误: "_s + error);
        logPrint(u"错误堆栈: "_s + error);
        // An error that arrives after the panel has closed is only logged, with no snack bar.
        if (!self || !m_route || !m_route->isOpen())
            co_return;
        setPicking(false);
        close(QVariant());
        SnackBarHost::instance().show(u"图片选择失败: "_s + error, QColor(0x32, 0x32, 0x32), 3000);
    }
}

void CarmeGalleryViewModel::close(const QVariant &result)
{
    if (!m_route || !m_route->isOpen())
        return;
    Navigator *navigator = NavigateUtils::instance().navigator();
    // The pop names no route, so it is used only while this panel is the top overlay; otherwise
    // the result could go to whatever was opened over it.
    if (navigator && navigator->topOverlay() == m_route) {
        NavigateUtils::instance().pop(result);
        return;
    }
    // Not on top any more (something opened over it): it can only go without a result.
    if (navigator)
        navigator->dismissOverlay(m_route);
}
