#pragma once

#include "ui/ImagePicker.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class RouteEntry;

// The picture chooser (qml/dialog/CarmeGalleryDialog.qml): a bottom panel with
// "选择图片" and "取消" over the page. It closes with the map
// {"cameraBackData": path} — path being a JPEG copy of the picked picture in
// the app's temporary folder, scaled to fit 1024 × 1024 at quality 85 — or
// with nothing (cancelled, a tap beside the panel, or a picker error, which
// also shows the snack bar "图片选择失败: …").
//
// How a page opens it, from C++:
//     QCoro::Task<std::optional<QString>> pick = CarmeGalleryViewModel::pickPicture();
//     const std::optional<QString> path = co_await std::move(pick);
//     if (!path) co_return;            // nothing picked: do nothing
// or, keeping the closing value itself:
//     QCoro::Task<QVariant> chooser = CarmeGalleryViewModel::show();
//     const QVariant result = co_await std::move(chooser);
//     const std::optional<QString> path = CarmeGalleryViewModel::pickedPath(result);
// Tests install a picker double with ImagePicker::setFactory.
class CarmeGalleryViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged REQUIRED)
    Q_PROPERTY(ImagePicker *picker READ picker CONSTANT)
    Q_PROPERTY(bool picking READ picking NOTIFY pickingChanged)
    Q_PROPERTY(bool isCamera READ isCamera NOTIFY pickingChanged)
    Q_PROPERTY(bool isGallery READ isGallery NOTIFY pickingChanged)
public:
    explicit CarmeGalleryViewModel(QObject *parent = nullptr);
    ~CarmeGalleryViewModel() override;

    static const QString kQmlFile;        // "dialog/CarmeGalleryDialog.qml"
    static const QString kResultKey;      // "cameraBackData"
    static constexpr ImagePickOptions kPickOptions{1024, 1024, 85};

    // Opens the chooser as a dismissible bottom panel; completes with its closing value.
    static QCoro::Task<QVariant> show();
    // The picked path when the closing value is a map with a non-empty "cameraBackData".
    static std::optional<QString> pickedPath(const QVariant &result);
    // show() and pickedPath() in one.
    static QCoro::Task<std::optional<QString>> pickPicture();

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);
    ImagePicker *picker() const { return m_picker; }
    bool picking() const { return m_picking; }
    bool isCamera() const { return m_isCamera; }
    bool isGallery() const { return m_isGallery; }

    // "选择图片": library only; ignored while a pick is under way and once the chooser has closed.
    Q_INVOKABLE void selectFromGallery();
    // "取消": closes without a result.
    Q_INVOKABLE void cancel();

    // There is no permission step on this desktop: it goes straight on.
    QCoro::Task<> requestCameraPermission();
    QCoro::Task<> takeOrSelectorPhoto();

Q_SIGNALS:
    void routeChanged();
    void pickingChanged();

private:
    void close(const QVariant &result);
    void setPicking(bool picking);

    QPointer<RouteEntry> m_route;
    ImagePicker *m_picker = nullptr;
    bool m_isCamera = false;
    bool m_isGallery = false;
    bool m_picking = false;
};
