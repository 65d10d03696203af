#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The full-screen picture: its address and hero tag from the route's map, and
// saving it into the app's photo album — through the gallery saver on the
// address, else by a download of its own into a temporary file.
class ImagePreviewViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant argument READ argument WRITE setArgument NOTIFY changed)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(QString heroTag READ heroTag NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
public:
    explicit ImagePreviewViewModel(QObject *parent = nullptr);

    // A vertical swipe closes the page when it ends faster than this, in
    // points per second, up or down.
    static constexpr double kCloseSpeed = 100.0;
    Q_INVOKABLE static bool closesOnRelease(double verticalVelocity);

    QVariant argument() const { return m_argument; }
    void setArgument(const QVariant &argument);
    QString imageUrl() const { return m_imageUrl; }
    QString heroTag() const { return m_heroTag; }
    bool saving() const { return m_saving; }

    // The save button.
    Q_INVOKABLE void downloadImage();
    QCoro::Task<> downloadImageFlow();
    // The saver on the address itself; on anything but true, the manual path.
    static QCoro::Task<> downloadForMobile(QString address);
    // GET into "<temp>/image_<ms>.jpg", the saver on that file, the file
    // deleted; raises "手动下载失败: …" on any failure.
    static QCoro::Task<> manualDownloadForMobile(QString address);

Q_SIGNALS:
    void changed();

private:
    void setSaving(bool saving);

    QVariant m_argument;
    QString m_imageUrl;
    QString m_heroTag;
    bool m_saving = false;
};
