#pragma once

#include "bean/LocalAudioBean.h"

#include <QList>
#include <QString>

// Where downloaded episodes live and how their files are named. Every file is
// written directly inside the app's own "audio" or "video" folder under the
// documents folder, never elsewhere: names come from server titles, and paths
// read back from the table may have been edited.
namespace DownloadPaths {

constexpr int kMaxFileNameBytes = 255;

// The app-private documents folder and its two media folders (created).
QString documentsDir();
QString audioDir();
QString videoDir();

// The file name for a title: separators, NUL and control characters removed,
// leading dots stripped, "unknown" when nothing is left, cut at a character
// boundary so that name + suffix + extension fit kMaxFileNameBytes bytes.
QString safeFileName(const std::optional<QString> &title, const QString &extension,
                     const QString &suffix = QString());

// The full path for a task: the folder by its kind, the safe name, and when
// another episode's row already uses that path, " (" + the first 8 characters
// of this episode id + ")" before the extension. `rows` are the table's rows.
QString pathForTask(const LocalAudioBean &task, const QList<LocalAudioBean> &rows);

// True when the path's canonical folder is exactly the audio or video folder.
bool isInsideDownloadFolders(const QString &path);

} // namespace DownloadPaths
