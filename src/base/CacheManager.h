#pragma once

#include <QString>
#include <functional>

// Clears the app's own documents and temporary folders, file by file.
class CacheManager
{
public:
    // Documents folder, then temporary folder; never raises. A failure to take
    // or test the folders is logged as "清理应用缓存失败: ...".
    static void clearApplicationCache();
    // Only a folder strictly inside the app's own data or cache location may be cleared.
    static bool isAppFolder(const QString &folder);

    // Deletes every file below folder, keeping the folders. Links (to files or
    // folders) are left alone and never followed. An error inside a folder
    // ends that folder silently; its parent goes on.
    static void deleteDirectory(const QString &folder);

    // The same with the file removal supplied (tests make one fail).
    using Remover = std::function<bool(const QString &filePath)>;
    static void deleteDirectory(const QString &folder, const Remover &remove);
};
