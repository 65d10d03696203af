#pragma once

#include "bean/LocalAudioBean.h"
#include "nav/StateHelper.h"
#include "vm/download/DownloadOpening.h"
#include "vm/download/DownloadTaskListModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>



// The downloads page: the manager's running tasks on the first tab, the
// finished downloads from the download table on the second, with an edit mode
// that selects finished rows for deletion. It reads no preference and sends
// no request of its own.
class DownloadManagerViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isEdit READ isEdit NOTIFY changed)
    Q_PROPERTY(QStringList selection READ selection NOTIFY changed)
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)
    Q_PROPERTY(int tabIndex READ tabIndex NOTIFY changed)
    Q_PROPERTY(QVariantList completedRows READ completedRowsForQml NOTIFY changed)
    Q_PROPERTY(QString currentEpisodeId READ currentEpisodeId NOTIFY currentEpisodeIdChanged)
    Q_PROPERTY(DownloadTaskListModel *tasks READ tasks CONSTANT)
public:
    explicit DownloadManagerViewModel(QObject *parent = nullptr);
    ~DownloadManagerViewModel() override;

    bool isEdit() const { return m_isEdit; }
    QStringList selection() const { return m_selection; }
    QStringList tabTitles() const { return m_tabTitles; }
    int tabIndex() const { return m_tabIndex; }
    QList<LocalAudioBean> completedRows() const { return m_completed; }
    QList<LocalAudioBean> loadingRows() const { return m_loading; }
    QVariantList completedRowsForQml() const;
    QString currentEpisodeId() const { return m_currentEpisodeId; }
    DownloadTaskListModel *tasks() const { return m_tasks; }

    // The page's start: both reads, neither awaited.
    Q_INVOKABLE void start();
    // Completed rows in reverse table order. Only the latest of overlapping
    // reloads stores its rows.
    QCoro::Task<> queryLocalDownloadAudioBean();
    QCoro::Task<> queryLocalLoadingAudioBean();
    // Pull to refresh: a reload, not awaited.
    Q_INVOKABLE void reloadCompleted();

    Q_INVOKABLE void changeTabIndex(int index);
    Q_INVOKABLE void changeIsEditValue();
    Q_INVOKABLE void toggleSelection(const QString &episodeId);
    Q_INVOKABLE void checkedAll();
    // Deletes the selected rows from the table (their files stay on disk).
    QCoro::Task<> deleteAllDownloading();
    Q_INVOKABLE void deleteSelected();
    QCoro::Task<> removeCompletedItem(QString episodeId);

    // A tap on a finished row (in edit mode too): audio plays in the audio
    // player, video opens the video page, a missing file asks to delete the row.
    Q_INVOKABLE void openCompleted(int row);
    QCoro::Task<> openDownload(LocalAudioBean record);

    // The state button of a running task: pause while it downloads, else resume
    // (which also restarts a failed task).
    Q_INVOKABLE void taskButtonTapped(const QString &episodeId, int shownStatus);
    // Long press on a running task: confirm, then delete task, file and row.
    Q_INVOKABLE void showDownloadingDelete(const QString &episodeId);

    static const QString kMissingFileDialogQml;

Q_SIGNALS:
    void changed();
    void currentEpisodeIdChanged();

private:
    void followCurrentItem();
    void forgetDownloadedId(const QString &episodeId);

    bool m_isEdit = false;
    QStringList m_selection;
    QStringList m_tabTitles;
    int m_tabIndex = 0;
    QList<LocalAudioBean> m_completed;
    QList<LocalAudioBean> m_loading;
    QString m_currentEpisodeId;
    quint64 m_reloadGeneration = 0;
    DownloadTaskListModel *m_tasks = nullptr;
    StateEx m_stateEx{QStringLiteral("DownloadManagerPage")};
};
