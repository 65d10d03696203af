/*
 * Takes camera frames from a video sink, or single pictures handed in directly, and emits the text
 * of a code found in them. Decoding happens only while active, and both ways in share one timer
 * that spaces the decodes.
 */
#include "vm/scan/QrFrameDecoder.h"

#include "ui/QrImageDecoder.h"

#include <QVideoFrame>

QrFrameDecoder::QrFrameDecoder(QObject *parent) : QObject(parent) {}

QrFrameDecoder::~QrFrameDecoder()
{
    QObject::disconnect(m_connection);
}

void QrFrameDecoder::setVideoSink(QVideoSink *sink)
{
    if (m_sink == sink)
        return;
    QObject::disconnect(m_connection);
    m_sink = sink;
    if (sink)
        m_connection = connect(sink, &QVideoSink::videoFrameChanged, this, &QrFrameDecoder::handleFrame);
    Q_EMIT videoSinkChanged();
}

void QrFrameDecoder::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
}

void QrFrameDecoder::handleFrame(const QVideoFrame &frame)
{
    // Converting every frame would load the event loop for nothing.
    if (!m_active || (m_lastDecode.isValid() && m_lastDecode.elapsed() < kIntervalMs))
        return;
    handleImage(frame.toImage());
}

void QrFrameDecoder::handleImage(const QImage &image)
{
    if (!m_active || image.isNull())
        return;
    if (m_lastDecode.isValid() && m_lastDecode.elapsed() < kIntervalMs)
        return;
    // Started before the decode, so one that takes 100 ms leaves 150 ms to wait. A null image
    // returned earlier and uses up no interval.
    m_lastDecode.start();
    const QString text = QrImageDecoder::decodeFrame(image);
    if (!text.isEmpty())
        Q_EMIT detected(text);
}
