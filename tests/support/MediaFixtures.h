#pragma once

#include <QString>

// Writes short generated media files for the real-GStreamer tests.
namespace MediaFixtures {
// A sine tone; the file's suffix (".mp3" or ".wav") chooses the encoder.
// Returns false when the file could not be written.
bool writeTone(const QString &path, double frequencyHz, double seconds);
}
