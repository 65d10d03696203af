#pragma once

#include "nav/StateHelper.h"
#include "vm/common/PagedListModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
#include "vm/home/UpdateTodayViewModel.h"

// Today's updates page state: its view model, the paged list of today's
// episodes (20 a page) and the page's actions.
class UpdateTodayPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(UpdateTodayViewModel *viewModel READ viewModel CONSTANT)
    Q_PROPERTY(PagedListModel *pagingController READ pagingController CONSTANT)
    // The "playingEpisodeId" of the audio service's current item ("" for none):
    // the row of that episode shows as current.
    Q_PROPERTY(QString playingEpisodeId READ playingEpisodeId NOTIFY playingEpisodeIdChanged)
public:
    static constexpr int kPageSize = 20;

    explicit UpdateTodayPageState(QObject *parent = nullptr);
    ~UpdateTodayPageState() override;

    UpdateTodayViewModel *viewModel() const { return m_viewModel; }
    PagedListModel *pagingController() const { return m_paging; }
    QString playingEpisodeId() const { return m_playingEpisodeId; }

    // "播放全部": the episodes loaded so far (none before page 0).
    Q_INVOKABLE void playAll();
    // A row: audio and unknown kinds play the loaded list from it; others open by kind.
    Q_INVOKABLE void tapEpisode(int index);
    // The dated share text, anchored at the share button.
    Q_INVOKABLE void shareToday(QQuickItem *button);

Q_SIGNALS:
    void playingEpisodeIdChanged();

private:
    static QCoro::Task<PagedPage> fetchPage(int pageKey);
    void updatePlayingEpisode();

    UpdateTodayViewModel *m_viewModel = nullptr;
    PagedListModel *m_paging = nullptr;
    QString m_playingEpisodeId;
    StateEx m_stateEx{QStringLiteral("UpdateTodayPage")};
};
