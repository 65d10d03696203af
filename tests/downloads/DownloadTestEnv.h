#pragma once

#include "db/DatabaseHelper.h"
#include "service/download/DownloadManagerService.h"
#include "support/TempAppDirs.h"

#include <QByteArray>
#include <memory>

// Fresh data, cache and documents folders for one test case, with the
// database closed and no manager alive. Test mode puts the standard folders
// under $HOME/.qttest whatever XDG says, so HOME moves into the temp folder too.
class DownloadTestEnv
{
public:
    DownloadTestEnv()
    {
        DownloadManagerService::resetInstanceForTests();
        DatabaseHelper::instance().close();
        m_dirs = std::make_unique<TempAppDirs>();
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", m_dirs->root().toLocal8Bit());
    }
    ~DownloadTestEnv()
    {
        DownloadManagerService::resetInstanceForTests();
        DatabaseHelper::instance().close();
        qputenv("HOME", m_oldHome);
    }
    QString root() const { return m_dirs->root(); }

private:
    std::unique_ptr<TempAppDirs> m_dirs;
    QByteArray m_oldHome;
};
