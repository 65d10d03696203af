#pragma once

#include "bean/LocalAudioBean.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The download table "local_audio" in "local_audio.db" under the app's data
// folder. One object per process; the connection opens on first use and stays
// open. SQLite answers locally, so the calls are plain synchronous calls made
// from the UI thread. None of them catches anything: a database error, a
// missing table or a row holding a value of the wrong kind throws AppError.
class DatabaseHelper
{
public:
    static constexpr int kVersion = 2;

    static DatabaseHelper &instance();

    // The open database, opened (created, upgraded) on first use.
    QSqlDatabase database();
    QString databasePath() const;

    std::optional<LocalAudioBean> queryAudioByEpisodeId(const QString &episodeId);
    QStringList fetchDownloadedEpisodeIds();
    QList<LocalAudioBean> fetchIncompleteTasks();
    QList<LocalAudioBean> fetchCompletedTasks();
    qint64 insertAudio(const LocalAudioBean &record);
    int updateAudio(const LocalAudioBean &record);
    // Also forgets the episode's resume validator.
    int deleteAudioByEpisodeId(const QString &episodeId);

    // The validator a partial download's bytes came with, so that a resume
    // never appends bytes of another version of the file.
    struct ResumeValidator
    {
        QString validator; // an ETag, or a Last-Modified date
        qint64 totalSize = 0; // 0: unknown
    };
    void saveResumeValidator(const QString &episodeId, const ResumeValidator &value);
    std::optional<ResumeValidator> resumeValidator(const QString &episodeId);
    void deleteResumeValidator(const QString &episodeId);

    // Closes the connection; the next call opens the file again, at the data
    // folder of that moment. For tests that swap folders.
    void close();

private:
    DatabaseHelper() = default;
    void open();
    void createTable(QSqlDatabase &db);
    void upgrade(QSqlDatabase &db, int from);
    QList<LocalAudioBean> fetchByDownloaded(int isDownloaded);

    bool m_open = false;
};
