#include "base/CacheManager.h"

#include "base/AppError.h"
#include "base/AppPaths.h"
#include "base/LogUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

// Both folders must lie inside the app's own data or cache folder: an empty
// standard location would otherwise turn them into "/documents" or "/tmp".
bool CacheManager::isAppFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    for (const auto location : {QStandardPaths::AppDataLocation, QStandardPaths::CacheLocation}) {
        const QString base = QStandardPaths::writableLocation(location);
        if (!base.isEmpty() && QDir::cleanPath(folder).startsWith(QDir::cleanPath(base) + u'/'))
            return true;
    }
    return false;
}

void CacheManager::clearApplicationCache()
{
    try {
        for (const QString &folder : {AppPaths::documentsDir(), AppPaths::temporaryDir()}) {
            if (!isAppFolder(folder))
                throw AppError(u"not an application folder: "_s + folder);
            if (QFileInfo(folder).isDir())
                deleteDirectory(folder);
        }
    } catch (...) {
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
