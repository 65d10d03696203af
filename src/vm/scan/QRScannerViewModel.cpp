/*
 * Turns a QR code, seen by the camera or found in a picked picture, into the application's REST
 * base URL. The first route set starts the permission check, which leads to a ready scanner, a
 * dismissed dialog or a closed page. Both sources meet in handleScanResult(), which decrypts the
 * text, checks the address, applies and stores it, and reports in a dialog; m_handling keeps
 * further codes out meanwhile. Picking a picture is guarded by a generation number, so that a
 * timer or answer belonging to a finished pick has no effect.
 */
#include "vm/scan/QRScannerViewModel.h"

#include "base/AppConfig.h"
#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/EasyAES.h"
#include "base/EventBus.h"
#include "base/IntlUtils.h"
#include "base/LogUtils.h"
#include "base/intl/S.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "net/AppNet.h"
#include "ui/ConfirmDialogs.h"
#include "ui/PictureDecoder.h"
#include "ui/QrImageDecoder.h"
#include "utils/AppUtils.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QMediaDevices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

const QString QRScannerViewModel::kResultDialogQml = u"dialog/ScanResultDialog.qml"_s;

namespace {

const QString kDecryptFailed = u"解密失败"_s;
const QString kNotAConfiguration = u"二维码内容无效或密钥不匹配"_s;
const QString kEmptyBaseUrl = u"解密失败、二维码内容无效，或密钥不匹配"_s;

// Used when setCurrent() has installed nothing: permission counts as granted, so the page goes
// straight to initializeScanner().
class DesktopCameraPermission : public CameraPermission
{
public:
    Status status() override { return Status::Granted; }
    QCoro::Task<Status> request() override { co_return Status::Granted; }
};

std::shared_ptr<CameraPermission> &permissionSlot()
{
    static std::shared_ptr<CameraPermission> slot;
    return slot;
}

// Only the host of an applied address reaches the log: a path may carry a key.
QString hostOf(const QString &url)
{
    return QUrl(url).host();
}

int portOf(const QUrl &url)
{
    // An address without a port gets a default, so an https address with no port equals the same
    // one with port 443. Any other scheme falls back to 80.
    return url.port(url.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0 ? 443 : 80);
}

// The path is not compared: a code that only changes the path on the same server keeps the
// listener signed in.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

// Anyone can make a configuration code: the stored sign-in belongs to the
// server that issued it and never travels to another one. The listener is
// signed out here, before the first request to the new address.
void signOutForOtherOrigin(const QUrl &from, const QUrl &to)
{
    if (sameOrigin(from, to) || UserData::instance().getStringValue(PrefKeys::token).isEmpty())
        return;
    // The callback blanks the token held by the REST client, so clearing the stored sign-in also
    // reaches the request headers.
    UserData::instance().clearForLogout([] { AppNet::instance().addTokenToHead(QString()); });
    logPrint(u"signed out: the configuration code points at another server"_s);
    AppUtils::instance().showToast(u"已退出登录"_s);
    EventBus::instance().publish(LogoutEvent{});
}

} // namespace

std::shared_ptr<CameraPermission> CameraPermission::current()
{
    // Created on demand, so passing null to setCurrent() brings the desktop default back at the
    // next call.
    if (!permissionSlot())
        permissionSlot() = std::make_shared<DesktopCameraPermission>();
    return permissionSlot();
}

void CameraPermission::setCurrent(std::shared_ptr<CameraPermission> permission)
{
    permissionSlot() = std::move(permission);
}

QRScannerViewModel::QRScannerViewModel(QObject *parent) : QObject(parent) {}

QRScannerViewModel::~QRScannerViewModel() = default;

bool QRScannerViewModel::hasCamera() const
{
    return !QMediaDevices::videoInputs().isEmpty();
}

QCameraDevice QRScannerViewModel::cameraDevice() const
{
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    // The first back-facing camera wins. Webcams often report no position, so the system default
    // is the fallback; with no camera at all that is a null device.
    for (const QCameraDevice &device : inputs)
        if (device.position() == QCameraDevice::BackFace)
            return device;
    return QMediaDevices::defaultVideoInput();
}

void QRScannerViewModel::setRoute(RouteEntry *route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
    // A null route is stored but starts nothing.
    if (route)
        start();
}

void QRScannerViewModel::start()
{
    // A later change of route does not ask for permission again.
    if (m_started)
        return;
    m_started = true;
    AppZone::spawn(checkCameraPermission());
}

// ---- the configuration code ----

QrCodeKeys QrCodeKeys::fromConfig()
{
    return {AppConfig::qrKeyPhrase(), AppConfig::qrIvPhrase(), AppConfig::qrMarkerKey(), AppConfig::qrMarkerValue()};
}

DecodeResult QRScannerViewModel::decodeQrResult(const QString &text)
{
    return decodeQrResult(text, QrCodeKeys::fromConfig());
}

// A code counts only when its decrypted text is a JSON object whose marker entry equals the
// configured value and whose "mivo" entry is a string. An empty address still passes here as a
// success; handleScanResult() turns it down.
DecodeResult QRScannerViewModel::decodeQrResult(const QString &text, const QrCodeKeys &keys)
{
    QString plain;
    try {
        plain = EasyAES::decryptString(text, keys.keyPhrase, keys.ivPhrase);
    } catch (...) {
        return {false, {}, kDecryptFailed};
    }
    if (plain.isEmpty())
        return {false, {}, kNotAConfiguration};
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(plain.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return {false, {}, kNotAConfiguration};
    const QJsonObject object = json.object();
    const QJsonValue marker = object.value(keys.markerKey);
    const QJsonValue url = object.value(u"mivo"_s);
    if (!marker.isString() || marker.toString() != keys.markerValue || !url.isString())
        return {false, {}, kNotAConfiguration};
    return {true, url.toString(), {}};
}

void QRScannerViewModel::setApiBaseUrl(const QString &url)
{
    m_appliedBaseUrl = url;
    Q_EMIT apiBaseUrlChanged();
}

// ---- permission ----

QCoro::Task<> QRScannerViewModel::checkCameraPermission()
{
    const CameraPermission::Status status = CameraPermission::current()->status();
    // Only Denied brings up the dialog; every other status readies the scanner at once.
    if (status == CameraPermission::Status::Denied) {
        auto dialog = showPermissionDialog();
        co_await dialog;
        co_return;
    }
    initializeScanner();
}

QCoro::Task<> QRScannerViewModel::showPermissionDialog()
{
    QPointer<QRScannerViewModel> self(this);
    auto dialog = ConfirmDialogs::showPermissionTips();
    const QVariant answer = co_await dialog;
    if (!self)
        co_return;
    // Any answer that is not null leads on to the permission request below; its content is not
    // examined.
    if (!answer.isValid() || answer.isNull()) {
        // Without an answer the page would wait for ever: it stays usable
        // instead, with the picture button.
        m_permissionDismissed = true;
        notify();
        co_return;
    }
    auto request = requestCameraPermission();
    co_await request;
}

QCoro::Task<> QRScannerViewModel::requestCameraPermission()
{
    QPointer<QRScannerViewModel> self(this);
    auto request = CameraPermission::current()->request();
    const CameraPermission::Status status = co_await request;
    if (!self)
        co_return;
    if (status == CameraPermission::Status::Granted)
        initializeScanner();
    else
        closePage({});
}

void QRScannerViewModel::initializeScanner()
{
    m_scannerReady = true;
    // A permission granted later replaces the dismissed state, so the two flags are not set
    // together.
    m_permissionDismissed = false;
    notify();
}

// ---- handling a text ----

void QRScannerViewModel::detected(const QString &text)
{
    if (text.isEmpty() || !cameraActive())
        return;
    AppZone::spawn(handleScanResult(text));
}

QCoro::Task<> QRScannerViewModel::handleScanResult(QString text)
{
    // A second detection before the camera stopped is dropped.
    if (m_handling)
        co_return;
    // No wait lies between the test above and this line, so two detections cannot both get
    // through.
    m_handling = true;
    m_cameraStopped = true;
    notify();
    const DecodeResult result = decodeQrResult(text);
    // An empty address comes with success set and no error message, which is when kEmptyBaseUrl is
    // shown.
    if (!result.success || result.baseUrl.isEmpty()) {
        auto dialog = showResult(result.errorMessage.isEmpty() ? kEmptyBaseUrl : result.errorMessage, false);
        co_await dialog;
        co_return;
    }
    // The client refuses an address without an http(s) host (and plain http
    // off loopback); such a code is reported and nothing is applied or
    // written. Checked first so that the refused address is never logged.
    if (!AppNet::acceptsBaseUrl(result.baseUrl)) {
        LogUtils::error(u"configuration code refused: its address is not usable"_s);
        auto dialog = showResult(kNotAConfiguration, false);
        co_await dialog;
        co_return;
    }
    // Has to run before setBaseUrl(): it compares the client's present address with the new one,
    // and afterwards both would be the same and the old token would be kept.
    signOutForOtherOrigin(AppNet::instance().baseUrl(), QUrl(result.baseUrl));
    AppNet::instance().setBaseUrl(result.baseUrl);
    setApiBaseUrl(result.baseUrl);
    UserData::getInstance().setStringValue(PrefKeys::apiBaseUrl, result.baseUrl);
    logPrint(u"REST base URL configured by QR code, host: "_s + hostOf(result.baseUrl));
    auto dialog = showResult(u"配置成功"_s, true);
    co_await dialog;
}

QCoro::Task<> QRScannerViewModel::showResult(QString content, bool closePageAfter)
{
    QPointer<QRScannerViewModel> self(this);
    // The dialog comes after the frame that showed the stopped camera.
    QTimer timer;
    timer.setSingleShot(true);
    // A zero timeout still goes through the event loop once, which lets the change notified by the
    // caller be processed first.
    timer.start(0);
    auto frame = qCoro(timer).waitForTimeout();
    co_await frame;
    // If the page was closed during that wait, no dialog is put over whatever is shown now.
    // Without a route the dialog is still shown.
    if (!self || (m_route && !m_route->isOpen()))
        co_return;
    auto dialog = NavigateUtils::instance().showOverlay(
        kResultDialogQml, QVariantMap{{u"title"_s, IntlUtils::localizations()->scanResult()}, {u"content"_s, content}});
    co_await dialog;
    if (!self)
        co_return;
    // After a success m_handling stays set, so no further code is taken while the page closes.
    // After a failure it is released once the dialog is gone.
    if (closePageAfter)
        closePage(true);
    else
        m_handling = false;
}

void QRScannerViewModel::closePage(const QVariant &result)
{
    Navigator *navigator = NavigateUtils::instance().navigator();
    // pop() is called only while this page's route is the current one; otherwise it could close a
    // page lying above it.
    if (!m_route || !m_route->isOpen() || !navigator || navigator->current() != m_route)
        return;
    NavigateUtils::instance().pop(result);
}

// ---- the picture path ----

void QRScannerViewModel::pickPicture()
{
    AppZone::spawn(pickAndScanImage());
}

QCoro::Task<> QRScannerViewModel::pickAndScanImage()
{
    if (m_picking)
        co_return;
    m_picking = true;
    // Each start and each end of a pick raises the number. If it stands at 4, this pick gets 5,
    // its answer makes it 6 and the next pick gets 7, so the first timer, still holding 5, cannot
    // cancel the second pick.
    const quint64 generation = ++m_pickGeneration;
    notify();
    QPointer<QRScannerViewModel> self(this);
    QTimer::singleShot(m_pickTimeoutMs, this, [self, generation] {
        if (!self || !self->m_picking || generation != self->m_pickGeneration)
            return;
        // A late answer of the dialog is ignored from now on.
        ++self->m_pickGeneration;
        self->m_picking = false;
        self->notify();
        Q_EMIT self->pickCancelRequested();
        AppUtils::instance().showToast(u"选择图片超时，请重试"_s);
    });
    // With no picker function installed, the view opens the dialog on this signal and answers
    // through pickAnswered(). The timeout above covers both ways.
    if (!m_picker) {
        Q_EMIT pickRequested();
        co_return;
    }
    auto run = runPick(generation);
    co_await run;
}

QCoro::Task<> QRScannerViewModel::runPick(quint64 generation)
{
    QPointer<QRScannerViewModel> self(this);
    std::optional<QString> path;
    QString failure;
    try {
        auto pick = m_picker();
        path = co_await pick;
    } catch (...) {
        // Kept as text and shown only after the check below, so a pick that has already timed out
        // does not raise a second toast.
        failure = describeException(std::current_exception());
    }
    // The object is tested first, since the other two conditions read its members.
    if (!self || !m_picking || generation != m_pickGeneration)
        co_return;
    m_picking = false;
    ++m_pickGeneration;
    notify();
    if (!failure.isEmpty()) {
        AppUtils::instance().showToast(u"选择图片失败: "_s + failure);
        co_return;
    }
    // No path means that nothing was chosen, which ends the pick without a message.
    if (!path || path->isEmpty())
        co_return;
    auto scan = scanPictureFile(*path);
    co_await scan;
}

void QRScannerViewModel::pickAnswered(const QUrl &file)
{
    // An answer arriving after the timeout finds no pick open and is dropped.
    if (!m_picking)
        return;
    m_picking = false;
    ++m_pickGeneration;
    notify();
    if (file.isEmpty())
        return;
    // An address that is not a local file is handed on whole, since it has no local path to
    // extract.
    AppZone::spawn(scanPictureFile(file.isLocalFile() ? file.toLocalFile() : file.toString()));
}

namespace {
// What the worker found in a picture file.
struct PictureScan
{
    PictureDecoder::Failure failure = PictureDecoder::Failure::None;
    QString detail;
    QString text;
    QStringList emptyOrders; // channel orders that found nothing, in order
    QString raised;          // the code reader raised outside its attempts
};
} // namespace

QCoro::Task<> QRScannerViewModel::scanPictureFile(QString path)
{
    QPointer<QRScannerViewModel> self(this);
    // Read, decoded (raster only, straight to the reader's 512 × 512) and
    // searched for a code on the picture decoder's worker: a photo of
    // thousands of pixels each way held the window for seconds.
    QCoro::Task<PictureScan> scanning = PictureDecoder::onWorker<PictureScan>([path] {
        PictureScan scan;
        PictureDecoder::Request request;
        request.formats = PictureDecoder::Formats::Local;
        request.exact = QSize(QrImageDecoder::kSide, QrImageDecoder::kSide);
        const PictureDecoder::Decoded decoded = PictureDecoder::decodeFile(path, request);
        scan.failure = decoded.failure;
        scan.detail = decoded.detail;
        if (!decoded.ok())
            return scan;
        try {
            scan.text = QrImageDecoder::decodeStill(decoded.image,
                                                    [&scan](const QString &order) { scan.emptyOrders << order; });
        } catch (...) {
            // Caught on the worker and carried back as text. With the text cleared, it is logged
            // later and ends in the same toast as a picture without a code.
            scan.raised = describeException(std::current_exception());
            scan.text.clear();
        }
        return scan;
    });
    const PictureScan scan = co_await std::move(scanning);
    if (!self)
        co_return;
    if (scan.failure == PictureDecoder::Failure::Unreadable) {
        logPrint(u"QR picture not opened: "_s + scan.detail);
        AppUtils::instance().showToast(u"选择图片失败: "_s + PictureDecoder::failureText(scan.failure));
        co_return;
    }
    // Unreadable was dealt with above, so what remains is a file that opened but gave no picture.
    if (!(scan.failure == PictureDecoder::Failure::None)) {
        logPrint(u"QR picture not decoded: "_s + scan.detail);
        AppUtils::instance().showToast(u"无法解析图片"_s);
        co_return;
    }
    for (const QString &order : scan.emptyOrders)
        logPrint(u"QR decode found nothing with channel order "_s + order);
    if (!scan.raised.isEmpty())
        logPrint(u"QR decode failed: "_s + scan.raised);
    const QString text = scan.text;
    if (text.isEmpty()) {
        AppUtils::instance().showToast(u"未识别到二维码"_s);
        co_return;
    }
    // From here a picture's code is treated like one from the camera, and is dropped as well if
    // another is being handled.
    auto handling = handleScanResult(text);
    co_await handling;
}
