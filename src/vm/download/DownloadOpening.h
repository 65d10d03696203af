#pragma once

#include "bean/LocalAudioBean.h"

#include <QString>

// What a tap on a finished download opens: the local file it plays from, and
// whether it plays as audio or in the video page. Pure, so it can be checked
// against real files in a temporary documents folder.
struct DownloadOpening
{
    enum class Kind { Missing, Audio, Video };

    Kind kind = Kind::Missing;
    QString localPath;
    // The record as it is opened: `filePath` repaired in memory, `videoUrl`
    // set to the local file for a video recognised by its path or name.
    LocalAudioBean record;

    // A stored path whose file is gone is looked up again below the current
    // documents folder, from its "audio" or "video" segment on (else its last
    // segment). The repaired path must stay inside that folder.
    static DownloadOpening resolve(LocalAudioBean record, const QString &documentsDir);
    // The text from the path's last "." on; "" without one.
    static QString extensionOf(const QString &path);
};
