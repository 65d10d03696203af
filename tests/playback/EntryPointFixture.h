#pragma once

// The app's own window (route table, navigator and facade in Main.qml,
// offscreen), the audio service on the fake player, and a stand-in server.
#include "AudioServiceRig.h"
#include "app/MivoApp.h"
#include "app/NavigateUtils.h"
#include "net/AppNet.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"
#include "utils/AppUtils.h"
#include "utils/LogUtils.h"
#include "utils/ToastHost.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

// The toasts shown while it lives.
class ToastLog
{
public:
    ToastLog() : m_spy(&ToastHost::instance(), &ToastHost::toastRequested) {}
    QStringList texts() const
    {
        QStringList out;
        for (const QList<QVariant> &args : m_spy)
            out << args.first().toString();
        return out;
    }

private:
    QSignalSpy m_spy;
};

// Runs statements against the stand-in's store through a connection of our own.
inline bool execOnServer(StandinServer &server, const QList<QPair<QString, QVariantList>> &statements)
{
    const QString name = QStringLiteral("standin-edit-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(server.databasePath());
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        ok = db.open();
        for (const auto &[sql, values] : statements) {
            if (!ok)
                break;
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant &v : values)
                q.addBindValue(v);
            ok = q.exec();
            if (!ok)
                qWarning() << sql << q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

inline QStringList episodeIds(const QList<MediaItem> &items)
{
    QStringList ids;
    for (const MediaItem &item : items)
        ids << episodeIdOf(item);
    return ids;
}
