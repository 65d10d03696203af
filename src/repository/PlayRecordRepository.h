#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>

// Download and share events, counted by the server.
class PlayRecordRepository
{
public:
    // "EpisodeId", "albumId", "playType" (2 download, 3 share), sent as JSON
    // text. The answer is not read: always the empty text.
    QCoro::Task<QString> addEpisodeRecord(QVariantMap params) const;

private:
    const QString m_path = QStringLiteral("/api/podcast-management/play-record");
};
