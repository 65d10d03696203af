#pragma once

#include "service/download/DownloadManagerService.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The unfinished downloads for the downloads page: the manager's task list,
// with rows refreshed in place as progress arrives.
class DownloadTaskListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // False until the manager has published its first task list.
    Q_PROPERTY(bool received READ received NOTIFY receivedChanged)
    // The task stream ended before any list arrived.
    Q_PROPERTY(bool ended READ ended NOTIFY receivedChanged)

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
        // What the row shows follows the latest progress record, and only when
        // that record is this task; otherwise the row shows "waiting", its own
        // sizes and no speed.
        IsLatestRole,
        ShownStatusRole,
        ShownDownloadedRole,
        ShownFractionRole,
        SpeedTextRole,
        // The state button's picture: pause while downloading, recover after a
        // failure, start otherwise.
        StateIconRole,
    };

    explicit DownloadTaskListModel(QObject *parent = nullptr);
    // Listens to another manager than the app's own (tests).
    explicit DownloadTaskListModel(DownloadManagerService &manager, QObject *parent = nullptr);
    ~DownloadTaskListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }
    bool received() const { return m_received; }
    bool ended() const { return m_ended; }

Q_SIGNALS:
    void countChanged();
    void receivedChanged();

private:
    void attach(DownloadManagerService &manager);
    void setTasks(const QList<DownloadManagerService::Task> &tasks);
    void refresh(const DownloadManagerService::Task &task);

    void emitRowOf(const DownloadManagerService::Task &task);

    QList<DownloadManagerService::Task> m_rows;
    DownloadManagerService::Task m_latest;
    bool m_received = false;
    bool m_ended = false;
    SubjectSubscription m_tasksSub;
    SubjectSubscription m_progressSub;
};
