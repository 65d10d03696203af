#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QVideoSink>
class QVideoFrame;

// The camera barcode detector: reads the frames a VideoOutput's sink shows,
// at most one decode per 250 ms, and reports the first code (any format) that
// carries a text. Tests hand it still pictures through handleImage().
class QrFrameDecoder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    static constexpr int kIntervalMs = 250;

    explicit QrFrameDecoder(QObject *parent = nullptr);
    ~QrFrameDecoder() override;

    QVideoSink *videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink *sink);
    bool active() const { return m_active; }
    void setActive(bool active);

    // One picture from the frame source; decoded unless the last decode was
    // less than 250 ms ago or the detector is inactive.
    Q_INVOKABLE void handleImage(const QImage &image);

Q_SIGNALS:
    void videoSinkChanged();
    void activeChanged();
    void detected(const QString &text);

private:
    void handleFrame(const QVideoFrame &frame);

    QPointer<QVideoSink> m_sink;
    QMetaObject::Connection m_connection;
    bool m_active = false;
    QElapsedTimer m_lastDecode;
};
