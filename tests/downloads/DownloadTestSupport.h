/*
 * Gives the download tests their records, file access and predictable bytes, together with a probe
 * that logs what a manager emits. A test builds a record whose addresses point at the local media
 * server, hands it to the manager, and then compares the probe's lists and the files on disk with
 * what it expects.
 */
#pragma once

#include "DownloadTestEnv.h"
#include "MediaTestServer.h"

#include "service/download/DownloadPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

// Watches a manager as the downloads page would and records play records.
class ManagerProbe : public QObject
{
public:
    // Each progress event appends to both lists, so equal indexes belong to the same event. The
    // play record sender captures this object and is not unset on destruction, so the probe must
    // outlive any play report from the manager.
    explicit ManagerProbe(DownloadManagerService &manager) : m_manager(manager)
    {
        manager.progressStream().listen(this, [this](const DownloadManagerService::Task &t) {
            progress << t->progress;
            statuses << t->status;
        });
        manager.setPlayRecordSender([this](QVariantMap body) -> QCoro::Task<> {
            playRecords << body;
            co_return;
        });
    }
    QList<qint64> progress;
    QList<DownloadStatus> statuses;
    QList<QVariantMap> playRecords;

private:
    DownloadManagerService &m_manager;
};

inline LocalAudioBean mediaRecord(const MediaTestServer &server, const QString &id, const QString &name,
                                  bool video = false)
{
    LocalAudioBean b;
    b.episodeId = id;
    b.name = name;
    b.albumId = QStringLiteral("album-") + id;
    if (video)
        b.videoUrl = server.url("/media/video/" + id.toLatin1() + ".mp4").toString();
    b.pathUrl = server.url("/media/audio/" + id.toLatin1() + ".mp3").toString();
    return b;
}

// An unreadable file and an empty one both give an empty array.
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Equal size and seed give equal bytes, and another seed shifts the pattern. With seed 0, byte 40
// is 280 % 256 = 24.
inline QByteArray testContent(qsizetype size, char seed = 0)
{
    QByteArray b(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char((i * 7 + seed) % 256);
    return b;
}
