#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// One heyin-server process on an ephemeral loopback port with a fresh data
// folder, stopped when this object dies.
class StandinServer
{
public:
    explicit StandinServer(QStringList extraArgs = {});
    ~StandinServer();

    // Starts the server and waits for its ready line. False on failure.
    bool start();
    void stop();

    QUrl baseUrl() const { return m_baseUrl; }
    QUrl url(const QString &path) const; // baseUrl + path
    QString dataDir() const { return m_dataDir.path(); }
    QString output() const { return m_output; }

private:
    QStringList m_extraArgs;
    QTemporaryDir m_dataDir;
    QProcess m_process;
    QUrl m_baseUrl;
    QString m_output;
};
