/*
 * Asks QStandardPaths for a writable location, adds a subfolder for two of the folders, and passes
 * each result through one helper that creates the folder and tidies the path.
 */
#include "base/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {
QString ensured(const QString &path)
{
    // mkpath also creates missing parents and succeeds when the folder already exists.
    QDir().mkpath(path);
    return QDir::cleanPath(path);
}
} // namespace

QString AppPaths::configDir()
{
    return ensured(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString AppPaths::dataDir()
{
    return ensured(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString AppPaths::documentsDir()
{
    return ensured(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/documents"_s);
}

QString AppPaths::cacheDir()
{
    return ensured(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

QString AppPaths::temporaryDir()
{
    return ensured(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/tmp"_s);
}
