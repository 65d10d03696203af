#pragma once

#include <QHash>
#include <QString>

namespace standin {

struct MediaFileInfo
{
    qint64 bytes = 0;
    double duration = 0; // seconds; 0 for pictures and documents
};

// media/manifest.json of the media folder, keyed by relative path
// ("audio/voice-1.mp3"). Read once.
const QHash<QString, MediaFileInfo> &mediaManifest();

// An absolute path inside the media folder for a relative name, or empty
// when the name could leave the folder or the file does not exist.
QString mediaFilePath(const QString &relative);

} // namespace standin
