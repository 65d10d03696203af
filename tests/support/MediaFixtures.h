#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// Generated media for the tests: short sound files for the real-GStreamer
// tests, pictures for uploads and the stand-in's image folder.
namespace MediaFixtures {
// A sine tone; the file's suffix (".mp3" or ".wav") chooses the encoder.
// Returns false when the file could not be written.
bool writeTone(const QString &path, double frequencyHz, double seconds);
// The bytes of a PNG picture of one colour.
QByteArray solidPng(QSize size, const QColor &colour, QImage::Format format = QImage::Format_RGB32);
}
