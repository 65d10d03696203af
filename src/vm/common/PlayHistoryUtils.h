#pragma once

#include "bean/MediaItem.h"
#include "bean/PlayHistoryBean.h"

#include <QCoro/QCoroTask>
#include <QList>

// Resumes a play-history entry at its saved second: with its album as the
// queue when it belongs to one, else with the list it was tapped in. Opens no
// page: the callers push "/play/audio" or close their sheets themselves.
class PlayHistoryUtils
{
public:
    // Completes once playback has been started or the fallback taken. Failures
    // of the single-entry resume reach the caller.
    static QCoro::Task<> playHistoryItem(PlayHistoryBean history, QList<PlayHistoryBean> historyList);

private:
    static QCoro::Task<> playSingleAudioHistory(PlayHistoryBean history, MediaItem item, qint64 positionS,
                                                QList<PlayHistoryBean> historyList);
    static QCoro::Task<> playAlbumHistory(PlayHistoryBean history, MediaItem item, qint64 positionS,
                                          QList<PlayHistoryBean> historyList);
};
