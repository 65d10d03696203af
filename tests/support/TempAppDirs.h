#pragma once

#include <QString>
#include <QTemporaryDir>

// Test mode for QStandardPaths plus fresh config, data and cache homes, so a
// test never touches real settings or files. Create it before anything that
// resolves a standard folder.
class TempAppDirs
{
public:
    TempAppDirs();
    ~TempAppDirs();

    QString root() const { return m_dir.path(); }
    QString configHome() const;
    QString dataHome() const;
    QString cacheHome() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome, m_oldConfig, m_oldData, m_oldCache;
};
