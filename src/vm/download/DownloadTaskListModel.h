#pragma once

#include "service/download_manager_service.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The unfinished downloads for the downloads page: the manager's task list,
// with rows refreshed in place as progress arrives.
class DownloadTaskListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        EpisodeIdRole = Qt::UserRole + 1,
        NameRole,
        LogoFullUrlRole,
        PodcastNameRole,
        FilePathRole,
        VideoUrlRole,
        PublishDateRole,
        TotalSizeRole,
        DownloadedSizeRole,
        ProgressRole,
        StatusRole,
        SpeedRole,
        IsVideoRole,
        TaskRole,
    };

    explicit DownloadTaskListModel(QObject *parent = nullptr);
    // Listens to another manager than the app's own (tests).
    explicit DownloadTaskListModel(DownloadManagerService &manager, QObject *parent = nullptr);
    ~DownloadTaskListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }

Q_SIGNALS:
    void countChanged();

private:
    void attach(DownloadManagerService &manager);
    void setTasks(const QList<DownloadManagerService::Task> &tasks);
    void refresh(const DownloadManagerService::Task &task);

    QList<DownloadManagerService::Task> m_rows;
    SubjectSubscription m_tasksSub;
    SubjectSubscription m_progressSub;
};
