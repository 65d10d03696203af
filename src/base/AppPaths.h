#pragma once

#include <QString>

// The app's private folders. Each call creates the folder when it is missing
// and returns its absolute path without a trailing slash. Nothing here points
// at the user's own Documents or at the shared /tmp: clearing the cache deletes
// everything under documentsDir() and temporaryDir().
class AppPaths
{
public:
    // The preferences file.
    static QString configDir();
    // Databases.
    static QString dataDir();
    // The application documents folder (downloaded media).
    static QString documentsDir();
    // The application cache folder.
    static QString cacheDir();
    // The temporary folder, inside the cache folder.
    static QString temporaryDir();
};
