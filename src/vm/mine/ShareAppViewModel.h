#pragma once

#include "nav/StateHelper.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QQuickItem;

// "分享应用": the share link read from the web-address preferences, its QR
// code (offered only when "qrCodeUrl" is set, but always encoding the share
// link), saving that code into the photo album, copying and opening the link.
class ShareAppViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString qrCodeUrl READ qrCodeUrl NOTIFY changed)
    Q_PROPERTY(QString shareUrl READ shareUrl NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool copying READ copying NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
public:
    explicit ShareAppViewModel(QObject *parent = nullptr);

    using Capture = std::function<QCoro::Task<std::optional<QByteArray>>()>;

    QString qrCodeUrl() const { return m_qrCodeUrl; }
    QString shareUrl() const { return m_shareUrl; }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool copying() const { return m_copying; }
    QString errorMessage() const { return m_errorMessage.value_or(QString()); }
    bool hasError() const { return m_errorMessage.has_value(); }

    // Reads "qrCodeUrl" and the link: "shareAppUrl", else "webAppUrl", else
    // the built-in web address.
    Q_INVOKABLE void queryShareUrl();
    Q_INVOKABLE void refreshQrCode() { queryShareUrl(); }
    Q_INVOKABLE void copyShareUrl();
    Q_INVOKABLE void openUrlInBrowser();
    // "下载二维码" with the QR tile to capture.
    Q_INVOKABLE void downloadQrCode(QQuickItem *tile);

    QCoro::Task<> downloadQrCodeToLocal(Capture capture);
    // The tile's picture at three device pixels per point, as PNG; nothing
    // when it is not laid out in a window or the grab fails.
    static QCoro::Task<std::optional<QByteArray>> captureQrCodeAsImage(QPointer<QQuickItem> tile);

Q_SIGNALS:
    void changed();

private:
    QString m_qrCodeUrl;
    QString m_shareUrl;
    bool m_loading = false;
    bool m_saving = false;
    bool m_copying = false;
    std::optional<QString> m_errorMessage;
    StateEx m_stateEx{QStringLiteral("ShareAppPage")};
};
