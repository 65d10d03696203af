/*
 * Generates sound through a GStreamer pipeline and pictures through QImage. writeTone() blocks its
 * caller until the pipeline reports its end or an error, for at most 20 seconds. solidPng()
 * encodes in memory and touches no file.
 */
#include "MediaFixtures.h"

#include <QBuffer>
#include <QFile>
#include <gst/gst.h>

namespace MediaFixtures {

bool writeTone(const QString &path, double frequencyHz, double seconds)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    const int rate = 44100;
    const int samplesPerBuffer = 1024;
    // Rounded down plus one buffer, so the tone is not cut short: 1 second gives 43 + 1 = 44
    // buffers, which is 45056 samples or about 1.02 s.
    const int buffers = int(seconds * rate / samplesPerBuffer) + 1;
    const bool mp3 = path.endsWith(QStringLiteral(".mp3"));
    const QByteArray description =
        QStringLiteral("audiotestsrc wave=sine freq=%1 volume=0.5 samplesperbuffer=%2 num-buffers=%3 "
                       "! audio/x-raw,rate=%4,channels=1 ! audioconvert ! %5 ! filesink location=\"%6\"")
            .arg(frequencyHz)
            .arg(samplesPerBuffer)
            .arg(buffers)
            .arg(rate)
            .arg(mp3 ? QStringLiteral("lamemp3enc ! xingmux") : QStringLiteral("wavenc"))
            .arg(path)
            .toUtf8();
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.constData(), &error);
    // gst_parse_launch() can report an error and still return a partly built pipeline, so both are
    // released.
    if (error) {
        g_error_free(error);
        if (pipeline)
            gst_object_unref(pipeline);
        return false;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    GstMessage *message = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    // A null message means the wait timed out, which counts as a failure just as an error does.
    const bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    // GStreamer requires an element to be back in the NULL state before its last reference is
    // dropped.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok && QFile(path).size() > 0;
}

QByteArray solidPng(QSize size, const QColor &colour, QImage::Format format)
{
    QImage image(size, format);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace MediaFixtures
