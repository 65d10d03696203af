/*
 * Empties the app's documents and temporary folders file by file. The public entry point walks the
 * two roots and hands each existing one to a recursive walk, which gets its delete step as a
 * callable. Folders themselves stay in place, as only files reach that callable.
 */
#include "utils/CacheManager.h"

#include "app/AppError.h"
#include "utils/AppPaths.h"
#include "utils/LogUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

void CacheManager::clearApplicationCache()
{
    try {
        for (const QString &folder : {AppPaths::documentsDir(), AppPaths::temporaryDir()}) {
            // The throw lands in the catch below, so an empty path ends the run and a folder later
            // in the list is not visited.
            if (folder.isEmpty())
                throw AppError(u"no application folder"_s);
            if (QFileInfo(folder).isDir())
                deleteDirectory(folder);
        }
    } catch (...) {
        // The failure is logged here and not passed on, so callers get no sign of it.
        logPrint(u"清理应用缓存失败: "_s + describeException(std::current_exception()));
    }
}

void CacheManager::deleteDirectory(const QString &folder)
{
    deleteDirectory(folder, [](const QString &path) { return QFile::remove(path); });
}

void CacheManager::deleteDirectory(const QString &folder, const Remover &remove)
{
    const QDir dir(folder);
    // Leaves quietly for a folder that is missing or cannot be listed.
    if (!dir.isReadable())
        return;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        // A link is tested first: isDir() and isFile() follow it.
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            deleteDirectory(entry.filePath(), remove);
        } else if (entry.isFile()) {
            if (!remove(entry.filePath()))
                return; // this folder ends here; the parent goes on
        }
    }
}
