#include "support/TempAppDirs.h"

#include <QDir>
#include <QStandardPaths>

TempAppDirs::TempAppDirs()
{
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    m_oldData = qgetenv("XDG_DATA_HOME");
    m_oldCache = qgetenv("XDG_CACHE_HOME");
    QDir().mkpath(configHome());
    QDir().mkpath(dataHome());
    QDir().mkpath(cacheHome());
    qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", cacheHome().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
}

TempAppDirs::~TempAppDirs()
{
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    qputenv("XDG_DATA_HOME", m_oldData);
    qputenv("XDG_CACHE_HOME", m_oldCache);
}

QString TempAppDirs::configHome() const { return m_dir.path() + QStringLiteral("/config"); }
QString TempAppDirs::dataHome() const { return m_dir.path() + QStringLiteral("/data"); }
QString TempAppDirs::cacheHome() const { return m_dir.path() + QStringLiteral("/cache"); }
