#pragma once

#include "support/StandinServer.h"

#include <QUuid>

// A picture row owned by `ownerId`, as if it had been uploaded; its id, or
// empty when the row could not be written.
inline QString insertResource(StandinServer &server, const QString &ownerId)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const qint64 added =
        server.execSql(QStringLiteral("INSERT INTO resources (id, owner_id, stored_name, mime, size, original_name, "
                                      "created_at) VALUES (?, ?, ?, 'image/png', 10, 'a.png', '2025-01-01T00:00:00')"),
                       {id, ownerId, QString(id + QStringLiteral(".png"))});
    return added == 1 ? id : QString();
}
