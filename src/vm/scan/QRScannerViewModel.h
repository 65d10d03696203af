#pragma once

#include "nav/RouteEntry.h"
#include "nav/StateHelper.h"

#include <QCameraDevice>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

// The outcome of checking a configuration code.
struct DecodeResult
{
    Q_GADGET
    Q_PROPERTY(bool success MEMBER success)
    Q_PROPERTY(QString baseUrl MEMBER baseUrl)
    Q_PROPERTY(QString errorMessage MEMBER errorMessage)
public:
    bool success = false;
    QString baseUrl;
    QString errorMessage;

    bool operator==(const DecodeResult &) const = default;
};

// What reading a configuration code needs: the two pass phrases and the
// marker pair (the app configuration's, see AppConfig).
struct QrCodeKeys
{
    QString keyPhrase;
    QString ivPhrase;
    QString markerKey;
    QString markerValue;

    static QrCodeKeys fromConfig();
};

// The camera permission as the scanner sees it. Qt 6.4 has no runtime
// permission API: on Linux access to the camera is governed by the device
// files, so the desktop requester reports granted.
class CameraPermission
{
public:
    enum class Status { Granted, Denied, Limited, Restricted, PermanentlyDenied, Provisional };
    virtual ~CameraPermission() = default;
    virtual Status status() = 0;
    virtual QCoro::Task<Status> request() = 0;

    static std::shared_ptr<CameraPermission> current();
    // Tests: another requester (null gives the desktop one back).
    static void setCurrent(std::shared_ptr<CameraPermission> permission);
};

// The QR scanner page ("/scan/qr"): the permission flow, the camera and
// picture paths, and the configuration code they may carry.
class QRScannerViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged)
    // The scanner may run (the permission flow ended in favour of it).
    Q_PROPERTY(bool scannerReady READ scannerReady NOTIFY changed)
    // The permission dialog was dismissed: no spinner, the picture button works.
    Q_PROPERTY(bool permissionDismissed READ permissionDismissed NOTIFY changed)
    // The camera delivers frames to the detector; false for good once a text is handled.
    Q_PROPERTY(bool cameraActive READ cameraActive NOTIFY changed)
    Q_PROPERTY(bool picking READ picking NOTIFY changed)
    Q_PROPERTY(QString appliedBaseUrl READ appliedBaseUrl NOTIFY apiBaseUrlChanged)
    // The camera to use: a back-facing one when present, else the default
    // input; hasCamera is false when the machine has no video input.
    Q_PROPERTY(bool hasCamera READ hasCamera CONSTANT)
    Q_PROPERTY(QCameraDevice cameraDevice READ cameraDevice CONSTANT)

public:
    using Picker = std::function<QCoro::Task<std::optional<QString>>()>;

    static const QString kResultDialogQml;

    explicit QRScannerViewModel(QObject *parent = nullptr);
    ~QRScannerViewModel() override;

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);
    // Runs the permission check once (setRoute does it for the page).
    void start();

    bool scannerReady() const { return m_scannerReady; }
    bool permissionDismissed() const { return m_permissionDismissed; }
    bool cameraActive() const { return m_scannerReady && !m_cameraStopped; }
    bool picking() const { return m_picking; }
    QString appliedBaseUrl() const { return m_appliedBaseUrl; }
    bool hasCamera() const;
    QCameraDevice cameraDevice() const;

    // Never throws.
    static DecodeResult decodeQrResult(const QString &text);
    static DecodeResult decodeQrResult(const QString &text, const QrCodeKeys &keys);
    // Only tells listeners.
    Q_INVOKABLE void setApiBaseUrl(const QString &url);

    QCoro::Task<> checkCameraPermission();
    QCoro::Task<> showPermissionDialog();
    QCoro::Task<> requestCameraPermission();
    void initializeScanner();
    QCoro::Task<> pickAndScanImage();
    QCoro::Task<> handleScanResult(QString text);
    // The still-picture steps on a picture file.
    QCoro::Task<> scanPictureFile(QString path);

    // QML: a detection of the camera, the "相册" button, the file dialog's answer.
    Q_INVOKABLE void detected(const QString &text);
    Q_INVOKABLE void pickPicture();
    Q_INVOKABLE void pickAnswered(const QUrl &file);

    // Tests: the picture picker and its time limit.
    void setPicker(Picker picker) { m_picker = std::move(picker); }
    void setPickTimeoutMs(int ms) { m_pickTimeoutMs = ms; }

Q_SIGNALS:
    void routeChanged();
    void changed();
    void apiBaseUrlChanged();
    // The page opens its file dialog, or closes it (the pick timed out).
    void pickRequested();
    void pickCancelRequested();

private:
    QCoro::Task<> runPick(quint64 generation);
    QCoro::Task<> showResult(QString content, bool closePage);
    void closePage(const QVariant &result);
    void notify() { Q_EMIT changed(); }

    QPointer<RouteEntry> m_route;
    StateEx m_state{QStringLiteral("QRScannerPage")};
    bool m_started = false;
    bool m_scannerReady = false;
    bool m_permissionDismissed = false;
    bool m_cameraStopped = false;
    bool m_handling = false;
    bool m_picking = false;
    quint64 m_pickGeneration = 0;
    int m_pickTimeoutMs = 30000;
    Picker m_picker;
    QString m_appliedBaseUrl;
};
