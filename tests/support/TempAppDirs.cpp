#include "support/TempAppDirs.h"

#include <QDir>
#include <QStandardPaths>

// In test mode Qt ignores the XDG variables and puts every folder under
// $HOME/.qttest, which all test binaries would share. HOME therefore points
// at the temp folder too, and the XDG variables name the same folders for
// code (or child processes) that does not run in test mode.
TempAppDirs::TempAppDirs()
{
    m_oldHome = qgetenv("HOME");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    m_oldData = qgetenv("XDG_DATA_HOME");
    m_oldCache = qgetenv("XDG_CACHE_HOME");
    QDir().mkpath(configHome());
    QDir().mkpath(dataHome());
    QDir().mkpath(cacheHome());
    qputenv("HOME", root().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", cacheHome().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
}

TempAppDirs::~TempAppDirs()
{
    qputenv("HOME", m_oldHome);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    qputenv("XDG_DATA_HOME", m_oldData);
    qputenv("XDG_CACHE_HOME", m_oldCache);
}

QString TempAppDirs::configHome() const { return m_dir.path() + QStringLiteral("/.qttest/config"); }
QString TempAppDirs::dataHome() const { return m_dir.path() + QStringLiteral("/.qttest/share"); }
QString TempAppDirs::cacheHome() const { return m_dir.path() + QStringLiteral("/.qttest/cache"); }
